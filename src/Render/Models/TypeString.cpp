#include "Render/Models/TypeString.h"

#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/TypeStringFunc.h"
#include "Render/Utils/JSON.h"
#include "Render/Utils/Number.h"

#include "Numora/Functions/MathTrig.h"

#include "Platform/Regex/Regex.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace Render::Models {

namespace {

using Json = TypeString::Json;
using JsonMap = TypeString::JsonMap;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsPathCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '/' || c == '[' || c == ']';
}
// Where the run of path characters that starts at `at` ends.
size_t PathEnd(std::string_view text, size_t at)
{
    while (at < text.size() && IsPathCharacter(text[at]))
        ++at;
    return at;
}

// The values a template sees: what the database gave for the paths of the text, in front of the
// caller's parameters (which are only read).
class WorkingValues {
public:
    explicit WorkingValues(const JsonMap* parameters) : m_parameters(parameters) {}

    void SetDatabaseValue(std::string_view path, Json value)
    {
        for (auto& [name, stored] : m_database)
            if (name == path) {
                stored = std::move(value);
                return;
            }
        m_database.emplace_back(path, std::move(value));
    }
    [[nodiscard]] bool HasDatabaseValue(std::string_view path) const
    {
        for (const auto& entry : m_database)
            if (entry.first == path)
                return true;
        return false;
    }
    [[nodiscard]] const Json* Find(std::string_view name) const
    {
        for (const auto& [stored, value] : m_database)
            if (stored == name)
                return &value;
        if (m_parameters)
            if (auto found = m_parameters->find(name); found != m_parameters->end())
                return &found->second;
        return nullptr;
    }

private:
    const JsonMap* m_parameters;
    std::vector<std::pair<std::string_view, Json>> m_database; // paths are views into the template
};

// Step one of substitution: every path written in the text (a letter run of path characters right
// before a "}") is looked up in the database.
void ReadDatabasePaths(std::string_view text, bool needTranslate, WorkingValues& working)
{
    size_t at = 0;
    while (at < text.size()) {
        if (!IsLetter(text[at])) {
            ++at;
            continue;
        }
        const size_t end = PathEnd(text, at);
        if (end < text.size() && text[end] == '}') {
            const std::string_view path = text.substr(at, end - at);
            if (!working.HasDatabaseValue(path))
                if (std::optional<Json> value = Db::Get(path, needTranslate))
                    working.SetDatabaseValue(path, std::move(*value));
        }
        // Every start inside the run ends at the same place, so none of them can match either.
        at = end;
    }
}

std::string ArrayText(const Json& array, bool arrayFlagAndEscape)
{
    std::string text;
    if (arrayFlagAndEscape)
        text = TypeString::arrayFlag;
    bool first = true;
    for (const Json& item : array) {
        if (!first)
            text += ',';
        first = false;
        std::string itemText = TypeString::WrittenText(item);
        if (!arrayFlagAndEscape) {
            text += itemText;
            continue;
        }
        for (char c : itemText) {
            if (c == ',')
                text += TypeString::commaEscape;
            else
                text += c;
        }
    }
    return text;
}

// The text of a ${path} reference.
std::string ReferenceText(std::string_view path, const WorkingValues& working, bool arrayFlagAndEscape)
{
    const size_t dot = path.find('.');
    if (dot != std::string_view::npos && dot > 0)
        if (const Json* root = working.Find(path.substr(0, dot))) {
            const Json* found = Utils::JSON::Get(*root, path.substr(dot + 1));
            return found ? TypeString::WrittenText(*found) : std::string();
        }

    const Json* value = nullptr;
    if (const size_t bracket = path.find('['); bracket != std::string_view::npos) {
        // A name of at least one character, then "[" and at least one more character.
        if (bracket == 0 || bracket + 1 >= path.size())
            return {};
        const Json* named = working.Find(path.substr(0, bracket));
        if (!named)
            return {};
        value = Utils::JSON::Get(*named, path.substr(bracket));
    } else {
        // A plain name, or a dotted database key stored under the whole path.
        value = working.Find(path);
    }

    if (!value || value->is_null())
        return {};
    if (value->is_array())
        return ArrayText(*value, arrayFlagAndEscape);
    if (value->is_object())
        throw std::invalid_argument("The template path " + std::string(path) + " names an object, which has no text.");
    return Utils::ScalarText(*value);
}

// Step two: every ${path} of the rest replaced by its text.
std::string ReplaceReferences(std::string_view rest, const WorkingValues& working, bool arrayFlagAndEscape)
{
    std::string replaced;
    replaced.reserve(rest.size() + 16);
    size_t copied = 0;
    size_t at = rest.find("${");
    while (at != std::string_view::npos) {
        const size_t start = at + 2;
        if (start < rest.size() && IsLetter(rest[start])) {
            const size_t end = PathEnd(rest, start);
            if (end < rest.size() && rest[end] == '}') {
                replaced.append(rest.substr(copied, at - copied));
                replaced += ReferenceText(rest.substr(start, end - start), working, arrayFlagAndEscape);
                copied = end + 1;
                at = rest.find("${", copied);
                continue;
            }
        }
        at = rest.find("${", at + 1);
    }
    replaced.append(rest.substr(copied));
    return replaced;
}

std::string Substitute(std::string_view text, const JsonMap* parameters, bool needTranslate, bool arrayFlagAndEscape)
{
    WorkingValues working(parameters);
    ReadDatabasePaths(text, needTranslate, working);
    return ReplaceReferences(text.substr(1), working, arrayFlagAndEscape);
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
