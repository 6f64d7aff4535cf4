#pragma once
// The template language of the game description's texts and values. The first character of a text
// selects what happens to the rest of it:
//
//   "$"  substitution: every ${path} is replaced by its value     "$Gold: ${gold}"   -> "Gold: 150"
//   "="  formula: substitution, then the formula's value           "=${gold}*2"       -> "300"
//   "#"  literal: the rest untouched                               "#${gold}"         -> "${gold}"
//   "/"  template function call (TypeStringFunc)                   "/languageGetCode(1)" -> "en"
//   anything else: the text unchanged
//
// A path is a letter followed by letters, digits, "_", ".", "/", "[" and "]". Every path written in
// the text is read from the game database first (Db::Get with its short keys); a value found there
// shadows a parameter of the same name. Otherwise a path names a parameter, a dotted path reaches
// into a parameter's JSON value ("o.x.y"), and "list[1]" indexes into one.
//
// Formulas run on one shared engine (`ce`), made on the first formula with the template's own MOD,
// ROUNDUP, ROUNDDOWN and RANDBETWEEN. A formula that fails is logged and gives the formula text after
// "=" as it was written. Substitution errors (an object parameter named by a plain path) are thrown
// to the caller, whose boundary logs them. Main thread only.
#include "Render/Structs/Game/Types.h"

#include "Numora/Numora.h"

#include <memory>
#include <string>
#include <string_view>

namespace Render::Models {

class TypeString {
public:
    using Json = Structs::Game::Json;
    using JsonMap = Structs::Game::JsonMap;

    // The paths of a text; a ${path} reference with the path as group 1; a path split at its first
    // "[". The evaluator scans by hand with exactly these meanings (the tests hold the scanner to
    // the expressions).
    static constexpr std::string_view matchPattern = R"((?!\${)[a-zA-Z][\w./[\]]*(?=\}))";
    static constexpr std::string_view replacePattern = R"(\${([a-zA-Z][\w./[\]]*)\})";
    static constexpr std::string_view arrayPathPattern = R"((.+?)(\[.+))";

    // An array handed to a template function: "isArray:" and its items joined with ",", every ","
    // inside an item written as "|CommaEscape|".
    static constexpr std::string_view arrayFlag = "isArray:";
    static constexpr std::string_view commaEscape = "|CommaEscape|";

    // The plain text of a template. `parameters` (may be null) is never changed. `needTranslate` is
    // handed to every database read; `arrayFlagAndEscape` writes array values in the array form
    // above instead of joined with "," (function-call arguments use it).
    [[nodiscard]] static std::string Stringlize(std::string_view text, const JsonMap* parameters = nullptr,
                                                bool needTranslate = false, bool arrayFlagAndEscape = false);
    [[nodiscard]] static std::string Stringlize(const std::string& text, const JsonMap* parameters = nullptr,
                                                bool needTranslate = false, bool arrayFlagAndEscape = false)
    {
        return Stringlize(std::string_view(text), parameters, needTranslate, arrayFlagAndEscape);
    }
    [[nodiscard]] static std::string Stringlize(const char* text, const JsonMap* parameters = nullptr,
                                                bool needTranslate = false, bool arrayFlagAndEscape = false)
    {
        return Stringlize(std::string_view(text ? text : ""), parameters, needTranslate, arrayFlagAndEscape);
    }
    // A missing text is the empty text.
    [[nodiscard]] static std::string Stringlize(const Structs::Game::Text& text, const JsonMap* parameters = nullptr,
                                                bool needTranslate = false, bool arrayFlagAndEscape = false)
    {
        return text ? Stringlize(std::string_view(*text), parameters, needTranslate, arrayFlagAndEscape) : std::string();
    }

    // The shared engine, made (with the template's functions) on first use and kept for the run.
    // Its random source also serves the template function that picks from a list.
    [[nodiscard]] static Numora::Numora& Engine();
    static inline std::unique_ptr<Numora::Numora> ce;

    // A JSON value as a template writes it: a text as it is, numbers in the invariant form,
    // booleans "True"/"False", null as "", objects and arrays as indented JSON.
    [[nodiscard]] static std::string WrittenText(const Json& value);

private:
    static void AddTemplateFunctions(Numora::Numora& engine);
};

} // namespace Render::Models
