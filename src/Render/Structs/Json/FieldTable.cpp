// The field codecs (texts, numbers, flags, JSON values) and the record tables.
#include "Render/Structs/Json/FieldTable.h"

#include "Render/Structs/Json/Reader.h"

#include "Numora/Invariant.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

namespace Render::Structs::Json {

namespace {

using Game::EqualsIgnoringCase;
using Game::Trim;

// std::from_chars takes no leading plus, so one is removed first. The end pointer is checked
// because "1.5x" would otherwise pass as 1.5; `result` counts only when this returns true.
bool ParseReal(std::string_view text, double& result)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// 3.0 gives 3, while 3.5 and 3e9 fail. The negated range test also catches NaN, for which both
// comparisons are false, and it must precede the cast, which is undefined for values out of range.
bool ToInt(double value, int& result)
{
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) ||
        std::trunc(value) != value)
        return false;
    result = static_cast<int>(value);
    return true;
}

} // namespace

// ---- scalar codecs ---------------------------------------------------------------------------------

bool TextCodec::FromScalar(void* target, const Scalar& value) const
{
    auto& text = *static_cast<std::string*>(target);
    switch (value.kind) {
    case ScalarKind::String:
        // A copy is sized to the text; the parser's own buffer may be much larger.
        text.assign(value.text);
        return true;
    // A real keeps its spelling in the document, so 1.50 is stored as "1.50".
    case ScalarKind::Integer:
    case ScalarKind::Unsigned:
    case ScalarKind::Real:
        text.assign(value.text);
        return true;
    case ScalarKind::Boolean:
        text = value.boolean ? "true" : "false";
        return true;
    // An optional text does not reach this case, since OptionalCodec handles null itself.
    case ScalarKind::Null:
        return false;
    }
    return false;
}

bool IntegerCodec::FromScalar(void* target, const Scalar& value) const
{
    auto& number = *static_cast<int*>(target);
    std::int64_t integer = 0;
    switch (value.kind) {
    case ScalarKind::Integer:
        integer = value.integer;
        break;
    case ScalarKind::Unsigned:
        // Compared while still unsigned: 18446744073709551615 would turn into -1 in the cast below
        // and then pass the final range test.
        if (value.unsignedInteger > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return false;
        integer = static_cast<std::int64_t>(value.unsignedInteger);
        break;
    case ScalarKind::Real:
        return ToInt(value.real, number);
    case ScalarKind::String:
        return Game::TryParseInteger(value.text, number);
    case ScalarKind::Null:
        number = 0;
        return false;
    default:
        return false;
    }
    if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
        return false;
    number = static_cast<int>(integer);
    return true;
}

bool RealCodec::FromScalar(void* target, const Scalar& value) const
{
    auto& number = *static_cast<float*>(target);
    double real = 0;
    switch (value.kind) {
    case ScalarKind::Integer:
        real = static_cast<double>(value.integer);
        break;
    case ScalarKind::Unsigned:
        real = static_cast<double>(value.unsignedInteger);
        break;
    case ScalarKind::Real:
        real = value.real;
        break;
    case ScalarKind::String:
        if (!ParseReal(value.text, real))
            return false;
        break;
    case ScalarKind::Null:
        number = 0;
        return false;
    default:
        return false;
    }
    number = static_cast<float>(real);
    return true;
}

Json RealCodec::Write(const void* target) const
{
    // The shortest text of the 32-bit real, so 0.6f is written as 0.6.
    const float number = *static_cast<const float*>(target);
    // JSON has no infinity or NaN, so null is written; a plain real field reads it back as 0, with
    // a warning.
    if (!std::isfinite(number))
        return nullptr;
    // Widening 0.6f straight to double would give about 0.60000002384. Parsing its short text as a
    // double finds the one nearest 0.6 instead.
    double written = 0;
    const std::string text = Numora::Invariant::ToString(number);
    std::from_chars(text.data(), text.data() + text.size(), written);
    return written;
}

bool FlagCodec::FromScalar(void* target, const Scalar& value) const
{
    auto& flag = *static_cast<bool*>(target);
    switch (value.kind) {
    case ScalarKind::Boolean:
        flag = value.boolean;
        return true;
    case ScalarKind::Integer:
        flag = value.integer != 0;
        return true;
    case ScalarKind::Unsigned:
        flag = value.unsignedInteger != 0;
        return true;
    case ScalarKind::Real:
        flag = value.real != 0;
        return true;
    case ScalarKind::String: {
        // Stricter than for numbers: the number 1 or -0.5 sets the flag, but the text "1" is
        // refused and leaves it unchanged.
        const std::string_view text = Trim(value.text);
        if (EqualsIgnoringCase(text, "true"))
            flag = true;
        else if (EqualsIgnoringCase(text, "false"))
            flag = false;
        else
            return false;
        return true;
    }
    case ScalarKind::Null:
        flag = false;
        return false;
    }
    return false;
}

// Never refuses, as each scalar kind has a case. Unsigned integers are stored as such, so values
// above the signed 64-bit range survive.
bool JsonCodec::FromScalar(void* target, const Scalar& value) const
{
    auto& json = *static_cast<Json*>(target);
    switch (value.kind) {
    case ScalarKind::Null:
        json = nullptr;
        break;
    case ScalarKind::Boolean:
        json = value.boolean;
        break;
    case ScalarKind::Integer:
        json = value.integer;
        break;
    case ScalarKind::Unsigned:
        json = value.unsignedInteger;
        break;
    case ScalarKind::Real:
        json = value.real;
        break;
    case ScalarKind::String:
        json = std::string(value.text);
        break;
    }
    return true;
}

// Drops what the target held and lets the reader add members through the pushed address, so the
// target must not move until that object is closed.
void JsonCodec::StartObject(Reader& reader, void* target) const
{
    auto* json = static_cast<Json*>(target);
    *json = Json::object();
    reader.PushJson(json);
}

void JsonCodec::StartArray(Reader& reader, void* target) const
{
    auto* json = static_cast<Json*>(target);
    *json = Json::array();
    reader.PushJson(json);
}

// ---- tables ------------------------------------------------------------------------------------------

RecordTable::RecordTable(std::string_view name, std::initializer_list<Field> fields) : m_name(name), m_fields(fields)
{
    // Reader::key keeps one bit per field in a 64-bit mask; a 65th field would shift by 64, which
    // is undefined.
    assert(m_fields.size() <= 64);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // `emplace` keeps the first entry, so of two keys that differ only in letter case the
        // earlier field answers the folded lookup. The exact map stores views, so the keys'
        // characters must outlive the table.
        m_exact.emplace(m_fields[i].key, i);
        m_folded.emplace(Game::ToLowerAscii(m_fields[i].key), i);
    }
}

// Reader::key relies on `exact` to let an exact spelling win over a folded one. For a field
// `isActive`, the key "ISACTIVE" finds it with `exact` false. An unknown key gives null.
const Field* RecordTable::Find(std::string_view key, bool& exact) const
{
    if (auto found = m_exact.find(key); found != m_exact.end()) {
        exact = true;
        return &m_fields[found->second];
    }
    exact = false;
    if (auto found = m_folded.find(Game::ToLowerAscii(key)); found != m_folded.end())
        return &m_fields[found->second];
    return nullptr;
}

// A nested record comes back here through its codec and its own table. Empty optionals are written
// as null, not left out.
Json RecordTable::Write(const void* record) const
{
    Json object = Json::object();
    for (const Field& field : m_fields)
        object.emplace(std::string(field.key), field.codec->Write(field.read(record)));
    return object;
}

} // namespace Render::Structs::Json
