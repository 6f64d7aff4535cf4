#pragma once
// The font family of each locale: a built-in family per locale, which the description may override
// (`app.meta.render.textFontFamily`) with one of the families that come with the app.
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace Render::Utils {

class Font {
public:
    enum class ELocaleType { Default = 0, ZH_TW = 1, ZH_CN = 2, JA_JP = 3, TH_TH = 4, KO_KR = 5, EN_US = 6 };

    // The family of each locale: the built-in table with the current description's overrides.
    static std::map<ELocaleType, std::string> FontFamily;
    // The families an override may name (the resource names of the fonts that come with the app).
    static const std::set<std::string, std::less<>> FontFamilyWhiteList;

    // `word` is a locale name ("ZH_TW") or its lower-case form ("zh_tw"); callers pass a language
    // code in lower case with "-" made "_". Any other word gives the Default family.
    [[nodiscard]] static std::string GetFontFamily(std::string_view word);
    // The family of the locale, the Default family when it has none of its own.
    [[nodiscard]] static std::string GetFontFamily(ELocaleType locale);
    // Rebuilds `FontFamily` from the built-in table and the description's overrides.
    static void UpdateFontFamily();
};

} // namespace Render::Utils
