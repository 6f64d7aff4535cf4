#include "Render/Models/Db/DbState.h"

#include "Render/Database/Sys/Env.h"
#include "Render/LogLog.h"
#include "Render/Models/I18n.h"
#include "Render/Utils/Number.h"

#include "Numora/Invariant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>

namespace Render::Models {

using Structs::Game::DbSchemaProperty;

namespace {

constexpr float FloatLimit = 9999999.0f;

// A decimal number: sign x digits x 10^exponent.
struct Decimal {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

// Reads the invariant form of a 32-bit real ("1.005", "-2E-05", "1E+15"); false for NaN and
// infinities.
bool ParseDecimal(std::string_view text, Decimal& decimal)
{
    size_t at = 0;
    if (at < text.size() && text[at] == '-') {
        decimal.negative = true;
        ++at;
    }
    bool any = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, any = true)
        decimal.digits = decimal.digits * 10 + static_cast<unsigned>(text[at] - '0');
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, any = true) {
            decimal.digits = decimal.digits * 10 + static_cast<unsigned>(text[at] - '0');
            --decimal.exponent;
        }
    }
    if (!any)
        return false;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        int power = 0;
        ++at;
        if (at < text.size() && text[at] == '+')
            ++at;
        auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), power);
        if (error != std::errc())
            return false;
        at = static_cast<size_t>(end - text.data());
        decimal.exponent += power;
    }
    return at == text.size();
}

// The double nearest to the decimal sign x digits x 10^exponent.
double ToDouble(bool negative, std::uint64_t digits, int exponent)
{
    if (digits == 0)
        return 0.0;
    const std::string text = fmt::format("{}{}e{}", negative ? "-" : "", digits, exponent);
    return std::strtod(text.c_str(), nullptr);
}

// A whole text read as a real: blanks around it and a leading "+" allowed.
std::optional<float> ParseReal(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// UTF-16 code units of the UTF-8 sequence that starts with this byte (a stray byte counts as one).
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// The first `units` UTF-16 code units of a UTF-8 text, never cutting a character (a character
// outside the basic plane is two units and is left out whole when only one would fit). Nothing when
// the text is not longer than that.
std::optional<std::string> CutToUnits(const std::string& text, size_t units)
{
    size_t at = 0;
    size_t counted = 0;
    while (at < text.size()) {
        size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        for (size_t next = 1; next < length; ++next) {
            if (at + next >= text.size() || (static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) {
                length = 1; // a broken sequence: its lead byte stands alone
                break;
            }
        }
        const size_t width = length == 4 ? 2 : 1;
        if (counted + width > units)
            return text.substr(0, at);
        counted += width;
        at += length;
    }
    return std::nullopt;
}

Json TypedInteger(const DbSchemaProperty& property, const Json& value)
{
    auto bound = [](const std::optional<std::string>& text, int otherwise) {
        return text ? Database::ParseInteger(*text).value_or(otherwise) : otherwise;
    };
    int minimum = bound(property.minimumStr(), std::numeric_limits<int>::min());
    int maximum = bound(property.maximumStr(), std::numeric_limits<int>::max());
    if (minimum == std::numeric_limits<int>::max())
        minimum = std::numeric_limits<int>::max() - 1;
    if (maximum == std::numeric_limits<int>::min())
        maximum = std::numeric_limits<int>::min() + 1;
    if (maximum < minimum)
        throw DbSchemaError(fmt::format("{0} cannot be greater than {1}.", minimum, maximum));
    const int number = Utils::Number::FromLimitString(Database::ValueText(value));
    return std::clamp(number, minimum, maximum);
}

Json TypedFloat(const DbSchemaProperty& property, const Json& value)
{
    auto bound = [](const std::optional<std::string>& text, float otherwise) {
        return text ? ParseReal(*text).value_or(otherwise) : otherwise;
    };
    float minimum = std::clamp(bound(property.minimumStr(), -FloatLimit), -FloatLimit, FloatLimit - 1);
    float maximum = std::clamp(bound(property.maximumStr(), FloatLimit), -FloatLimit + 1, FloatLimit);
    if (maximum < minimum)
        throw DbSchemaError(fmt::format("{0} cannot be greater than {1}.", Numora::Invariant::ToString(minimum),
                                        Numora::Invariant::ToString(maximum)));
    const float number = std::clamp(Utils::Float::FromString(Database::ValueText(value)), minimum, maximum);
    const auto precisionText = property.precisionStr();
    const int precision = std::clamp(precisionText ? Utils::Number::FromString(*precisionText) : 0, 0, 2);
    const auto mode = property.roundingModeStr();
    return Db::ApplyRounding(number, precision, mode ? *mode : "round");
}

Json TypedString(const DbSchemaProperty& property, Json value)
{
    const auto limit = property.maxLengthStr();
    if (!limit)
        return value;
    const int maxLength = Utils::Number::FromString(*limit);
    if (maxLength < 0)
        return value;
    const std::string text = Database::ValueText(value);
    if (auto cut = CutToUnits(text, static_cast<size_t>(maxLength)))
        return *cut;
    return value;
}

bool HasType(const DbSchemaProperty* property)
{
    return property && property->type && !Structs::Game::IsBlank(*property->type);
}

// The value as a property with a type stores it.
Json Typed(const DbSchemaProperty& property, Json value)
{
    const std::string& type = *property.type;
    if (type == "integer")
        return TypedInteger(property, value);
    if (type == "float")
        return TypedFloat(property, value);
    if (type == "string")
        return TypedString(property, std::move(value));
    return value;
}

} // namespace

double Db::ApplyRounding(double value, int precision, std::string_view mode)
{
    Decimal decimal;
    if (!ParseDecimal(Numora::Invariant::ToString(static_cast<float>(value)), decimal))
        return value;
    precision = std::clamp(precision, 0, 15);
    const int shift = decimal.exponent + precision; // digits x 10^shift is value x scale
    if (shift >= 0)
        return ToDouble(decimal.negative, decimal.digits, decimal.exponent); // nothing to round
    std::uint64_t whole = 0;
    std::uint64_t remainder = decimal.digits;
    bool halfOrMore = false;
    if (-shift <= 19) {
        std::uint64_t divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        whole = decimal.digits / divisor;
        remainder = decimal.digits % divisor;
        halfOrMore = remainder >= divisor - remainder;
    }
    std::string lower(mode);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool fraction = remainder != 0;
    bool up; // away from zero
    if (lower == "ceil")
        up = fraction && !decimal.negative;
    else if (lower == "floor")
        up = fraction && decimal.negative;
    else if (lower == "rounddown")
        up = false;
    else if (lower == "roundup")
        up = fraction;
    else
        up = halfOrMore;
    return ToDouble(decimal.negative, whole + (up ? 1 : 0), -precision);
}

std::optional<Json> Db::Set(std::string_view key, Json value, bool isCgPlaying)
{
    const PathStruct& path = PathParse(key);
    Database::DataAccessObject* dao = GetDao(path.dbName, path.tableName);
    if (!dao)
        return std::nullopt;
    const bool game = path.dbName == "db";

    Json* row = dao->FindById(path.id);
    if (!row) {
        if (game) {
            LogLog::Debug("Db.Set key not exists " + std::string(key));
            return std::nullopt;
        }
        // A player table: the table's own rule creates the row, findable again under the same key.
        Json identity = dao->IdentityOf(path.id);
        Json fields = identity;
        fields[path.fieldName] = value;
        if (!dao->UpdateOrCreateOne(identity, std::move(fields)))
            return std::nullopt;
        return value;
    }

    const DbSchemaProperty* property = GetProperty(path.tableName, path.fieldName);
    auto field = row->find(path.fieldName);
    const bool lacksField = field == row->end() || field->is_null();
    if (!game && lacksField) {
        dao->UpdateFound(*row, Json {{path.fieldName, value}});
        return value;
    }

    if (game && !HasType(property))
        return std::nullopt; // a game field without a schema type stores nothing, not even its default
    // Typed before anything is stored, so a write that fails stores nothing.
    Json typed = HasType(property) ? Typed(*property, std::move(value)) : std::move(value);

    (*row)[path.fieldName] = typed;
    if (game && !isCgPlaying && !DbState::cgPlaying)
        RestartGlobalSave();
    return typed;
}

void Db::SetLanguage(std::string_view language, std::string_view selectLanguage)
{
    I18n::SetLocale(std::string(language));
    Database::DataAccessObject* settings = GetDao("sys", "env");
    (void)settings->UpdateOrCreateOne({{"id", 1}},
                                      {{"id", 1}, {"language", language}, {"selectLanguage", selectLanguage}});
}

} // namespace Render::Models
