#pragma once
// Access to JSON values by path (nlohmann::ordered_json: key order kept, integers and reals
// distinct). Compiled paths are cached per thread.
//
// Path rules of Get, Set and the typed getters: an empty path, a path with "." or "[", or a path
// of digits only is a path selection (see Platform/Json/JsonPath.h; the empty path is the token
// itself). When it finds nothing it is tried once more in bracket form: ".0" becomes "[0]", a
// leading "0." becomes "[0].", and "2" becomes "[2]" (so "list.0.name" also reads
// "list[0].name"). Any other path is a plain member name. A malformed path finds nothing. When a
// path selects several values, the first counts.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Render::Utils {

struct JSON {
    using Json = nlohmann::ordered_json;

    // Throws nlohmann::ordered_json::parse_error on malformed text.
    [[nodiscard]] static Json Parse(std::string_view text);
    // Indented text (two blanks a level); invalid UTF-8 in texts is replaced, never thrown.
    [[nodiscard]] static std::string Stringify(const Json& token);

    // The value at the path inside the token, or null (also when the token is null).
    [[nodiscard]] static const Json* Get(const Json* token, std::string_view path);
    [[nodiscard]] static const Json* Get(const Json& token, std::string_view path) { return Get(&token, path); }
    [[nodiscard]] static Json* Get(Json& token, std::string_view path);
    // Replaces the value at the path by `value`; nothing happens when nothing is there.
    static void Set(Json& token, std::string_view path, Json value);

    // Copies of the array / object at the path; an empty one when the token is null, nothing is
    // there or another kind is.
    [[nodiscard]] static Json JArrayGet(const Json* token, std::string_view path);
    [[nodiscard]] static Json JObjectGet(const Json* token, std::string_view path);
    // The boolean at the path; false otherwise.
    [[nodiscard]] static bool BoolGet(const Json* token, std::string_view path);
    // The number at the path as a float; 0 otherwise.
    [[nodiscard]] static float FloatGet(const Json* token, std::string_view path);
    // The number at the path as a 32-bit integer: an integer as it is, a real rounded half to even;
    // 0 when nothing or no number is there. Throws std::overflow_error when it does not fit.
    [[nodiscard]] static int32_t IntGet(const Json* token, std::string_view path);

    [[nodiscard]] static Json JArrayGet(const Json& token, std::string_view path) { return JArrayGet(&token, path); }
    [[nodiscard]] static Json JObjectGet(const Json& token, std::string_view path) { return JObjectGet(&token, path); }
    [[nodiscard]] static bool BoolGet(const Json& token, std::string_view path) { return BoolGet(&token, path); }
    [[nodiscard]] static float FloatGet(const Json& token, std::string_view path) { return FloatGet(&token, path); }
    [[nodiscard]] static int32_t IntGet(const Json& token, std::string_view path) { return IntGet(&token, path); }

    // A JSON text value holding the text.
    [[nodiscard]] static Json CloneDeep(std::string_view text);
    // Merges the source object into the target object (members of the same container kind merge
    // deeply, others are replaced; a null source member does not replace an existing one), arrays
    // as a union (items not already there are appended).
    static void Merge(Json& target, const Json& source);
    // The items of the array (or values of the object) that hold every condition: for a member
    // k: v of the conditions, the item's k equals v when v is an integer, is null when v reads as
    // the empty text (null or ""), and otherwise equals the text of v.
    [[nodiscard]] static Json Filter(const Json& array, const Json& conditions);
    // The first item Filter gives, or nothing.
    [[nodiscard]] static std::optional<Json> Find(const Json& array, const Json& conditions);
};

} // namespace Render::Utils
