#include "DbFixture.h"

#include "Render/Database/LocalDb.h"
#include "Render/Database/Sys/Cg.h"
#include "Render/Database/Sys/GameLog.h"

using DbTesting::Db;
using DbTesting::Json;
using Render::Database::LocalDb;

namespace {

using DbSaves = DbTesting::DbTest;
using DbInstall = DbTesting::DbTest;
using DbCg = DbTesting::DbTest;

constexpr std::string_view Schema = R"({
  "base": {"items": {"properties": {"gold": {"type": "integer"}}}, "default": [{"id": 1, "gold": 10}]},
  "achievements": {"keepAlive": true, "items": {"properties": {"done": {"type": "integer"}}},
                   "default": [{"id": 1, "done": 0}]}
})";

std::vector<std::string> Keys(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

Render::Structs::Game::Element Sound(std::string url)
{
    Render::Structs::Game::Element element;
    element.type = "music";
    element.url = std::move(url);
    return element;
}

} // namespace

TEST_F(DbSaves, SlotsLeaveKeepAliveTablesOutAndTheGlobalRowHoldsThem)
{
    Install(Schema);
    Render::Database::Sys::GameLog().InsertOne({{"content", "line"}});
    Db::SetCurrentSceneUuid("scene-1");
    Db::SetCurrentSnapshot("");
    Db::Save("1");
    Db::Save("global");

    const auto slot = Db::GetSaveByKey("1");
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(Keys(*slot), (std::vector<std::string> {"currentSceneUuid", "snapshot", "key", "app", "sounds", "created_at",
                                                      "updated_at"}));
    EXPECT_EQ(slot->at("currentSceneUuid"), "scene-1");
    EXPECT_EQ(slot->at("snapshot"), std::string(Db::emptySnapshot));
    EXPECT_EQ(Keys(slot->at("app").at("db")), (std::vector<std::string> {"base"}));
    EXPECT_EQ(slot->at("app").at("game_log")[0]["content"], "line");
    EXPECT_TRUE(slot->at("sounds").is_null()); // the first save of a run without sounds
    EXPECT_EQ(Keys(Db::GetSaveByKey("global")->at("app").at("db")), (std::vector<std::string> {"base", "achievements"}));

    // A copy is taken when the save runs; later changes do not reach the row.
    (void)Db::Set("gold", 99);
    EXPECT_EQ(Db::GetSaveByKey("1")->at("app").at("db").at("base")[0]["gold"], 10);
    // Saving the key again updates the same row.
    Db::Save("1");
    EXPECT_EQ(Db::GetDao("sys", "save")->Get().size(), 2u);
    EXPECT_EQ(Db::GetSaveByKey("1")->at("app").at("db").at("base")[0]["gold"], 99);
}

TEST_F(DbSaves, SoundsOfTheLastSaveGivenSoundsAreRepeated)
{
    Install(Schema);
    Db::Save("1", {Sound("a.mp3")});
    Db::Save("2");
    const Json first = Db::GetSaveByKey("1")->at("sounds");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["url"], "a.mp3");
    EXPECT_TRUE(first[0].contains("_cid")); // every key of the record, absent ones as null
    EXPECT_TRUE(first[0]["_cid"].is_null());
    EXPECT_EQ(Db::GetSaveByKey("2")->at("sounds"), first);
    // An empty list is given sounds: nothing plays.
    Db::Save("3", {});
    EXPECT_EQ(Db::GetSaveByKey("3")->at("sounds"), Json::array());
}

TEST_F(DbSaves, LoadingASlotKeepsTheProgressOfKeepAliveTables)
{
    Install(Schema);
    Render::Database::Sys::GameLog().InsertOne({{"content", "saved"}});
    Db::Save("1");
    (void)Db::Set("gold", 50);
    (void)Db::Set("achievements.done", 1);
    Render::Database::Sys::GameLog().InsertOne({{"content", "later"}});

    const auto row = Db::Load("1");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->at("key"), "1");
    EXPECT_EQ(Db::Get("gold"), Json(10));
    EXPECT_EQ(Db::Get("achievements.done"), Json(1));
    ASSERT_EQ(Db::GetDao("sys", "game_log")->Get().size(), 1u);
    EXPECT_EQ(Db::GetDao("sys", "game_log")->Get()[0]["content"], "saved");

    // The global row restores the keepAlive tables too.
    Db::Save("global");
    (void)Db::Set("achievements.done", 2);
    (void)Db::Load("global");
    EXPECT_EQ(Db::Get("achievements.done"), Json(1));
}

TEST_F(DbSaves, LoadsThatFindNothingChangeNothing)
{
    Install(Schema);
    (void)Db::Set("gold", 5);
    const Json before = *LocalDb::Get("db");
    EXPECT_FALSE(Db::Load("9").has_value());
    (void)Db::GetDao("sys", "save")->UpdateOrCreateOne({{"key", "5"}}, {{"key", "5"}});
    EXPECT_FALSE(Db::Load("5").has_value()); // a row without "app"
    EXPECT_EQ(*LocalDb::Get("db"), before);

    // A save from before a table existed, and one missing its backlog: defaults and empty.
    (void)Db::GetDao("sys", "save")->UpdateOrCreateOne({{"key", "6"}}, {{"key", "6"}, {"app", {{"db", Json::object()}}}});
    Render::Database::Sys::GameLog().InsertOne({{"content", "x"}});
    ASSERT_TRUE(Db::Load("6").has_value());
    EXPECT_EQ(Db::Get("gold"), Json(10));
    EXPECT_EQ(Db::Get("achievements.done"), Json(0)); // keepAlive: untouched by a slot
    EXPECT_TRUE(Db::GetDao("sys", "game_log")->Get().empty());
}

TEST_F(DbInstall, TablesStartFromCopiedDefaultsAndKeepAliveFromTheGlobalRow)
{
    Install(Schema);
    (void)Db::Set("gold", 70);
    (void)Db::Set("achievements.done", 3);
    Db::GetDao("db", "leftover")->Set(Json::parse(R"([{"id":1}])"));
    Render::Database::Sys::GameLog().InsertOne({{"content", "x"}});
    const Json firstInstall = Json::parse(R"([{"id":1,"gold":10}])");

    // No global row yet: every table from its defaults; the defaults were copied, never shared.
    Install(Schema);
    EXPECT_EQ((*LocalDb::Get("db"))["base"], firstInstall);
    EXPECT_EQ(Db::Get("achievements.done"), Json(0));
    EXPECT_TRUE(LocalDb::Get("db")->contains("leftover")); // tables the schema does not name stay
    EXPECT_TRUE(Db::GetDao("sys", "game_log")->Get().empty());
    EXPECT_EQ(Json((*Db::_dbConfig["base"].defaultValue)[0]), firstInstall[0]);

    // A new story start after play: keepAlive tables come back as the last global save left them.
    (void)Db::Set("gold", 71);
    (void)Db::Set("achievements.done", 4);
    Advance(300);
    (void)Db::Set("achievements.done", 5); // not refreshed yet
    Install(Schema);
    EXPECT_EQ(Db::Get("gold"), Json(10));
    EXPECT_EQ(Db::Get("achievements.done"), Json(4));
}

TEST_F(DbInstall, AKeepAliveTableTheGlobalRowLacksStartsFromItsDefaults)
{
    Install(R"({"base": {"default": [{"id": 1}]}})");
    Db::Save("global"); // a global row written before "achievements" existed
    Install(Schema);
    EXPECT_EQ(Db::Get("achievements.done"), Json(0));
    EXPECT_EQ((*LocalDb::Get("db"))["achievements"].size(), 1u);
}

TEST_F(DbCg, TheGalleryFollowsEntriesByUuidAndUnlocksWithTheCurrentState)
{
    Install(Schema);
    auto first = Game("{}", R"([{"uuid":"a","name":"A","id":"x"},{"uuid":"b","name":"B"},{"uuid":"c"}])");
    Db::InstallCg(first);
    Render::Database::Sys::Cg cgs;
    ASSERT_EQ(cgs.Get().size(), 3u);
    EXPECT_EQ(cgs.Get()[0]["id"], "1");
    EXPECT_EQ(cgs.Get()[0]["unlock"], false);
    EXPECT_EQ(Keys(cgs.Get()[0]).back(), "unlock");
    EXPECT_TRUE(cgs.Get()[0].contains("elements")); // every key of the record
    EXPECT_FALSE(cgs.IsUnlock(2));

    (void)Db::Set("gold", 42);
    Db::SetCgUnlock("b");
    Db::SetCgUnlock("");
    Db::SetCgUnlock("zzz");
    EXPECT_TRUE(cgs.IsUnlock(2));
    EXPECT_EQ(Db::GetCGByUUID("b")->at("app").at("db").at("base")[0]["gold"], 42);
    EXPECT_EQ(Db::GetCGByUUID("b")->at("app").at("db").at("achievements").size(), 1u);
    EXPECT_FALSE(Db::GetCGByUUID("a")->contains("app"));

    // Reordered, one entry gone, one new: flags and replay states follow the uuid.
    auto second = Game("{}", R"([{"uuid":"d"},{"uuid":"b","name":"B2"},{"uuid":"a"}])");
    Db::InstallCg(second);
    ASSERT_EQ(cgs.Get().size(), 3u);
    const Json b = *Db::GetCGByUUID("b");
    EXPECT_EQ(b["id"], "2");
    EXPECT_EQ(b["name"], "B2");
    EXPECT_EQ(b["unlock"], true);
    EXPECT_EQ(b["app"]["db"]["base"][0]["gold"], 42);
    EXPECT_EQ(Keys(b).back(), "unlock");
    EXPECT_EQ(Db::GetCGByUUID("a")->at("unlock"), false);
    EXPECT_FALSE(Db::GetCGByUUID("c").has_value());
    EXPECT_TRUE(cgs.IsUnlock(2));
    EXPECT_FALSE(cgs.IsUnlock(3));
}
