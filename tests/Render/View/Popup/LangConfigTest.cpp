/*
 * Checks the functions that choose and fill a popup's text, with no scene or engine. A language
 * code is normalized and parsed into a locale, the locale and a key select a text from the tables,
 * and arguments then replace the placeholders in a text. The loading panel's static conversion
 * from bytes to megabytes is checked here as well. The tests share no state, so they can run in
 * any order.
 */
#include "Render/View/Popup/ELocaleType.h"
#include "Render/View/Popup/LangConfig.h"
#include "Render/View/Popup/PopupLoadingPanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Render::View::Popup {
namespace {

TEST(LangConfigTest, LanguageCodesBecomeLocalesInAnyLetterCase)
{
    struct Case {
        std::optional<std::string> language;
        std::string normalized;
        ELocaleType locale;
    };
    const Case cases[] = {
        {std::nullopt, "default", ELocaleType::Default},
        {"default", "default", ELocaleType::Default},
        {"Default", "default", ELocaleType::Default},
        {"zh-TW", "zh_tw", ELocaleType::ZH_TW},
        {"ZH-tw", "zh_tw", ELocaleType::ZH_TW},
        {"zh_CN", "zh_cn", ELocaleType::ZH_CN},
        {"PT-br", "pt_br", ELocaleType::PT_BR},
        {"th-TH", "th_th", ELocaleType::TH_TH},
        {"en", "en", ELocaleType::Default},
        {"xx-YY", "xx_yy", ELocaleType::Default},
        {"", "", ELocaleType::Default},
    };
    // The parser gets what NormalizeLang returned, not the expected string, so both steps are
    // checked as a chain: "ZH-tw" becomes "zh_tw", then ZH_TW. A bare "en" or the unknown "xx_yy"
    // ends at Default.
    for (const Case& c : cases) {
        const std::string shown = c.language.value_or("(none)");
        const std::string normalized = NormalizeLang(c.language);
        EXPECT_EQ(normalized, c.normalized) << shown;
        EXPECT_EQ(ParseLocale<ELocaleType>(normalized), c.locale) << shown;
    }
}

TEST(LangConfigTest, LookUpFallsBackToDefaultThenToTheKey)
{
    // ZH_TW lacks "b", IT_IT has an empty table and JA_JP has none, so each way of missing a text
    // is covered.
    const LangTable<ELocaleType> tables = {
        {ELocaleType::Default, {{"a", "A"}, {"b", "B"}}},
        {ELocaleType::ZH_TW, {{"a", "甲"}}},
        {ELocaleType::IT_IT, {}},
    };
    EXPECT_EQ(LookUp(tables, ELocaleType::ZH_TW, "a"), "甲");
    EXPECT_EQ(LookUp(tables, ELocaleType::ZH_TW, "b"), "B");
    EXPECT_EQ(LookUp(tables, ELocaleType::IT_IT, "a"), "A");
    EXPECT_EQ(LookUp(tables, ELocaleType::JA_JP, "a"), "A"); // no table at all
    EXPECT_EQ(LookUp(tables, ELocaleType::ZH_TW, "missing/key"), "missing/key");
}

TEST(LangConfigTest, PlaceholdersTakeTheirArguments)
{
    EXPECT_EQ(FormatText("資源下載中... {0} / {1} MB", {"5", "10"}), "資源下載中... 5 / 10 MB");
    EXPECT_EQ(FormatText("{1}-{0}-{1}", {"a", "b"}), "b-a-b");
    // Only a placeholder with a matching argument is replaced. With one argument, {2} is out of
    // range and stays as written, as do {x} and the unclosed brace.
    EXPECT_EQ(FormatText("{0} {2} {x} {", {"a"}), "a {2} {x} {");
    EXPECT_EQ(FormatText("BUG ID: {0}\n", {""}), "BUG ID: \n");
}

TEST(LangConfigTest, BytesBecomeWholeMegabytesWithThousandsSeparators)
{
    // Megabytes are cut down, not rounded: 1048575 bytes, one short of a megabyte, give 0, and 999
    // MB plus 1048575 bytes still give 999.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "0"},
        {1048575, "0"},
        {5242880, "5"},
        {10485760, "10"},
        {1048576LL * 999 + 1048575, "999"},
        {1073741824, "1,024"},
        {1099511627776LL, "1,048,576"},
        {-1048576LL * 1500, "-1,500"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(PopupLoadingPanel::ConvertBytesToMB(bytes), text) << bytes;
}

} // namespace
} // namespace Render::View::Popup
