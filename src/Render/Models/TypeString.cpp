#include "Render/Models/TypeString.h"

#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/TypeStringFunc.h"
#include "Render/Utils/JSON.h"
#include "Render/Utils/Number.h"

#include "Numora/Functions/MathTrig.h"

#include "Platform/Regex/Regex.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Render::Models {

namespace {

using Json = TypeString::Json;
using JsonMap = TypeString::JsonMap;

constexpr unsigned char Letter = 1;
constexpr unsigned char PathCharacter = 2;
// For every byte: whether it is an ASCII letter, and whether it may appear in a path ([\w./[\]]).
constexpr std::array<unsigned char, 256> CharacterClasses = [] {
    std::array<unsigned char, 256> classes {};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool path = letter || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '/' || c == '[' || c == ']';
        classes[static_cast<size_t>(c)] = static_cast<unsigned char>((letter ? Letter : 0) | (path ? PathCharacter : 0));
    }
    return classes;
}();
bool IsLetter(char c) { return CharacterClasses[static_cast<unsigned char>(c)] & Letter; }
bool IsPathCharacter(char c) { return CharacterClasses[static_cast<unsigned char>(c)] & PathCharacter; }

// The values a template sees: what the database gave for the paths of the text, in front of the
// caller's parameters (which are only read). Templates name few paths, so the first few are kept
// without allocating.
class WorkingValues {
public:
    explicit WorkingValues(const JsonMap* parameters) : m_parameters(parameters) {}

    void SetDatabaseValue(std::string_view path, Json value)
    {
        if (Json* stored = FindDatabaseValue(path)) {
            *stored = std::move(value);
            return;
        }
        if (m_inlineCount < InlineCapacity)
            m_inline[m_inlineCount++] = {path, std::move(value)};
        else
            m_more.emplace_back(path, std::move(value));
    }
    [[nodiscard]] bool HasDatabaseValue(std::string_view path) { return FindDatabaseValue(path) != nullptr; }
    [[nodiscard]] const Json* Find(std::string_view name)
    {
        if (const Json* value = FindDatabaseValue(name))
            return value;
        if (m_parameters)
            if (auto found = m_parameters->find(name); found != m_parameters->end())
                return &found->second;
        return nullptr;
    }

private:
    using Entry = std::pair<std::string_view, Json>; // paths are views into the template
    static constexpr size_t InlineCapacity = 4;

    Json* FindDatabaseValue(std::string_view path)
    {
        for (size_t i = 0; i < m_inlineCount; ++i)
            if (m_inline[i].first == path)
                return &m_inline[i].second;
        for (Entry& entry : m_more)
            if (entry.first == path)
                return &entry.second;
        return nullptr;
    }

    const JsonMap* m_parameters;
    Entry m_inline[InlineCapacity];
    size_t m_inlineCount = 0;
    std::vector<Entry> m_more;
};

// The ${path} references of a template: the path's position and length in the whole text.
class References {
public:
    void Add(size_t start, size_t length)
    {
        if (m_count < InlineCapacity)
            m_inline[m_count] = {start, length};
        else
            m_more.push_back({start, length});
        ++m_count;
    }
    [[nodiscard]] size_t Count() const { return m_count; }
    [[nodiscard]] std::pair<size_t, size_t> operator[](size_t i) const
    {
        return i < InlineCapacity ? m_inline[i] : m_more[i - InlineCapacity];
    }

private:
    static constexpr size_t InlineCapacity = 8;
    std::pair<size_t, size_t> m_inline[InlineCapacity];
    std::vector<std::pair<size_t, size_t>> m_more;
    size_t m_count = 0;
};

// Step one of substitution: every path written in the text is looked up in the database. A path is
// a letter followed by path characters right before a "}": within the run of path characters that
// ends at a "}", it starts at the run's first letter. A path right after "${" (past the mode
// character) is also a reference that step two replaces: "{" ends a run, so such a path is exactly
// the letter run that follows the "${".
void ReadDatabasePaths(std::string_view text, bool needTranslate, WorkingValues& working, References& references)
{
    for (size_t close = text.find('}'); close != std::string_view::npos; close = text.find('}', close + 1)) {
        size_t start = close;
        while (start > 0 && IsPathCharacter(text[start - 1]))
            --start;
        const size_t runStart = start;
        while (start < close && !IsLetter(text[start]))
            ++start;
        if (start == close)
            continue;
        const std::string_view path = text.substr(start, close - start);
        if (!working.HasDatabaseValue(path))
            if (std::optional<Json> value = Db::Get(path, needTranslate))
                working.SetDatabaseValue(path, std::move(*value));
        if (start == runStart && start >= 3 && text[start - 1] == '{' && text[start - 2] == '$')
            references.Add(start, close - start);
    }
}

// A text, number or boolean as text, appended.
void AppendScalar(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string: out += value.get_ref<const std::string&>(); break;
    case Json::value_t::number_integer: {
        const fmt::format_int digits(value.get<std::int64_t>());
        out.append(digits.data(), digits.size());
        break;
    }
    case Json::value_t::number_unsigned: {
        const fmt::format_int digits(value.get<std::uint64_t>());
        out.append(digits.data(), digits.size());
        break;
    }
    case Json::value_t::boolean: out += value.get<bool>() ? "True" : "False"; break;
    default: out += Utils::ScalarText(value); break;
    }
}

void AppendArray(std::string& out, const Json& array, bool arrayFlagAndEscape)
{
    if (arrayFlagAndEscape)
        out += TypeString::arrayFlag;
    bool first = true;
    for (const Json& item : array) {
        if (!first)
            out += ',';
        first = false;
        if (!arrayFlagAndEscape) {
            out += TypeString::WrittenText(item);
            continue;
        }
        for (char c : TypeString::WrittenText(item)) {
            if (c == ',')
                out += TypeString::commaEscape;
            else
                out += c;
        }
    }
}

// The text of a ${path} reference, appended.
void AppendReference(std::string& out, std::string_view path, WorkingValues& working, bool arrayFlagAndEscape)
{
    const size_t dot = path.find('.');
    if (dot != std::string_view::npos && dot > 0)
        if (const Json* root = working.Find(path.substr(0, dot))) {
            if (const Json* found = Utils::JSON::Get(*root, path.substr(dot + 1)))
                out += TypeString::WrittenText(*found);
            return;
        }

    const Json* value = nullptr;
    if (const size_t bracket = path.find('['); bracket != std::string_view::npos) {
        // A name of at least one character, then "[" and at least one more character.
        if (bracket == 0 || bracket + 1 >= path.size())
            return;
        const Json* named = working.Find(path.substr(0, bracket));
        if (!named)
            return;
        value = Utils::JSON::Get(*named, path.substr(bracket));
    } else {
        // A plain name, or a dotted database key stored under the whole path.
        value = working.Find(path);
    }

    if (!value || value->is_null())
        return;
    if (value->is_array())
        return AppendArray(out, *value, arrayFlagAndEscape);
    if (value->is_object())
        throw std::invalid_argument("The template path " + std::string(path) + " names an object, which has no text.");
    AppendScalar(out, *value);
}

// Step two: the text after the mode character with every reference replaced by its text.
std::string ReplaceReferences(std::string_view text, const References& references, WorkingValues& working,
                              bool arrayFlagAndEscape)
{
    std::string replaced;
    replaced.reserve(text.size() + 16);
    size_t copied = 1;
    for (size_t i = 0; i < references.Count(); ++i) {
        const auto [start, length] = references[i];
        replaced.append(text.substr(copied, start - 2 - copied));
        AppendReference(replaced, text.substr(start, length), working, arrayFlagAndEscape);
        copied = start + length + 1;
    }
    replaced.append(text.substr(copied));
    return replaced;
}

std::string Substitute(std::string_view text, const JsonMap* parameters, bool needTranslate, bool arrayFlagAndEscape)
{
    WorkingValues working(parameters);
    References references;
    ReadDatabasePaths(text, needTranslate, working, references);
    return ReplaceReferences(text, references, working, arrayFlagAndEscape);
}

std::string Formula(std::string_view text, const JsonMap* parameters, bool needTranslate, bool arrayFlagAndEscape)
{
    std::string formula = Substitute(text, parameters, needTranslate, arrayFlagAndEscape);
    if (formula.find('&') != std::string::npos)
        formula = Numora::Numora::JoinAmpersands(formula);
    try {
        Numora::Numora& engine = TypeString::Engine();
        return Numora::ToString(engine.Parse(formula)->Evaluate());
    } catch (const std::exception& error) {
        LogLog::Error(error.what());
        return std::string(text.substr(1));
    }
}

// An argument of a function call, trimmed, as the function receives it.
std::string Argument(std::string_view argument, const JsonMap* parameters, bool needTranslate)
{
    argument = Structs::Game::Trim(argument);
    if (!argument.empty() && argument.front() == '"' && argument.back() == '"') {
        if (argument.size() < 2)
            throw std::invalid_argument("A template function argument is a single double quote.");
        return TypeString::Stringlize(argument.substr(1, argument.size() - 2), parameters, needTranslate, true);
    }
    static const Platform::Regex reference(R"(^\$\{[^}]+\}$)");
    if (reference.IsMatch(argument))
        return TypeString::Stringlize("$" + std::string(argument), parameters, needTranslate, true);
    static const Platform::Regex integer(R"(^[+-]?\d+$)");
    if (integer.IsMatch(argument))
        return std::string(argument);
    // Anything else is evaluated in quotes, which selects no mode: the word arrives quoted.
    return "\"" + std::string(argument) + "\"";
}

std::string FunctionCall(std::string_view text, const JsonMap* parameters, bool needTranslate)
{
    if (text.find('(') == std::string_view::npos || text.find(')') == std::string_view::npos)
        return std::string(text);
    static const Platform::Regex call(R"(^([a-zA-Z]+)\((.*)\))");
    const Platform::RegexMatch match = call.Match(text.substr(1));
    if (!match)
        return std::string(text);

    std::vector<std::string> arguments;
    std::string_view argumentText = match.Group(2).text;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < argumentText.size(); ++i) {
        if (argumentText[i] == '"') {
            quoted = !quoted;
        } else if (argumentText[i] == ',' && !quoted) {
            arguments.push_back(Argument(argumentText.substr(start, i - start), parameters, needTranslate));
            start = i + 1;
        }
    }
    arguments.push_back(Argument(argumentText.substr(start), parameters, needTranslate));

    try {
        return TypeStringFunc::Invoke(match[1], arguments);
    } catch (const std::exception&) {
        return std::string(text);
    }
}

} // namespace

std::string TypeString::Stringlize(std::string_view text, const JsonMap* parameters, bool needTranslate,
                                   bool arrayFlagAndEscape)
{
    if (text.empty())
        return {};
    switch (text.front()) {
    case '$': return Substitute(text, parameters, needTranslate, arrayFlagAndEscape);
    case '=': return Formula(text, parameters, needTranslate, arrayFlagAndEscape);
    case '#': return std::string(text.substr(1));
    case '/': return FunctionCall(text, parameters, needTranslate);
    default: return std::string(text);
    }
}

std::string TypeString::WrittenText(const Json& value)
{
    if (value.is_object() || value.is_array())
        return Utils::JSON::Stringify(value);
    return Utils::ScalarText(value);
}

Numora::Numora& TypeString::Engine()
{
    if (!ce) {
        auto engine = std::make_unique<Numora::Numora>();
        AddTemplateFunctions(*engine);
        ce = std::move(engine);
    }
    return *ce;
}

void TypeString::AddTemplateFunctions(Numora::Numora& engine)
{
    using Numora::MathTrig;
    using Numora::Parameters;
    using Numora::Value;
    engine.RegisterFunction("MOD", 2, [](const Parameters& p) {
        return Value(MathTrig::Mod(p[0]->EvaluateNumber(), p[1]->EvaluateNumber()));
    });
    // Both round the decimal form the number prints in, so ROUNDUP(0.07, 2) stays 0.07; negative
    // digit counts round to tens, hundreds, ...
    engine.RegisterFunction("ROUNDUP", 2, [](const Parameters& p) {
        return Value(MathTrig::Round(p[0]->EvaluateNumber(), p[1]->EvaluateInteger(), MathTrig::Rounding::Ceiling));
    });
    engine.RegisterFunction("ROUNDDOWN", 2, [](const Parameters& p) {
        return Value(MathTrig::Round(p[0]->EvaluateNumber(), p[1]->EvaluateInteger(), MathTrig::Rounding::Floor));
    });
    // Both bounds inclusive; the engine's one random source.
    engine.Functions().Remove(std::u16string_view(u"RANDBETWEEN"));
    Numora::Numora* owner = &engine;
    engine.RegisterFunction("RANDBETWEEN", 2, [owner](const Parameters& p) {
        const int low = p[0]->EvaluateInteger();
        const long long high = static_cast<long long>(p[1]->EvaluateInteger()) + 1;
        return Value(MathTrig::RandomBetween(owner->Random(), low, high));
    });
}

} // namespace Render::Models
