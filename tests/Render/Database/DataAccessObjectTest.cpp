/*
 * Checks reading and changing table rows over the shared store, first with plain tables, then with
 * those that have rules of their own for row limits, keys, time stamps and default fields. A test
 * seeds a table with Set and looks at the result through the table object or straight in LocalDb,
 * since both reach the same rows. The fixture fixes the clock, then puts it and the initial
 * volumes back, as these outlive a test. The time stamp test at the end needs no store but changes
 * the process's time zone, which it restores itself.
 */
#include "DatabaseFixture.h"

#include "Render/Database/DataAccessObject.h"
#include "Render/Database/Sys/Cg.h"
#include "Render/Database/Sys/Env.h"
#include "Render/Database/Sys/GameLog.h"
#include "Render/Database/Sys/Save.h"
#include "Render/Database/TimeStamp.h"

#include "Platform/Core/Console.h"

using Render::Database::DataAccessObject;
using Render::Database::Json;
using Render::Database::LocalDb;
namespace Sys = Render::Database::Sys;

namespace {

class DataAccessObjectTest : public DatabaseTesting::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // SetSource hands back the former clock, which TearDown needs. With time standing still,
        // the two stamps of a new row must be equal and can be compared exactly.
        m_previousClock = Render::Database::TimeStamp::SetSource(
            [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)); });
    }
    void TearDown() override
    {
        Render::Database::TimeStamp::SetSource(m_previousClock);
        // The settings test changes these process-wide values; without the reset they would carry
        // over into later tests.
        Sys::Env::SetInitialVolumes(Sys::Env::InitialVolumes {});
        StoreTest::TearDown();
    }

    // Keeps the order in which the row holds its members, so the tests also check that order: an
    // inserted row lists "n" before "id", which a sorted object would not.
    static std::vector<std::string> Keys(const Json& row)
    {
        std::vector<std::string> keys;
        for (auto it = row.begin(); it != row.end(); ++it)
            keys.push_back(it.key());
        return keys;
    }

private:
    Render::Database::TimeStamp::Source m_previousClock;
};

} // namespace

TEST_F(DataAccessObjectTest, RowsAreSharedAndAMissingTableIsNotStored)
{
    DataAccessObject items("items");
    EXPECT_TRUE(items.Get().empty());
    EXPECT_FALSE(LocalDb::Get("db")->contains("items")); // reading created nothing

    items.Set(Json::parse(R"([{"id":1,"n":"a"}])"));
    items.Get()[0]["n"] = "changed"; // the handed-out row is the stored one
    EXPECT_EQ((*LocalDb::Get("db"))["items"][0]["n"], "changed");
}

// FindOne compares kind as well as value, so the number 1 does not find "1" and 2 does not find
// 2.0, and empty conditions find nothing. FindById first turns the stored id into a whole number,
// so it finds both.
TEST_F(DataAccessObjectTest, FindOneIsTypeSensitiveWhileFindByIdParses)
{
    DataAccessObject items("items");
    items.Set(Json::parse(R"([{"id":"1","n":"text id"},{"id":2.0,"n":"real id"},{"id":"x","n":"bad id"}])"));

    EXPECT_EQ(items.FindOne({{"id", 1}}), nullptr);
    ASSERT_NE(items.FindOne({{"id", "1"}}), nullptr);
    EXPECT_EQ(items.FindOne({{"id", 2}}), nullptr);
    EXPECT_EQ(items.FindOne(Json::object()), nullptr);

    ASSERT_NE(items.FindById(1), nullptr);
    EXPECT_EQ((*items.FindById(1))["n"], "text id");
    EXPECT_EQ((*items.FindById(2))["n"], "real id");
    // An id that cannot be read counts as 0, so looking for 0 finds the row whose id is "x".
    EXPECT_EQ((*items.FindById(0))["n"], "bad id");
}

TEST_F(DataAccessObjectTest, InsertUpdateDelete)
{
    DataAccessObject items("items");
    items.Set(Json::parse(R"([{"id":"4"},{"id":"junk"}])"));
    Json* inserted = items.InsertOne({{"n", "new"}});
    ASSERT_NE(inserted, nullptr);
    // The new id is one above the highest readable one: "4" counts as 4 and "junk" as 0, which
    // gives 5, stored as a number.
    EXPECT_EQ((*inserted)["id"], 5);
    EXPECT_EQ((*inserted)["created_at"], (*inserted)["updated_at"]);
    EXPECT_EQ(Keys(*inserted), (std::vector<std::string> {"n", "id", "created_at", "updated_at"}));

    Json* updated = items.UpdateOne({{"id", 5}}, {{"n", "renamed"}, {"extra", true}});
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ((*items.FindById(5))["n"], "renamed");
    EXPECT_EQ(items.UpdateOne({{"id", 9}}, {{"n", "x"}}), nullptr);

    auto removed = items.DeleteOne({{"id", "4"}});
    ASSERT_TRUE(removed.has_value());
    // The "junk" row and the inserted one remain. A second delete with the same conditions finds
    // no row and returns nothing.
    EXPECT_EQ(items.Get().size(), 2u);
    EXPECT_FALSE(items.DeleteOne({{"id", "4"}}).has_value());

    DataAccessObject fresh("fresh");
    EXPECT_EQ((*fresh.InsertOne(Json::object()))["id"], 1);
}

// The plain table and the backlog have no rule for this call: they log the error, return null and
// leave the table as it was, one message per call.
TEST_F(DataAccessObjectTest, TablesWithoutTheirOwnRuleCreateNothing)
{
    Platform::ConsoleCapture capture;
    Sys::GameLog log;
    DataAccessObject items("items");
    EXPECT_EQ(items.UpdateOrCreateOne({{"id", 1}}, {{"n", 1}}), nullptr);
    EXPECT_EQ(log.UpdateOrCreateOne({{"id", 1}}, {{"n", 1}}), nullptr);
    EXPECT_EQ(capture.Count("Internal Error: Please override this method"), 2u);
    EXPECT_TRUE(items.Get().empty());
    EXPECT_TRUE(log.Get().empty());
}

TEST_F(DataAccessObjectTest, BacklogKeepsAHundredRowsAndIdsKeepGrowing)
{
    Sys::GameLog log;
    for (int i = 0; i < 100; ++i)
        log.InsertOne({{"content", i}});
    EXPECT_EQ(log.Get().size(), 100u);
    // The row after the hundredth pushes out the one with content 0. Its id is still 101, although
    // the table stays at 100 rows.
    Json* newest = log.InsertOne({{"content", 100}});
    EXPECT_EQ(log.Get().size(), 100u);
    EXPECT_EQ(log.Get()[0]["content"], 1); // the oldest is gone
    EXPECT_EQ((*newest)["id"], 101);
}

// The key is compared as text, so "03" is not 3, while a stored number 3 is. The first match wins,
// and the row with the text "3" is reached once the one before it is erased.
TEST_F(DataAccessObjectTest, SaveRowsAreAddressedByTheirKeyText)
{
    Sys::Save saves;
    saves.Set(Json::parse(R"([{"key":"03"},{"key":3},{"key":"3","n":"text"}])"));
    ASSERT_NE(saves.FindById(3), nullptr);
    EXPECT_EQ(saves.FindById(3), &saves.Get()[1]); // the number 3 reads as the text "3"
    saves.Get().erase(1);
    EXPECT_EQ((*saves.FindById(3))["n"], "text");
    EXPECT_EQ(saves.FindById(4), nullptr);
}

TEST_F(DataAccessObjectTest, SaveAndCgRowsUpdateOrCreateWithTheirStamps)
{
    Sys::Save saves;
    Json* created = saves.UpdateOrCreateOne({{"key", "1"}}, {{"key", "1"}, {"v", 1}});
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Keys(*created), (std::vector<std::string> {"key", "v", "created_at", "updated_at"}));
    // The conditions now match the stored row, so it is changed in place and no second one
    // appears.
    Json* again = saves.UpdateOrCreateOne({{"key", "1"}}, {{"key", "1"}, {"v", 2}});
    EXPECT_EQ(saves.Get().size(), 1u);
    EXPECT_EQ((*again)["v"], 2);

    Sys::Cg cgs;
    Json* cg = cgs.UpdateOrCreateOne({{"uuid", "u"}}, {{"uuid", "u"}});
    // A gallery row gets its creation stamp and no updated_at, unlike a save row.
    EXPECT_EQ(Keys(*cg), (std::vector<std::string> {"uuid", "created_at"}));
}

// A new settings row keeps the fields it was given first, then gets the stamps, then the defaults.
// The volumes come from the initial values: "1" becomes the real number 1.0, a null gives the
// default 0.6, "loud" gives 0 and " 0.25 " is read despite its blanks.
TEST_F(DataAccessObjectTest, SettingsRowIsCreatedWithEveryFieldAndOldRowsGainTheLateOnes)
{
    Sys::Env::InitialVolumes volumes;
    volumes.music = "1";
    volumes.sound = std::nullopt; // a null in the description
    volumes.voice = "loud";
    volumes.video = " 0.25 ";
    Sys::Env::SetInitialVolumes(volumes);
    Sys::Env env;
    Json* row = env.UpdateOrCreateOne({{"id", 1}}, {{"id", 1}, {"language", "en"}, {"selectLanguage", ""}});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Keys(*row), (std::vector<std::string> {"id", "language", "selectLanguage", "created_at", "updated_at",
                                                     "cg", "music", "sound", "voice", "video", "resolutionType",
                                                     "resolutionWidth", "resolutionHeight", "autoplay", "autoplayDelay",
                                                     "checkpoint", "autoplayByType", "autoplayAdditionalDelay",
                                                     "playtime", "playtimeMs"}));
    EXPECT_TRUE((*row)["music"].is_number_float());
    EXPECT_EQ((*row)["music"], 1.0);
    EXPECT_EQ((*row)["sound"], 0.6);
    EXPECT_EQ((*row)["voice"], 0.0);
    EXPECT_EQ((*row)["video"], 0.25);
    EXPECT_EQ((*row)["autoplayByType"], "typewritingAndVoice");

    // A row written by an older version gains the five late fields on its next update.
    env.Set(Json::parse(R"([{"id":1,"language":"en"}])"));
    env.UpdateOrCreateOne({{"id", 1}}, {{"playtime", 5}});
    const Json& old = env.Get()[0];
    // The value from the update stands; filling in missing fields must not put a default over it.
    EXPECT_EQ(old["playtime"], 5);
    EXPECT_EQ(old["checkpoint"], 0);
    EXPECT_EQ(old["autoplayAdditionalDelay"], 2000);
    EXPECT_EQ(old["playtimeMs"], 0);
    EXPECT_TRUE(old.contains("updated_at"));
    EXPECT_FALSE(old.contains("music")); // only the late five
    EXPECT_EQ(env.Get().size(), 1u);
}

TEST_F(DataAccessObjectTest, CgUnlockReadsTheGallerySwitchFirst)
{
    Sys::Cg cgs;
    // An unlock flag may be text, and "False" reads as false. A missing flag and a missing row
    // count as locked too.
    cgs.Set(Json::parse(R"([{"id":"1","unlock":true},{"id":"2","unlock":"False"},{"id":"3"}])"));
    EXPECT_TRUE(cgs.IsUnlock(1));
    EXPECT_FALSE(cgs.IsUnlock(2));
    EXPECT_FALSE(cgs.IsUnlock(3));
    EXPECT_FALSE(cgs.IsUnlock(9));

    Sys::Env env;
    // With the gallery switch on everything is unlocked, even id 9, which has no row.
    env.Set(Json::parse(R"([{"id":1,"cg":"1"}])"));
    EXPECT_TRUE(cgs.IsUnlock(2));
    EXPECT_TRUE(cgs.IsUnlock(9));
}

TEST(DatabaseTimeStamp, LocalTimeWithOffsetAndShortFraction)
{
    const char* previous = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text that getenv returned. Afterwards the
    // pointer serves just to tell an unset variable from an empty one.
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "UTC-8", 1); // eight hours east of Greenwich
    ::tzset();
    using namespace std::chrono;
    const system_clock::time_point base {seconds(1'772'359'445)}; // 2026-03-01T10:04:05Z
    // The fraction has at most seven digits, steps of 100 ns, and loses its trailing zeros:
    // 123,456,700 ns gives .1234567 and 500 ms gives .5. A whole second has no point at all.
    EXPECT_EQ(Render::Database::TimeStamp::Format(base + nanoseconds(123'456'700)), "2026-03-01T18:04:05.1234567+08:00");
    EXPECT_EQ(Render::Database::TimeStamp::Format(base + milliseconds(500)), "2026-03-01T18:04:05.5+08:00");
    EXPECT_EQ(Render::Database::TimeStamp::Format(base), "2026-03-01T18:04:05+08:00");
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
