/*
 * Tests the functions a template calls with a leading "/", and the database job that evaluates a
 * source and stores the result. Stringlize evaluates the arguments, calls the function by name and
 * gives its result in place of the whole template. The functions read shared state that a test
 * must fill first: the languages in Game::staticData, the rows of the sys tables and the seed of
 * the engine's random source. The fixture restores the locale and the static game data after each
 * test.
 */
#include "TypeStringFixture.h"

#include "Render/Database/Sys/Cg.h"
#include "Render/Models/TypeStringFunc.h"
#include "Render/Structs/RecordJson.h"

#include <set>
#include <stdexcept>

using TypeStringTesting::Db;
using TypeStringTesting::Json;
using TypeStringTesting::JsonMap;
using TypeStringTesting::ExpectAll;
using TypeStringTesting::TypeString;

namespace {

using TypeStringCalls = TypeStringTesting::TemplateTest;
using DbRunJob = TypeStringTesting::TemplateTest;

void SetLanguages()
{
    auto& app = Render::Models::Game::staticData.app;
    app.default_lang = "en";
    // Positions count from 1, with the default language first and the others from the end of this
    // list backwards: en, de, fr, zh. Blank codes get no position, and "en" is not counted a
    // second time.
    app.meta.languages = std::vector<std::string> {"zh", "", "en", "fr", " ", "de"};
    auto entry = [](const char* code, Render::Structs::Game::Text shortName) {
        Render::Structs::Game::AppMetaLangConfig config;
        config.code = code;
        config.shortName = std::move(shortName);
        return config;
    };
    // Of the two entries for "fr" the later one supplies the name "Français". "de" has an entry
    // without a short name and "zh" has no entry, so both are shown by their code.
    app.meta.langConfigList = std::vector {entry("fr", "FR"), entry("fr", "Français"), entry("de", std::nullopt)};
}

} // namespace

TEST_F(TypeStringCalls, CallSyntaxAndArguments)
{
    SetLanguages();
    JsonMap parameters = Parameters();
    // With a single item the random pick has one possible result, and the comma inside it shows
    // whether the item survives as one piece.
    parameters["one"] = Json::array({"a,b"});
    parameters["x"] = "value of x";
    ExpectAll(
        {
            {"/noSuchName(1)", ""},
            {"/LanguageGetCode(1)", ""}, // names are matched with their letter case
            {"/nothing", "/nothing"},
            {"/languageGetCode", "/languageGetCode"},
            {"/1abc(1)", "/1abc(1)"},
            {"/languageGetCode(1) and the rest", "en"},
            {"/languageGetCode( 2 )", "de"},
            {"/languageGetCode(${a})", ""},
            // A quoted ${x} selects the "$" mode on its own text, which leaves {x}; a bare ${x} is x.
            {"/getRandomStringFromArray(\"${x}\")", "{x}"},
            {"/getRandomStringFromArray(${x})", "value of x"},
            {"/getRandomStringFromArray(\"$${x}\")", "value of x"},
            // A bare word arrives with its quotes.
            {"/getRandomStringFromArray(word)", "\"word\""},
            {"/getRandomStringFromArray(+12)", "+12"},
            // An array reaches the function in the array form; its escaped commas come back.
            {"/getRandomStringFromArray(${one})", "a,b"},
            {"/getRandomStringFromArray()", "\"\""},
        },
        &parameters);

    // An even draw misses one of the three items in 100 tries with a chance of about 3 *
    // (2/3)^100, so in practice the set is complete. "q,r" must appear whole, and the number 3 as
    // text.
    std::set<std::string> drawn;
    for (int i = 0; i < 100; ++i)
        drawn.insert(TypeString::Stringlize("/getRandomStringFromArray(${list})", &parameters));
    EXPECT_EQ(drawn, (std::set<std::string> {"p", "q,r", "3"}));
    // The same seed must repeat the same pick, which shows that the function draws from the
    // engine's random source.
    TypeString::Engine().SeedRandom(3);
    const std::string first = TypeString::Stringlize("/getRandomStringFromArray(${list})", &parameters);
    TypeString::Engine().SeedRandom(3);
    EXPECT_EQ(TypeString::Stringlize("/getRandomStringFromArray(${list})", &parameters), first);
}

TEST_F(TypeStringCalls, ArgumentErrorsAreRaisedFunctionErrorsKeepTheText)
{
    const JsonMap parameters = Parameters();
    // Both calls fail while an argument is being evaluated, one on a lone quote and one on an
    // object named by a plain path. Callers of Stringlize therefore have to expect this exception.
    EXPECT_THROW((void)TypeString::Stringlize("/languageGetCode(\")", &parameters), std::invalid_argument);
    EXPECT_THROW((void)TypeString::Stringlize("/getRandomStringFromArray(${obj})", &parameters), std::invalid_argument);
    ExpectAll({
        {"/gameLogText(2)", "/gameLogText(2)"},
        {"/cgImgVisible(1, 2)", "/cgImgVisible(1, 2)"},
        {"/getDbValueByPagination(\"db.hero.hp\", 1, 2)", "/getDbValueByPagination(\"db.hero.hp\", 1, 2)"},
    });
    // Invoke does not keep the text itself: with too few arguments it throws out_of_range, and it
    // is Stringlize that answers the same call with the unchanged template, as in the table above.
    // An unknown name is no error and gives an empty text.
    EXPECT_EQ(Render::Models::TypeStringFunc::Invoke("noSuchName", {}), "");
    EXPECT_THROW((void)Render::Models::TypeStringFunc::Invoke("gameLogText", {"1"}), std::out_of_range);
}

TEST_F(TypeStringCalls, Languages)
{
    SetLanguages();
    // Four languages are usable, so 0, negative numbers and 5 give an empty code. The quoted "2"
    // still works as a position, while 1.5 names none.
    ExpectAll({
        {"/languageGetCode(1)", "en"},
        {"/languageGetCode(2)", "de"},
        {"/languageGetCode(3)", "fr"},
        {"/languageGetCode(4)", "zh"},
        {"/languageGetCode(5)", ""},
        {"/languageGetCode(0)", ""},
        {"/languageGetCode(-1)", ""},
        {"/languageGetDisplayName(3)", "Français"},
        {"/languageGetDisplayName(2)", "de"},
        {"/languageGetDisplayName(4)", "zh"},
        {"/languageGetDisplayName(9)", ""},
        {"/languageButtonVisible(4)", "True"},
        {"/languageButtonVisible(5)", "False"},
        {"/languageButtonVisible(\"2\")", "True"},
        {"/languageButtonVisible(1.5)", "False"},
    });
}

TEST_F(TypeStringCalls, CgGalleryPages)
{
    auto* cg = Db::GetDao("sys", "cg");
    // The arguments are page, page size and position on the page. (2, 2, 1) means row (2 - 1) * 2
    // + 1 = 3, whose missing unlock counts as locked. (2, 2, 2) means row 4, which does not exist,
    // so neither the image nor the lock text is visible.
    cg->Set(Json::parse(R"([{"id": "1", "unlock": true}, {"id": "2", "unlock": false}, {"id": "3"}])"));
    ExpectAll({
        {"/cgImgVisible(1, 2, 1)", "True"},
        {"/cgLockTextVisible(1, 2, 1)", "False"},
        {"/cgImgVisible(1, 2, 2)", "False"},
        {"/cgLockTextVisible(1, 2, 2)", "True"},
        {"/cgImgVisible(2, 2, 1)", "False"},
        {"/cgLockTextVisible(2, 2, 1)", "True"},
        {"/cgImgVisible(2, 2, 2)", "False"},
        {"/cgLockTextVisible(2, 2, 2)", "False"},
        {"/cgImgVisible(2147483647, 2147483647, 2147483647)", "False"},
        {"/cgLockTextVisible(-2147483647, 2147483647, 1)", "True"},
    });
    // The settings value cg = 1 opens the whole gallery, but only as far as it has rows.
    ASSERT_TRUE(Db::Set("sys.env.cg.1", 1).has_value());
    // Row 2 is still locked in its own data but now counts as open. Row 4 stays hidden in both
    // calls because there is no such row.
    ExpectAll({
        {"/cgImgVisible(1, 2, 2)", "True"},
        {"/cgLockTextVisible(1, 2, 2)", "False"},
        {"/cgImgVisible(2, 2, 2)", "False"},
        {"/cgLockTextVisible(2, 2, 2)", "False"},
    });
}

TEST_F(TypeStringCalls, BacklogText)
{
    auto* backlog = Db::GetDao("sys", "game_log");
    backlog->InsertOne({{"title", "T1"}, {"content", "C1"}});
    // A null content or a missing title leaves out its line, so this row gives only "T2\n" and the
    // next one only "C3\n".
    backlog->InsertOne({{"title", "T2"}, {"content", nullptr}});
    backlog->InsertOne({{"content", "C3"}});
    // The count limits rows, not lines: two rows in ascending order give three lines here. In
    // descending order the limit applies from the newest row, so rows 3 and 2 are written. A count
    // above the number of rows gives them all.
    ExpectAll({
        // The bare word asc arrives quoted, so it orders descending.
        {"/gameLogText(2, asc)", "C3\nT2\n"},
        {"/gameLogText(2, \"asc\")", "T1\nC1\nT2\n"},
        {"/gameLogText(9, \"asc\")", "T1\nC1\nT2\nC3\n"},
        {"/gameLogText(0, \"asc\")", ""},
        {"/gameLogText(-1, desc)", ""},
    });
}

TEST_F(TypeStringCalls, DatabaseValuesByPage)
{
    // Page, page size and position lead to a row: (1, 2, 2) is row 2 with hp 20, (2, 2, 1) is row
    // 3 with hp 30, and (3, 2, 1) would be row 5, which gives an empty text.
    ExpectAll({
        {"/getDbValueByPagination(\"db.hero.hp\", 1, 2, 2)", "20"},
        {"/getDbValueByPagination(\"db.hero.hp\", 2, 2, 1)", "30"},
        {"/getDbValueByPagination(\"db.hero.hp\", 2, 2, 1, \"0.00\")", "30"},
        {"/getDbValueByPagination(\"db.hero.hp\", 3, 2, 1)", ""},
        // The quotes of a bare key are dropped with the key's other stray characters.
        {"/getDbValueByPagination(db.hero.hp, 1, 2, 1)", "10"},
    });
}

TEST_F(DbRunJob, EvaluatesTheSourceAndWritesIt)
{
    auto job = [](std::string_view json) { return Render::Structs::RecordFromJson<Render::Structs::Game::Job>(Json::parse(json)); };
    const JsonMap parameters = Parameters();

    // A blank target is treated like an absent one: there is no result, although the source could
    // be evaluated.
    EXPECT_EQ(Db::RunJob(job(R"({"type": "db", "to": " ", "from": {"from": "=1+1"}})"), &parameters), std::nullopt);
    EXPECT_EQ(Db::RunJob(job(R"({"type": "db", "from": {"from": "=1+1"}})"), &parameters), std::nullopt);

    // The job returns the evaluated text, while the integer column gives back a number: 150 + 5 is
    // returned as "155" and read as 155.
    EXPECT_EQ(Db::RunJob(job(R"({"type": "db", "to": "gold", "from": {"from": "=${gold}+${a}"}})"), &parameters), "155");
    EXPECT_EQ(Db::Get("gold"), Json(155));
    EXPECT_EQ(Db::RunJob(job(R"({"type": "db", "to": "db.hero.hp.2", "from": {"from": 42}})"), nullptr), "42");
    EXPECT_EQ(Db::Get("db.hero.hp.2"), Json(42));

    // A translation of "from.from" for the current language replaces the source.
    Db::SetLanguage("es", "es");
    const auto translated = job(R"({"type": "db", "to": "name", "from": {"from": "$${a}"},
        "t": [{"key": "from.from", "value": "$es ${a}", "lang": "es"}]})");
    // The translated value is itself a template and is evaluated with the same parameters: "$es
    // ${a}" gives "es 5". The untranslated source would have given "5".
    EXPECT_EQ(Db::RunJob(translated, &parameters), "es 5");
    EXPECT_EQ(Db::Get("name"), Json("es 5"));
}
