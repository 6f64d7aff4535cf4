/*
 * Finds, changes, merges and filters JSON values. Get, Set and the typed getters all go through
 * Locate, which decides between a plain member name and a compiled path and returns a pointer into
 * the token itself. The typed getters check the kind of the value before they read it. Filter
 * turns its conditions into the text of a path filter, and Find builds on Filter.
 */
#include "Render/Utils/JSON.h"

#include "Platform/Json/JsonPath.h"
#include "Platform/Regex/Regex.h"
#include "Render/Utils/Number.h"

#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace Render::Utils {

namespace {

using Json = JSON::Json;
using Platform::Json::JsonPath;

// The returned reference lasts until a later call on the same thread clears the cache, so use it
// at once and do not keep it.
const JsonPath& Compiled(const std::string& path)
{
    // Paths repeat (templates, the service client); the cache is dropped when it grows large so
    // generated paths cannot fill memory.
    thread_local std::unordered_map<std::string, JsonPath> cache;
    auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    if (cache.size() >= 4096)
        cache.clear();
    return cache.emplace(path, JsonPath(path)).first->second;
}

// A name such as "item1" is no selection, but "1" is. A member whose name contains "." or "[" is
// therefore not looked up by its plain name.
bool IsSelection(std::string_view path)
{
    if (path.empty() || path.find_first_of(".[") != std::string_view::npos)
        return true;
    return path.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string BracketForm(std::string_view path)
{
    static const Platform::Regex dotIndex(R"(\.(\d+))");
    static const Platform::Regex leadingIndex(R"(^(\d+)\.)");
    static const Platform::Regex onlyIndex(R"(^(\d+)$)");
    std::string rewritten = dotIndex.Replace(path, "[$1]");
    rewritten = leadingIndex.Replace(rewritten, "[$1].");
    return onlyIndex.Replace(rewritten, "[$1]");
}

// The path is tried as written first; the bracket form counts only when that finds nothing.
Json* Locate(Json& token, std::string_view path)
{
    if (!IsSelection(path)) {
        if (!token.is_object())
            return nullptr;
        auto found = token.find(path);
        return found == token.end() ? nullptr : &*found;
    }
    if (Json* found = Compiled(std::string(path)).SelectFirst(token))
        return found;
    std::string retry = BracketForm(path);
    // An unchanged path would only repeat the search that has just failed.
    if (retry == path)
        return nullptr;
    return Compiled(retry).SelectFirst(token);
}

// Quoted for a filter: backslashes and quotes escaped, so a value can never change the filter.
std::string Quoted(std::string_view text)
{
    // For example O'Neil becomes 'O\'Neil'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

} // namespace

Json JSON::Parse(std::string_view text) { return Json::parse(text); }

std::string JSON::Stringify(const Json& token) { return token.dump(2, ' ', false, Json::error_handler_t::replace); }

const Json* JSON::Get(const Json* token, std::string_view path)
{
    // Lookups never change the token; the shared finder works on a mutable one.
    return token ? Locate(const_cast<Json&>(*token), path) : nullptr;
}

Json* JSON::Get(Json& token, std::string_view path) { return Locate(token, path); }

void JSON::Set(Json& token, std::string_view path, Json value)
{
    // Locate gives the place inside the token, so the assignment changes it directly; with the
    // empty path the whole token is replaced.
    if (Json* found = Locate(token, path))
        *found = std::move(value);
}

Json JSON::JArrayGet(const Json* token, std::string_view path)
{
    const Json* found = Get(token, path);
    return found && found->is_array() ? *found : Json::array();
}

Json JSON::JObjectGet(const Json* token, std::string_view path)
{
    const Json* found = Get(token, path);
    return found && found->is_object() ? *found : Json::object();
}

bool JSON::BoolGet(const Json* token, std::string_view path)
{
    const Json* found = Get(token, path);
    // A text "true" or a number 1 is no boolean and reads as false.
    return found && found->is_boolean() && found->get<bool>();
}

float JSON::FloatGet(const Json* token, std::string_view path)
{
    const Json* found = Get(token, path);
    return found && found->is_number() ? found->get<float>() : 0.0f;
}

// The three number kinds are checked apart, each in its own type, before narrowing to 32 bits.
int32_t JSON::IntGet(const Json* token, std::string_view path)
{
    const Json* found = Get(token, path);
    if (!found || !found->is_number())
        return 0;
    if (found->is_number_float()) {
        // So 2.5 gives 2 and 3.5 gives 4.
        double rounded = std::nearbyint(found->get<double>());  // the default mode rounds halves to even
        // Written as a negated range test so that NaN, which fails both comparisons, throws as
        // well.
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
            throw std::overflow_error("Value was either too large or too small for an Int32: " + found->dump());
        return static_cast<int32_t>(rounded);
    }
    // Tested before the signed read: a value above the long long range would not survive being
    // read as one.
    if (found->is_number_unsigned()) {
        auto value = found->get<unsigned long long>();
        if (value > 2147483647ULL)
            throw std::overflow_error("Value was either too large or too small for an Int32: " + found->dump());
        return static_cast<int32_t>(value);
    }
    auto value = found->get<long long>();
    if (value > 2147483647LL || value < -2147483648LL)
        throw std::overflow_error("Value was either too large or too small for an Int32: " + found->dump());
    return static_cast<int32_t>(value);
}

// The text is wrapped, not parsed: "{}" gives a JSON text of two characters, not an object.
Json JSON::CloneDeep(std::string_view text) { return Json(std::string(text)); }

// Works in place and recursively. When the two top values are not both arrays or both objects, the
// target stays as it is.
void JSON::Merge(Json& target, const Json& source)
{
    if (target.is_array() && source.is_array()) {
        for (const Json& item : source) {
            bool present = false;
            // The target grows during the loop, so a repeated source item is added once: [1, 2]
            // with [2, 3, 3] gives [1, 2, 3].
            for (const Json& existing : target)
                present = present || existing == item;
            if (!present)
                target.push_back(item);
        }
        return;
    }
    if (!target.is_object() || !source.is_object())
        return;
    for (const auto& [key, value] : source.items()) {
        auto existing = target.find(key);
        // A member the target lacks is added even when its value is null; null is held back only
        // from replacing an existing member.
        if (existing == target.end()) {
            target[key] = value;
        } else if (existing->is_structured() && existing->type() == value.type()) {
            Merge(*existing, value);
        } else if (!value.is_null()) {
            *existing = value;
        }
    }
}

// The conditions {"id": 5, "name": "a"} give the path "$[?(@['id']==5 && @['name']=='a')]". Arrays
// and objects are compared by their dumped text and must be sorted out before ScalarText, which
// throws on them.
Json JSON::Filter(const Json& array, const Json& conditions)
{
    Json result = Json::array();
    std::string clauses;
    if (conditions.is_object()) {
        for (const auto& [key, value] : conditions.items()) {
            std::string literal;
            if (value.is_number_integer())
                literal = value.dump();
            else if (value.is_structured())
                literal = Quoted(value.dump());
            else if (std::string text = ScalarText(value); text.empty())
                literal = "null";
            else
                literal = Quoted(text);
            if (!clauses.empty())
                clauses += " && ";
            clauses += "@[" + Quoted(key) + "]==" + literal;
        }
    }
    JsonPath path("$[?(" + clauses + ")]");
    // Select gives pointers to the matching items; the result holds copies, so it does not depend
    // on the source array.
    for (const Json* item : path.Select(array))
        result.push_back(*item);
    return result;
}

std::optional<Json> JSON::Find(const Json& array, const Json& conditions)
{
    // Filters the whole array before taking the first match, so the cost does not drop when the
    // match comes early.
    Json found = Filter(array, conditions);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

} // namespace Render::Utils
