/*
 * Checks which font family is chosen for a locale, with and without overrides from the game
 * description. GetFontFamily takes no description as an argument: it depends on the static
 * Game::staticData, so the tests install a description there first and the fixture empties it
 * afterwards.
 */
#include "Render/Models/Game.h"
#include "Render/Structs/RecordJson.h"
#include "Render/Utils/Font.h"

#include <gtest/gtest.h>

using Render::Utils::Font;

namespace {

// Installs a description whose only content is the given font overrides.
void UseOverrides(const char* overrides)
{
    // The four closing braces match the four objects opened before the override list.
    auto root = Render::Structs::ReadRoot(std::string(R"({"app": {"meta": {"render": {"textFontFamily": )") +
                                          overrides + "}}}}");
    // A failed ASSERT returns from this helper alone, so the calling test would go on with the
    // earlier staticData.
    ASSERT_TRUE(root);
    Render::Models::Game::staticData = *root;
}

class FontTest : public ::testing::Test {
protected:
    void TearDown() override { Render::Models::Game::staticData = {}; }
};

} // namespace

TEST_F(FontTest, BuiltInFamiliesByLocaleWord)
{
    Render::Models::Game::staticData = {};
    struct Case {
        const char* word;
        const char* family;
    };
    // Both "zh_tw" and "ZH_CN" are understood, but the mixed case "Zh_Tw" and the hyphen in
    // "zh-tw" are not, and these fall back to NotoSans-Medium like any locale without a family of
    // its own.
    const Case cases[] = {
        {"zh_tw", "NotoSansCJKtc-Medium"}, {"ZH_CN", "NotoSansCJKsc-Medium"}, {"ja_jp", "NotoSansCJKjp-Medium"},
        {"th_th", "NotoSansThai-Medium"},  {"ko_kr", "NotoSansCJKkr-Medium"}, {"en_us", "NotoSans-Medium"},
        {"fr_fr", "NotoSans-Medium"},      {"Zh_Tw", "NotoSans-Medium"},      {"zh-tw", "NotoSans-Medium"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font::GetFontFamily(std::string_view(c.word)), c.family) << c.word;
}

TEST_F(FontTest, DescriptionOverrides)
{
    struct Case {
        const char* overrides;
        const char* word;
        const char* family;
    };
    // "en-US" in an override matches the word "en_us". The family "Comic" is not accepted and
    // leaves the built-in choice, "default" serves a locale without its own entry, the first of
    // two matching entries wins, and an entry with a null language is passed over.
    const Case cases[] = {
        {R"([{"lang": "en-US", "value": "NanumSquareNeo-Variable"}])", "en_us", "NanumSquareNeo-Variable"},
        {R"([{"lang": "en-US", "value": "Comic"}])", "en_us", "NotoSans-Medium"},
        {R"([{"lang": "default", "value": "NotoSansThai-Medium"}])", "fr_fr", "NotoSansThai-Medium"},
        {R"([{"lang": "ja-JP", "value": "NanumSquareNeo-Variable"}, {"lang": "ja_jp", "value": "NotoSans-Medium"}])",
         "ja_jp", "NanumSquareNeo-Variable"},
        {R"([{"lang": null, "value": "NanumSquareNeo-Variable"}, {"lang": "zh-TW", "value": "NotoSans-Medium"}])",
         "zh_tw", "NotoSans-Medium"},
        {R"([{"lang": "xx-YY", "value": "NanumSquareNeo-Variable"}])", "fr_fr", "NotoSans-Medium"},
    };
    for (const Case& c : cases) {
        UseOverrides(c.overrides);
        EXPECT_EQ(Font::GetFontFamily(std::string_view(c.word)), c.family) << c.overrides;
    }
}

TEST_F(FontTest, OverridesDoNotOutliveTheirGame)
{
    UseOverrides(R"([{"lang": "zh-TW", "value": "NanumSquareNeo-Variable"}])");
    EXPECT_EQ(Font::GetFontFamily(Font::ELocaleType::ZH_TW), "NanumSquareNeo-Variable");
    // The same locale is asked before and after the change, so an answer remembered from the first
    // description would show up here.
    Render::Models::Game::staticData = {};
    EXPECT_EQ(Font::GetFontFamily(Font::ELocaleType::ZH_TW), "NotoSansCJKtc-Medium");
    EXPECT_EQ(Font::GetFontFamily(Font::ELocaleType::EN_US), "NotoSans-Medium");
}
