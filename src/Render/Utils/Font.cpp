/*
 * Picks a font family for a locale from a table that is rebuilt on each lookup. A word is first
 * parsed to a locale; both lookups then call UpdateFontFamily, which resets the shared table and
 * applies the overrides of the current description. A locale without an entry falls back to the
 * Default family.
 */
#include "Render/Utils/Font.h"

#include "Render/Models/Game.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace Render::Utils {

namespace {

using ELocaleType = Font::ELocaleType;

// EN_US has no entry here, so it takes the Default family unless an override adds one.
const std::map<ELocaleType, std::string>& BuiltInFamilies()
{
    static const std::map<ELocaleType, std::string> families = {
        {ELocaleType::Default, "NotoSans-Medium"},     {ELocaleType::ZH_TW, "NotoSansCJKtc-Medium"},
        {ELocaleType::ZH_CN, "NotoSansCJKsc-Medium"},  {ELocaleType::JA_JP, "NotoSansCJKjp-Medium"},
        {ELocaleType::TH_TH, "NotoSansThai-Medium"},   {ELocaleType::KO_KR, "NotoSansCJKkr-Medium"},
    };
    return families;
}

using Structs::Game::ToLowerAscii;

// A locale by its exact name or by the lower-case form of its name.
std::optional<ELocaleType> ParseLocale(std::string_view word)
{
    static const std::pair<std::string_view, ELocaleType> names[] = {
        {"Default", ELocaleType::Default}, {"ZH_TW", ELocaleType::ZH_TW}, {"ZH_CN", ELocaleType::ZH_CN},
        {"JA_JP", ELocaleType::JA_JP},     {"TH_TH", ELocaleType::TH_TH}, {"KO_KR", ELocaleType::KO_KR},
        {"EN_US", ELocaleType::EN_US},
    };
    // Only the two spellings match: "ZH_TW" and "zh_tw" are found, "Zh_tw" and "zh-tw" are not.
    for (const auto& [name, locale] : names) {
        if (word == name || word == ToLowerAscii(name))
            return locale;
    }
    return std::nullopt;
}

} // namespace

std::map<ELocaleType, std::string> Font::FontFamily = BuiltInFamilies();

const std::set<std::string, std::less<>> Font::FontFamilyWhiteList = {
    "NotoSans-Medium",     "NotoSansCJKtc-Medium", "NotoSansCJKsc-Medium",    "NotoSansCJKjp-Medium",
    "NotoSansThai-Medium", "NotoSansCJKkr-Medium", "NanumSquareNeo-Variable",
};

void Font::UpdateFontFamily()
{
    // Rebuilt on every update, so one game's overrides never reach the next game.
    FontFamily = BuiltInFamilies();
    const auto& overrides = Models::Game::staticData.app.meta.render.textFontFamily;
    if (!overrides)
        return;
    std::vector<std::string> seen;
    for (const auto& entry : *overrides) {
        if (!entry.lang)
            continue;
        // Brings the language into the form ParseLocale knows, so "zh-TW" becomes "zh_tw" and
        // gives ZH_TW.
        std::string lang = ToLowerAscii(*entry.lang);
        std::replace(lang.begin(), lang.end(), '-', '_');
        if (std::find(seen.begin(), seen.end(), lang) != seen.end())
            continue;
        // Noted before the entry is checked, so the first entry of a language decides: if its
        // family is missing or not on the white list, a later entry for the same language is still
        // skipped.
        seen.push_back(lang);
        const auto locale = ParseLocale(lang);
        if (locale && entry.value && FontFamilyWhiteList.contains(*entry.value))
            FontFamily[*locale] = *entry.value;
    }
}

std::string Font::GetFontFamily(std::string_view word)
{
    if (const auto locale = ParseLocale(word))
        return GetFontFamily(*locale);
    UpdateFontFamily();
    return FontFamily[ELocaleType::Default];
}

std::string Font::GetFontFamily(ELocaleType locale)
{
    UpdateFontFamily();
    auto found = FontFamily.find(locale);
    // The Default entry exists after every rebuild, since overrides replace or add families and
    // remove none.
    return found != FontFamily.end() ? found->second : FontFamily[ELocaleType::Default];
}

} // namespace Render::Utils
