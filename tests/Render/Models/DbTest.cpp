/*
 * Drives the Db facade by dotted keys: a key is completed to database, table, field and row id,
 * the table's access object finds the row, and the schema given to Install decides what a write to
 * a db table really stores. Tests write with Db::Set and read back through Db::Get or through the
 * table objects, which look at the same live rows. Writes to db tables also start a timer that
 * later copies the state into the save row "global"; those tests move time with Advance and need
 * the write, the flag and the clock step in exactly the order shown. The language tests also
 * change the static I18n locale and set it back to empty.
 */
#include "DbFixture.h"

#include "Render/Database/LocalDb.h"
#include "Render/Database/Sys/Cg.h"
#include "Render/Database/Sys/Env.h"
#include "Render/Database/Sys/GameLog.h"
#include "Render/Database/Sys/Save.h"
#include "Render/Models/I18n.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"

#include <cmath>

using DbTesting::Db;
using DbTesting::Json;
using Render::Database::LocalDb;
using Render::Models::DbSchemaError;

namespace {

using DbKeys = DbTesting::DbTest;
using DbTypedWrites = DbTesting::DbTest;
using DbReads = DbTesting::DbTest;
using DbSysWrites = DbTesting::DbTest;
using DbGlobalSave = DbTesting::DbTest;

// Limits and precision appear both as JSON numbers and as text, and the write tests expect both to
// count: the maximum "100" turns 150 into 100. The rows of hero have ids 1 and 3, so a key ending
// in 3 must match the id and not the position. The table items has rows but no properties, so it
// can be counted while a field of it takes no write.
constexpr std::string_view TypedSchema = R"({
  "base": {"items": {"properties": {
    "gold": {"type": "integer", "minimum": 0, "maximum": "100", "default": 7},
    "ratio": {"type": "float", "precision": 2},
    "down": {"type": "float", "precision": "2", "roundingMode": "RoundDown"},
    "up": {"type": "float", "precision": 1, "roundingMode": "roundup"},
    "ceil": {"type": "float", "roundingMode": "ceil"},
    "floor": {"type": "float", "roundingMode": "floor"},
    "fine": {"type": "float", "precision": 5},
    "wide": {"type": "float"},
    "tenth": {"type": "float", "precision": 1},
    "name": {"type": "string", "maxLength": 3},
    "two": {"type": "string", "maxLength": "2"},
    "free": {"type": "string"},
    "flag": {"type": "boolean"},
    "untyped": {"type": " ", "default": 1},
    "top": {"type": "integer", "minimum": 2147483647},
    "bottom": {"type": "integer", "maximum": -2147483648},
    "loose": {"type": "integer", "minimum": "abc", "maximum": 1.5},
    "realTop": {"type": "float", "minimum": 9999999},
    "realWide": {"type": "float", "minimum": "-1e9", "maximum": "x"},
    "crossed": {"type": "integer", "minimum": 10, "maximum": 5},
    "crossedReal": {"type": "float", "minimum": "10", "maximum": "5"}
  }}, "default": [{"id": 1, "gold": 1}]},
  "hero": {"items": {"properties": {"hp": {"type": "integer"}}}, "default": [{"id": 1, "hp": 10}, {"id": 3, "hp": 30}]},
  "items": {"default": [{"id": 1}, {"id": 2}, {"id": 3}]}
})";

} // namespace

TEST_F(DbKeys, ShortFormsCompleteToFourParts)
{
    struct Case {
        std::string_view key;
        std::string_view full;
    };
    // One part is a field of base, two are table and field, and a missing id becomes 1; more than
    // four parts give an empty path. Characters other than letters and digits are dropped before
    // the parts are judged, so "hero-hp" is the single field herohp. Empty parts still count:
    // "a..b" already has three and only gains the id. The literal "d\xC3" is split from "b"
    // because b is a hex digit and would otherwise join the escape.
    const Case cases[] = {
        {"gold", "db.base.gold.1"},
        {"base.gold", "db.base.gold.1"},
        {"db.base.gold", "db.base.gold.1"},
        {"db.base.gold.1", "db.base.gold.1"},
        {"db.base.gold.1.x", ""},
        {"hero-hp", "db.base.herohp.1"},
        {"hero.hp", "db.hero.hp.1"},
        {"sys.env.music", "sys.env.music.1"},
        {"a..b", "a..b.1"},
        {"db.items./count", "db.items./count.1"},
        {"db.角色.體力 值", "db.角色.體力值.1"},
        {"db.base.\xFFgo\xE6\x97ld", "db.base.gold.1"}, // bytes that are no character are dropped too
        {"d\xC3" "b.ｘ٣.gold", "db.ｘ٣.gold.1"},
        {"", "db.base..1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Db::FormatPath(c.key), c.full) << c.key;

    const auto& parsed = Db::PathParse("db.hero.hp.3");
    EXPECT_EQ(parsed.dbName, "db");
    EXPECT_EQ(parsed.tableName, "hero");
    EXPECT_EQ(parsed.fieldName, "hp");
    EXPECT_EQ(parsed.id, 3);
    // A last part that is no number gives id 0 and raises no error, so an id of 0 does not prove
    // that the key had too many parts.
    EXPECT_EQ(Db::PathParse("db.hero.hp.x").id, 0);
    const auto& nothing = Db::PathParse("a.b.c.d.e");
    EXPECT_TRUE(nothing.dbName.empty() && nothing.tableName.empty() && nothing.fieldName.empty());
    EXPECT_EQ(nothing.id, 0);
}

TEST_F(DbKeys, EveryFormReadsTheSameValueAndBadKeysReadNothing)
{
    Install(TypedSchema);
    // The row holds 1 while the schema default of gold is 7, so an answer of 1 shows that the
    // value came from the row.
    for (std::string_view key : {"gold", "base.gold", "db.base.gold", "db.base.gold.1"})
        EXPECT_EQ(Db::Get(key), Json(1)) << key;
    EXPECT_EQ(Db::Get("hero.hp"), Json(10));
    EXPECT_EQ(Db::Get("db.hero.hp.3"), Json(30));
    // Too many parts, an unknown database, an unknown sys table and four empty parts all end as an
    // empty optional, without a throw.
    for (std::string_view key : {"db.base.gold.1.x", "other.t.f.1", "sys.unknown.f.1", "..."})
        EXPECT_FALSE(Db::Get(key).has_value()) << key;
    EXPECT_FALSE(Db::Set("other.t.f.1", 5).has_value());
    EXPECT_FALSE(Db::Set("sys.unknown.f.1", 5).has_value());
    EXPECT_EQ(Db::GetDao("sys", "unknown"), nullptr);
    EXPECT_EQ(Db::GetDao("net", "x"), nullptr);
    // Under db a table name gets an access object even when no such table was installed, while sys
    // accepts only names it knows. A non-null pointer therefore says nothing about whether the
    // table has rows.
    EXPECT_NE(Db::GetDao("db", "anything"), nullptr);
}

TEST_F(DbTypedWrites, ValuesAreLimitedRoundedAndCut)
{
    Install(TypedSchema);
    struct Case {
        std::string_view field;
        Json written;
        Json stored;
    };
    // Numbers are first read from the value, then rounded, then limited: "x42y" gives 42 and 12.9
    // loses its fraction. Rounding goes by the decimal text, because the double nearest 1.005 lies
    // just below it and would give 1.0 and not 1.01. RoundDown goes towards zero and roundup away
    // from it (-1.21 becomes -1.3), whereas ceil and floor follow the sign. Reals stay within
    // 9999999 either way even if the schema allows more. A number is turned into text only when it
    // must be cut: 12345 becomes "123", but 12 stays a number.
    const Case cases[] = {
        {"gold", "150", 100}, {"gold", -5, 0}, {"gold", 12.9, 12}, {"gold", "abc", 0}, {"gold", "x42y", 42},
        {"top", 5, 2147483646}, {"top", "99999999999", 2147483647},      // a minimum of the largest is one less
        {"bottom", 5, -2147483647}, {"bottom", "-99999999999", -2147483648}, // a maximum of the smallest is one more
        {"loose", -5, -5}, {"loose", 7, 7},                                 // bounds that are no integers bound nothing
        {"realTop", 0, 9999998.0}, {"realWide", -12345678, -9999999.0}, {"realWide", 12345678, 9999999.0},
        {"ratio", 1.005, 1.01}, {"ratio", "-2.675", -2.68}, {"ratio", "w=3.14159px", 3.14},
        {"down", 1.005, 1.0}, {"down", -1.239, -1.23},
        {"up", 1.21, 1.3}, {"up", -1.21, -1.3},
        {"ceil", 1.2, 2.0}, {"ceil", -1.8, -1.0}, {"floor", -1.2, -2.0}, {"floor", 1.8, 1.0},
        {"fine", 1.23456, 1.23},  // five places count as two
        {"wide", 12345678, 9999999.0}, {"wide", -12345678, -9999999.0}, {"wide", "none", 0.0},
        {"tenth", "0.6", 0.6}, {"tenth", 0.25, 0.3},
        {"name", "abcdef", "abc"}, {"name", "ab", "ab"}, {"name", 12345, "123"}, {"name", 12, 12},
        {"two", "a\xF0\x9F\x98\x80" "b", "a"},          // the emoji is two units and is never split
        {"name", "a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80"},
        {"two", "日本語", "日本"},
        {"free", Json::array({1}), Json::array({1})},
        {"flag", "yes", "yes"},
    };
    for (const Case& c : cases) {
        const std::string key = "base." + std::string(c.field);
        // Set hands back the value as stored, not as passed in, so a caller learns the limited or
        // rounded result without a second read.
        const auto returned = Db::Set(key, c.written);
        ASSERT_TRUE(returned.has_value()) << key;
        const auto stored = Db::Get(key);
        ASSERT_TRUE(stored.has_value()) << key;
        EXPECT_TRUE(Render::Database::SameValue(*stored, c.stored))
            << key << " <- " << c.written.dump() << ": " << stored->dump() << " expected " << c.stored.dump();
        EXPECT_TRUE(Render::Database::SameValue(*returned, *stored)) << key;
    }
    // A stored real is the double of its short decimal form, never a widened 32-bit real.
    (void)Db::Set("base.tenth", "0.6");
    // The 32-bit 0.6 widened to a double is about 0.6000000238, which would fail this comparison
    // and also show its long tail in the file text searched below.
    EXPECT_EQ(Db::Get("base.tenth")->get<double>(), 0.6);
    EXPECT_NE(Render::Database::LocalDb::FileText(*LocalDb::Get("db")).find("\"tenth\": 0.6,"), std::string::npos);
}

TEST_F(DbTypedWrites, NumbersInExponentFormAreReadWhole)
{
    // Formulas write large and small numbers in exponent form: =10^16 gives "1E+16", =1/100000
    // gives "1E-05". Such a text is that number; any other text keeps the first number it holds.
    Install(TypedSchema);
    struct Case {
        std::string_view key;
        Json written;
        Json stored;
    };
    // The exponent counts only if the whole text, apart from outer spaces, is one number. "1E+16
    // coins" falls back to the first number in it, 1, and "w=1E-05" likewise gives 1.0, while
    // plain "1E-05" is 0.00001 and rounds to 0.0 at two places. Integers are cut towards zero, so
    // "-1.9e0" gives -1. Exponents beyond a double still land on the limit or on zero: "1E+400"
    // gives 2147483647 and "1E-400" gives 0.
    const Case cases[] = {
        {"hero.hp", "1E+16", 2147483647}, {"hero.hp", "-1E+16", -2147483648}, {"hero.hp", Json(1e16), 2147483647},
        {"hero.hp", " 2.5E+3 ", 2500},    {"hero.hp", "-1.9e0", -1},          {"hero.hp", "1E-05", 0},
        {"hero.hp", "1E+400", 2147483647}, {"hero.hp", "1E-400", 0},
        {"gold", "1E+16", 100},           // then limited to the field's bounds
        {"hero.hp", "12abc", 12}, {"hero.hp", "1.9", 1}, {"hero.hp", "1E+16 coins", 1}, {"hero.hp", "E5", 5},
        {"ratio", "1E-05", 0.0}, {"ratio", "2.5e-1", 0.25}, {"ratio", "-1.5E+1", -15.0}, {"ratio", "1E+400", 9999999.0},
        {"wide", "1E+16", 9999999.0}, {"ratio", "w=1E-05", 1.0},
    };
    for (const Case& c : cases) {
        const std::string key(c.key);
        const auto returned = Db::Set(key, c.written);
        ASSERT_TRUE(returned.has_value()) << key;
        EXPECT_TRUE(Render::Database::SameValue(*returned, c.stored))
            << key << " <- " << c.written.dump() << ": " << returned->dump() << " expected " << c.stored.dump();
        EXPECT_TRUE(Render::Database::SameValue(*Db::Get(key), c.stored)) << key;
    }
}

TEST_F(DbTypedWrites, WritesThatStoreNothingChangeNothing)
{
    Install(TypedSchema);
    // This must be a copy: a reference to the live data would be compared with itself at the end
    // and could never differ.
    const Json before = *LocalDb::Get("db");

    // No schema type (blank), no property at all, no row: nothing, not even the default.
    EXPECT_FALSE(Db::Set("base.untyped", 5).has_value());
    EXPECT_FALSE(Db::Set("base.unknownField", 5).has_value());
    EXPECT_FALSE(Db::Set("db.base.gold.2", 5).has_value());
    EXPECT_FALSE(Db::Set("items.x", 5).has_value());
    // A schema whose maximum lies below its minimum fails the write, storing nothing.
    EXPECT_THROW((void)Db::Set("base.crossed", 7), DbSchemaError);
    // These bounds are the texts "10" and "5". Compared as text "10" sorts first and nothing would
    // look wrong; only as numbers do they cross and make the write throw.
    EXPECT_THROW((void)Db::Set("base.crossedReal", 7), DbSchemaError);

    EXPECT_EQ(*LocalDb::Get("db"), before);
    // A write that stored nothing must not start the refresh timer either.
    EXPECT_FALSE(Db::IsGlobalSavePending());
}

TEST_F(DbReads, CountsDefaultsAndMissingFields)
{
    Install(TypedSchema);
    EXPECT_EQ(Db::Get("db.items./count"), Json(3));
    EXPECT_EQ(Db::Get("db.nothing./count"), Json(0));
    EXPECT_EQ(Db::Get("db.base.ratio"), std::nullopt); // a property without default
    Render::Database::DataAccessObject* base = Db::GetDao("db", "base");
    // The field is erased straight from the live rows, so the next read by key meets a row without
    // gold and falls back to the schema.
    base->Get()[0].erase("gold");
    EXPECT_EQ(Db::Get("gold"), Json(7)); // the schema default of a field the row lacks

    Render::Database::Sys::Env env;
    env.Set(Json::parse(R"([{"id":1}])"));
    EXPECT_FALSE(Db::Get("sys.env.music").has_value()); // sys rows have no defaults

    // The capture has to exist before the call whose log line it is asked about. An unknown
    // function after the slash logs that line and returns no value.
    Platform::ConsoleCapture capture;
    EXPECT_FALSE(Db::Get("db.items./sum").has_value());
    EXPECT_TRUE(capture.Contains("funcName not found!"));
}

TEST_F(DbSysWrites, AFieldTheRowLacksIsWrittenIntoThatRow)
{
    Render::Database::Sys::Save saves;
    // Save rows are found by their "key" and CG rows by their "id", and both are texts here. The
    // number at the end of the path must match such text, or the writes below would add a second
    // row in place of filling this one.
    saves.Set(Json::parse(R"([{"key":"3","snapshot":"old"}])"));
    Render::Database::Sys::Cg cgs;
    cgs.Set(Json::parse(R"([{"id":"1","uuid":"u1","unlock":false}])"));

    EXPECT_EQ(Db::Set("sys.save.note.3", "hello"), Json("hello"));
    EXPECT_EQ(Db::Set("sys.cg.unlock.1", true), Json(true));
    EXPECT_EQ(Db::Set("sys.cg.seen.1", 2), Json(2));
    ASSERT_EQ(saves.Get().size(), 1u);
    ASSERT_EQ(cgs.Get().size(), 1u);
    EXPECT_EQ(saves.Get()[0]["note"], "hello");
    // The write through the key also stamps the save row; only the presence of the stamp is
    // checked, as its value depends on the clock.
    EXPECT_TRUE(saves.Get()[0].contains("updated_at"));
    EXPECT_EQ(cgs.Get()[0]["unlock"], true);
    EXPECT_EQ(Db::Get("sys.cg.seen.1"), Json(2));
}

TEST_F(DbSysWrites, AMissingRowIsCreatedUnderItsKeyOnce)
{
    EXPECT_EQ(Db::Set("sys.env.music.1", 0.5), Json(0.5));
    // The first write creates the row with the table's own defaults, such as an autoplayDelay of
    // 1000. This second one has to find it again by its new id, or the table would grow with each
    // change of a setting.
    EXPECT_EQ(Db::Set("sys.env.music.1", 0.25), Json(0.25));
    Render::Database::Sys::Env env;
    ASSERT_EQ(env.Get().size(), 1u);
    EXPECT_EQ(env.Get()[0]["id"], 1);
    EXPECT_EQ(env.Get()[0]["autoplayDelay"], 1000);
    EXPECT_EQ(Db::Get("sys.env.music.1"), Json(0.25));

    EXPECT_EQ(Db::Set("sys.save.note.4", "x"), Json("x"));
    EXPECT_EQ(Db::Set("sys.save.note.4", "y"), Json("y"));
    EXPECT_EQ(Db::GetDao("sys", "save")->Get().size(), 1u);
    EXPECT_EQ(Db::GetSaveByKey("4")->at("note"), "y");

    // The backlog has no rule to create rows: the write is reported as not stored.
    Platform::ConsoleCapture capture;
    // Without a creation rule the result is empty and the table stays empty, so a caller can tell
    // a lost write from a stored one by the returned optional alone.
    EXPECT_FALSE(Db::Set("sys.game_log.content.9", "x").has_value());
    EXPECT_TRUE(Db::GetDao("sys", "game_log")->Get().empty());
}

TEST_F(DbSysWrites, CgRowsComeOnlyFromTheDescription)
{
    // Two entries are described, so numbers 1 and 2 have rows and 9 has none. CG rows are not
    // created on demand as settings rows are, because a row for 9 would raise the count to 3.
    Db::InstallCg(Game("{}", R"([{"uuid": "a"}, {"uuid": "b"}])"));
    Platform::ConsoleCapture capture;
    EXPECT_FALSE(Db::Set("sys.cg.unlock.9", true).has_value()) << "no CG backs number 9: nothing is stored";
    EXPECT_EQ(Db::Get("sys.cg./count"), Json(2)) << "the gallery shows no third entry";
    EXPECT_FALSE(Db::Get("sys.cg.unlock.9").has_value());
    EXPECT_TRUE(capture.Contains("sys.cg.unlock.9"));
    EXPECT_EQ(Db::Set("sys.cg.unlock.2", true), Json(true)) << "the entries of the description take writes";
    EXPECT_TRUE(Render::Database::Sys::Cg().IsUnlock(2));
}

TEST_F(DbSysWrites, LanguageLivesInTheSettingsRow)
{
    EXPECT_FALSE(Db::GetLanguage().has_value());
    Db::SetLanguage("en", "");
    EXPECT_EQ(Db::GetLanguage(), "en");
    Db::SetLanguage("ja", "ja");
    EXPECT_EQ(Db::GetLanguage(), "ja");
    EXPECT_EQ(Db::Get("sys.env.selectLanguage.1"), Json("ja"));
    EXPECT_EQ(Db::GetDao("sys", "env")->Get().size(), 1u);
    Db::GetDao("sys", "env")->Get()[0].erase("language");
    // Two states stay apart: with no settings row GetLanguage returns no value, but with a row
    // that lacks the language field it returns an empty text.
    EXPECT_EQ(Db::GetLanguage(), "");
    // SetLanguage also changes the static I18n locale, which outlives this test; left at "ja" it
    // would affect translated reads in tests that run later in the same process.
    Render::Models::I18n::SetLocale("");
}

TEST_F(DbReads, TextsAreTranslatedByTheRowsOwnListUnderTheFieldName)
{
    // The translations sit in the row's own list "t", matched by field name and language. Only
    // name has an English entry, so title keeps its original text even when a translation is asked
    // for.
    Install(R"({"hero": {"items": {"properties": {"name": {"type": "string"}}},
                "default": [{"id": 1, "name": "勇者", "title": "王", "hp": 3,
                             "t": [{"key": "name", "value": "Hero", "lang": "en"}]}]}})");
    EXPECT_EQ(Db::Get("hero.name", true), Json("勇者")); // no language yet
    Db::SetLanguage("en", "en");
    EXPECT_EQ(Render::Models::I18n::locale, "en");
    EXPECT_EQ(Db::Get("hero.name", true), Json("Hero"));
    EXPECT_EQ(Db::Get("hero.name", false), Json("勇者"));
    EXPECT_EQ(Db::Get("hero.title", true), Json("王")); // no entry for the field
    EXPECT_EQ(Db::Get("hero.hp", true), Json(3));       // only texts are translated
    Render::Models::I18n::SetLocale("");
}

TEST_F(DbGlobalSave, ABurstOfWritesRefreshesTheGlobalRowOnce300MsAfterTheLast)
{
    Install(TypedSchema);
    // Each write restarts the 300 ms wait. The last one happens at 900 ms and the loop ends at
    // 1000 ms, so 100 ms have already passed when it leaves.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Db::Set("db.base.gold.1", i).has_value());
        Advance(100);
        EXPECT_FALSE(Db::GetSaveByKey("global").has_value()) << "after write " << i;
    }
    // 100 + 199 = 299 ms after the last write nothing may be saved yet; the single further
    // millisecond completes the 300.
    Advance(199);
    EXPECT_FALSE(Db::GetSaveByKey("global").has_value());
    Advance(1);
    const auto global = Db::GetSaveByKey("global");
    ASSERT_TRUE(global.has_value());
    EXPECT_EQ(global->at("app").at("db").at("base")[0]["gold"], 9);
    // Ten writes lead to one handover to the main thread, and the later idle second adds none, so
    // the timer does not repeat.
    EXPECT_EQ(HandedOver(), 1);
    Advance(1000);
    EXPECT_EQ(HandedOver(), 1);
    // Writes to the player's own tables do not refresh it.
    (void)Db::Set("sys.env.music.1", 0.5);
    Advance(1000);
    EXPECT_EQ(HandedOver(), 1);
}

TEST_F(DbGlobalSave, ACgReplayNeverBecomesTheSavedProgress)
{
    Install(TypedSchema);
    (void)Db::Set("gold", 50);
    // Only 100 of the 300 ms have passed, so the save of 50 is still pending when the replay data
    // is loaded.
    Advance(100);
    // The replay loads its state: the pending refresh runs first, with the player's own tables.
    Db::LoadByApp(Json::parse(R"({"db":{"base":[{"id":1,"gold":3}]},"game_log":[]})"), "cg");
    // Running the refresh after the load would have saved the replay's 3, and dropping it would
    // have lost the player's 50.
    EXPECT_EQ(Db::GetSaveByKey("global")->at("app").at("db").at("base")[0]["gold"], 50);
    EXPECT_EQ(Db::Get("gold"), Json(3));

    Db::SetCgPlaying(true);
    (void)Db::Set("gold", 4);     // the flag from the director
    (void)Db::Set("gold", 5, true); // or the caller's own
    // Long enough for a timer to fire, had one of the two writes started it.
    Advance(1000);
    EXPECT_EQ(Db::GetSaveByKey("global")->at("app").at("db").at("base")[0]["gold"], 50);

    // A timer already running when the replay starts skips its refresh.
    Db::SetCgPlaying(false);
    (void)Db::Set("gold", 6);
    // The write above came while the flag was off and did start a timer, so the flag has to be
    // checked again when the timer fires, not just at the write.
    Db::SetCgPlaying(true);
    Advance(300);
    EXPECT_EQ(Db::GetSaveByKey("global")->at("app").at("db").at("base")[0]["gold"], 50);
    // A skipped refresh still clears the pending mark; it is not kept for the end of the replay.
    EXPECT_FALSE(Db::IsGlobalSavePending());
}

TEST_F(DbGlobalSave, WithoutAnInvokerTheRefreshGoesToTheQueueOfALivingEngineOnly)
{
    Db::SetMainThreadInvoker(nullptr);
    Install(TypedSchema);
    // Returns a null Json while the save row "global" does not exist, which lets the checks tell
    // "never saved" from a saved number.
    auto globalGold = [] {
        const auto global = Db::GetSaveByKey("global");
        return global ? global->at("app").at("db").at("base")[0]["gold"] : Json();
    };

    // The engine is gone when the timer fires: the refresh is dropped, never posted to its queue.
    {
        // The engine is destroyed at the closing brace, before the clock moves, so the timer fires
        // with no queue to post to.
        Platform::Engine gone;
        (void)Db::Set("gold", 1);
    }
    Advance(300);
    EXPECT_TRUE(globalGold().is_null());

    // Pending when its engine goes: the next engine's write starts it again on its own queue.
    {
        Platform::Engine gone;
        (void)Db::Set("gold", 2);
        // The wait is cut off at 100 ms, leaving the refresh pending across the death of the
        // engine. A leftover pending mark must not keep the next write from starting a timer for
        // the new engine.
        Advance(100);
    }
    Platform::Engine engine;
    (void)Db::Set("gold", 3);
    Advance(300);
    EXPECT_TRUE(globalGold().is_null()); // waits in the queue for the frame
    // The timer only posts the job; the save happens when the engine runs its queue in a frame,
    // and it then reads the current gold, 3.
    engine.RunFrame();
    EXPECT_EQ(globalGold(), Json(3));
}
