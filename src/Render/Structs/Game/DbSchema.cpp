/*
 * Brings a schema limit, written as a number or a text, into one text form, chosen by the JSON
 * type it is stored as.
 */
#include "Render/Structs/Game/DbSchema.h"

#include "Numora/Invariant.h"

namespace Render::Structs::Game {

std::optional<std::string> DbSchemaProperty::LimitText(const JsonValue& value)
{
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case Json::value_t::number_integer:
        return Numora::Invariant::ToString(static_cast<long long>(value->get<std::int64_t>()));
    // The parser stores non-negative integers as unsigned, so 5 lands here and -5 in the signed
    // case above.
    case Json::value_t::number_unsigned:
        return std::to_string(value->get<std::uint64_t>());
    case Json::value_t::number_float:
        return Numora::Invariant::ToString(value->get<double>());
    case Json::value_t::string:
        return value->get<std::string>();
    default:
        return std::nullopt;
    }
}

} // namespace Render::Structs::Game
