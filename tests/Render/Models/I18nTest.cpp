/*
 * Checks how a key becomes text: the table given to SetConfig is searched first, then the list
 * passed to Trans, and the caller's default is the last resort. Locale and table are static state
 * that outlives a test, so they are set before each Trans call and the fixture clears both
 * afterwards.
 */
#include "Render/Models/I18n.h"
#include "Render/Structs/RecordJson.h"

#include <gtest/gtest.h>

using Render::Models::I18n;
using Render::Structs::Game::I18nConfig;

namespace {

I18nConfig Entry(const char* key, const char* value, const char* lang)
{
    I18nConfig entry;
    entry.key = key;
    entry.value = value;
    entry.lang = lang;
    return entry;
}

class I18nTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        I18n::SetLocale("");
        I18n::SetConfig(std::nullopt);
    }
};

} // namespace

TEST_F(I18nTest, GlobalTableFirstThenTheLocalListThenTheDefault)
{
    const I18n::Entries local = std::vector{Entry("title", "Hi", "en-US"), Entry("other", "O", "en-US")};
    struct Case {
        const char* locale;
        I18n::Entries global;
        const I18n::Entries* local;
        const char* key;
        std::string expected;
    };
    const I18n::Entries noList;
    // An entry counts only if key and locale match with their letter case and its value is not
    // empty. In the second case the global "title" is "", so the local "Hi" is used; "en-us"
    // matches no "en-US" entry and leaves "X". An empty locale gives the default even when an
    // entry has an empty lang.
    const Case cases[] = {
        {"en-US", std::vector{Entry("title", "Hello", "en-US")}, &local, "title", "Hello"},
        {"en-US", std::vector{Entry("title", "", "en-US")}, &local, "title", "Hi"},
        {"en-US", std::vector<I18nConfig>{}, &local, "missing", "X"},
        {"en-US", std::vector{Entry("title", "Hello", "en-US")}, &noList, "title", "X"},
        {"en-us", std::vector{Entry("title", "Hello", "en-US")}, &local, "title", "X"},
        {"en-US", std::vector{Entry("Title", "Hello", "en-US")}, &local, "title", "Hi"},
        {"", std::vector{Entry("title", "Hello", "")}, &local, "title", "X"},
        {"en-US", std::vector{Entry("", "Hello", "en-US")}, &local, " ", "X"},
        // No global table at all: the local list still translates.
        {"en-US", std::nullopt, &local, "title", "Hi"},
        {"fr-FR", std::nullopt, &local, "title", "X"},
    };
    for (const Case& c : cases) {
        I18n::SetLocale(c.locale);
        I18n::SetConfig(c.global);
        EXPECT_EQ(I18n::Trans(c.key, *c.local, "X"), c.expected) << c.locale << " " << c.key;
    }
}

TEST_F(I18nTest, EntriesFromADescription)
{
    auto meta = Render::Structs::ReadRecord<Render::Structs::Game::AppMeta>(
        R"({"t": [{"key": "start", "value": "開始", "lang": "zh-TW"}, {"key": "start", "value": "Start", "lang": "en-US"}]})");
    ASSERT_TRUE(meta);
    // The local list below is empty, so the text can only come from this table.
    I18n::SetConfig(meta->t);
    I18n::SetLocale("zh-TW");
    EXPECT_EQ(I18n::Trans("start", std::vector<I18nConfig>{}, "start"), "開始");
}
