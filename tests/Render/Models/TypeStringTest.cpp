/*
 * Tests the template language through TypeString::Stringlize. The first character selects the
 * mode: "$" fills in references, "=" fills them in and then computes a formula, and "#" keeps the
 * rest as written. References are looked up in the caller's parameters and in the fixture's
 * database. Formulas share one engine, whose random source can be seeded to repeat a sequence. A
 * failed formula is logged and gives back its own text, whereas an object named by a plain path
 * raises an exception.
 */
#include "TypeStringFixture.h"

#include "Platform/Core/Console.h"
#include "Platform/Regex/Regex.h"

#include <random>
#include <set>
#include <stdexcept>

using TypeStringTesting::Db;
using TypeStringTesting::Json;
using TypeStringTesting::JsonMap;
using TypeStringTesting::ExpectAll;
using TypeStringTesting::TypeString;

namespace {

using TypeStringModes = TypeStringTesting::TemplateTest;
using TypeStringFormulas = TypeStringTesting::TemplateTest;

} // namespace

TEST_F(TypeStringModes, FirstCharacterSelectsTheMode)
{
    const JsonMap parameters = Parameters();
    // Only one mode character is removed, so "$" alone leaves nothing and the second "$" of "#$x"
    // stays in the text. Text without a mode character keeps its ${a} unread.
    ExpectAll(
        {
            {"", ""},
            {"$", ""},
            {"#$x", "$x"},
            {"#${a}", "${a}"},
            {"#=1+1", "=1+1"},
            {"plain ${a}", "plain ${a}"},
            {"1+1", "1+1"},
            {"$a is ${a}", "a is 5"},
            // The mode character is not part of the text: "${a}" leaves "{a}", which holds no reference.
            {"${a}", "{a}"},
            {"$${a}", "5"},
        },
        &parameters);
    EXPECT_EQ(TypeString::Stringlize(Render::Structs::Game::Text()), "");
    EXPECT_EQ(TypeString::Stringlize(Render::Structs::Game::Text("$${a}"), &parameters), "5");
    // Without parameters a name reads as nothing; the database still answers.
    EXPECT_EQ(TypeString::Stringlize("$[${a}] ${gold}", nullptr), "[] 150");
}

TEST_F(TypeStringModes, ReferencesReadParametersPathsAndTheDatabase)
{
    const JsonMap parameters = Parameters();
    // A well-formed reference that finds nothing becomes empty, but text that is no reference
    // stays as written: a name cannot start with a digit or contain a space. In "$$${a}}" the
    // first "$" is the mode, the second is plain text, ${a} gives 5 and the last brace is left
    // over, hence "$5}". A table column without a row id, as in ${hero.hp}, reads row 1.
    ExpectAll(
        {
            {"$${o.x.y}", "1"},
            {"$${o.x}", "{\n  \"y\": 1\n}"},
            {"$${o.nothing}", ""},
            {"$${list}", "p,q,r,3"},
            {"$${list[1]}", "q,r"},
            {"$${list[2]}", "3"},
            {"$${list[9]}", ""},
            {"$${list[}", ""},
            {"$${missing[0]}", ""},
            {"$${missing}", ""},
            {"$${nul}", ""},
            {"$${flag}", "True"},
            {"$${big}", "1E+15"},
            {"$${word}", "Tom & Jerry"},
            // A database value shadows a parameter of the same plain name.
            {"$${score}", "7"},
            {"$${gold} and ${hero.hp}", "150 and 10"},
            {"$${db.hero.hp.2}/${db.hero.hp.3}", "20/30"},
            {"$${ratio}", "0.5"},
            {"$${db.hero.hp.9}", ""},
            {"$${sys.env.nothing}", ""},
            {"$$${a}}", "$5}"},
            {"$${a", "${a"},
            {"$${1a}", "${1a}"},
            {"$${a b}", "${a b}"},
            {"$x${a}y${a}z", "x5y5z"},
        },
        &parameters);
}

TEST_F(TypeStringModes, ArraysForTemplateFunctionsCarryTheirItemsEscaped)
{
    const JsonMap parameters = Parameters();
    // The last argument asks for the array form. The comma inside "q,r" is replaced by a marker,
    // so splitting at commas gives back three items; the ordinary form "p,q,r,3" would look like
    // four.
    EXPECT_EQ(TypeString::Stringlize("$${list}", &parameters, false, true), "isArray:p,q|CommaEscape|r,3");
    EXPECT_EQ(TypeString::Stringlize("$[${list}]", &parameters, false, false), "[p,q,r,3]");
    // Only whole arrays take the form; an item reached by index is its own text.
    EXPECT_EQ(TypeString::Stringlize("$${list[1]}", &parameters, false, true), "q,r");
}

TEST_F(TypeStringModes, ObjectNamedByAPlainPathIsRaisedToTheCaller)
{
    const JsonMap parameters = Parameters();
    // The exception leaves Stringlize in the formula mode too, unlike the errors of a formula
    // itself, which are logged.
    EXPECT_THROW((void)TypeString::Stringlize("$${obj}", &parameters), std::invalid_argument);
    EXPECT_THROW((void)TypeString::Stringlize("=${obj}", &parameters), std::invalid_argument);
    // Reached through a dotted path, an object is written as JSON.
    EXPECT_EQ(TypeString::Stringlize("$${obj.k}", &parameters), "1");
}

TEST_F(TypeStringModes, DatabaseTextsAreTranslatedOnlyWhenAsked)
{
    Db::SetLanguage("es", "es");
    EXPECT_EQ(TypeString::Stringlize("$${name}", nullptr, true), "Alicia");
    EXPECT_EQ(TypeString::Stringlize("$${name}", nullptr, false), "Alice");
    // The lengths tell the two texts apart: "Alicia" has 6 letters and "Alice" has 5, so 6 shows
    // that the translation was filled in before the formula ran.
    EXPECT_EQ(TypeString::Stringlize("=LEN(\"${name}\")", nullptr, true), "6");
}

TEST_F(TypeStringModes, ReferenceScannerAgreesWithTheReferenceExpression)
{
    // Random texts over the characters that matter to the scanner. Every reference to a plain name
    // is given a parameter; references with "." or "[" find nothing (no such tables or members).
    const Platform::Regex reference((std::string(TypeString::replacePattern)));
    ASSERT_TRUE(reference.IsValid());
    // Paths with "/" make the database log that they name no function.
    Platform::ConsoleCapture quiet;
    // The fixed seed makes every run test the same 3000 texts, so a failure can be repeated. The
    // generator's sequence is set by the C++ standard, whereas the results of the standard
    // distributions may differ between libraries; the remainder below avoids them.
    std::mt19937 random(12345);
    // The closing brace is listed twice, so it is drawn twice as often as the others and more
    // references get completed.
    const std::string alphabet = "${}}ab1_./[] x";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Lengths run from 0 to 13, so the empty text is covered as well.
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        JsonMap parameters;
        // "<" and ">" are not in the alphabet, so a filled-in value cannot be mistaken for text
        // that was already there. A name that occurs twice is just set to the same value again.
        for (const auto& match : reference.Matches(text))
            parameters[match[1]] = "<" + match[1] + ">";
        // The expression serves as a second, independent way to the result. "${ab}" becomes
        // "<ab>", but "${a.b}" becomes nothing although a parameter was stored under that whole
        // text, because dots and brackets are steps of a path and not part of a name.
        const std::string expected = reference.Replace(text, [](const Platform::RegexMatch& match) {
            const std::string& path = match[1];
            return path.find_first_of(".[") == std::string::npos ? "<" + path + ">" : std::string();
        });
        // The "$" put in front only selects the mode and is dropped, so the expected text is built
        // without it.
        EXPECT_EQ(TypeString::Stringlize("$" + text, &parameters), expected) << text;
    }
}

TEST_F(TypeStringFormulas, FormulasEvaluateAfterSubstitution)
{
    const JsonMap parameters = Parameters();
    // References are filled in as text before the formula is read: "=-${neg}" turns into --5 and
    // gives 5, and the "&" of ${word} lands inside quotes, where it joins nothing. Results carry
    // up to 15 significant digits, as 1/3 shows, and very large or small ones are written with an
    // exponent.
    ExpectAll(
        {
            {"=${a}*2", "10"},
            {"=${gold}+1", "151"},
            {"=1/3", "0.333333333333333"},
            {"=2>1", "True"},
            {"=10^15", "1E+15"},
            {"=0.00001", "1E-05"},
            // Signs in front of an atom: a negative value substituted after a minus.
            {"=-${neg}", "5"},
            {"=10*--2", "20"},
            // "&" joins outside text literals only.
            {"=\"a\"&\"b\"", "ab"},
            {"=\"a\"&\"b\"&\"c\"", "abc"},
            {"=\"Tom & Jerry\"", "Tom & Jerry"},
            {"=\"${word}\"", "Tom & Jerry"},
            {"=\"x\"&${a}&\"y\"", "x5y"},
            {"=UPPER(\"${name}\")", "ALICE"},
        },
        &parameters);
}

TEST_F(TypeStringFormulas, TemplateFunctionsOfTheEngine)
{
    // MOD takes the sign of its first argument. ROUNDUP goes towards positive infinity and
    // ROUNDDOWN towards negative infinity, so -1.25 gives -1.2 and -1.21 gives -1.3. Rounding the
    // decimal form matters: as a double, 0.07 * 100 is slightly above 7, and rounding that up
    // would give 0.08. RANDBETWEEN(3,2) still gives 3, while a wider reversed range such as (3,1)
    // is an error.
    ExpectAll(
        {
            {"=MOD(-7,3)", "-1"},
            {"=MOD(7,-3)", "1"},
            {"=MOD(7.5,2)", "1.5"},
            {"=MOD(7,0)", "NaN"},
            {"=ROUNDUP(1.21,1)", "1.3"},
            {"=ROUNDUP(-1.25,1)", "-1.2"},
            {"=ROUNDDOWN(-1.21,1)", "-1.3"},
            {"=ROUNDDOWN(1.29,1)", "1.2"},
            // The decimal form is rounded, not the binary double just above or below it.
            {"=ROUNDUP(0.07,2)", "0.07"},
            {"=ROUNDDOWN(0.29,2)", "0.29"},
            {"=ROUNDUP(2,0)", "2"},
            // Negative digit counts round to tens and hundreds.
            {"=ROUNDUP(1234,-2)", "1300"},
            {"=ROUNDDOWN(-1234,-2)", "-1300"},
            {"=ROUNDDOWN(1234,-5)", "0"},
            {"=RANDBETWEEN(2,2)", "2"},
            {"=RANDBETWEEN(3,2)", "3"},
            {"=RANDBETWEEN(-2.9,-2.1)", "-2"},
        },
        nullptr);

    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(TypeString::Stringlize("=RANDBETWEEN(1,3)"));
    EXPECT_EQ(drawn, (std::set<std::string> {"1", "2", "3"}));
    // Large bounds stay whole numbers in plain digits.
    const std::string large = TypeString::Stringlize("=RANDBETWEEN(2000000000,2147483647)");
    // A sign, a decimal point or an exponent would each fail this check, so the conversion below
    // reads the whole text and not just its leading digits.
    EXPECT_EQ(large.find_first_not_of("0123456789"), std::string::npos) << large;
    EXPECT_GE(std::stoll(large), 2000000000LL);
}

TEST_F(TypeStringFormulas, OneSeededSourceServesEveryRandomDraw)
{
    // RAND stands between two RANDBETWEEN calls so that a separate source for either function
    // would show: its values would not repeat after SeedRandom.
    auto draws = [] {
        std::vector<std::string> values;
        for (const char* formula : {"=RANDBETWEEN(1,1000000000)", "=RAND()", "=RANDBETWEEN(1,1000000000)"})
            values.push_back(TypeString::Stringlize(formula));
        return values;
    };
    TypeString::Engine().SeedRandom(7);
    const auto first = draws();
    TypeString::Engine().SeedRandom(7);
    EXPECT_EQ(draws(), first);
    // Both values come from the same formula without a new seed in between, so equal ones would
    // mean that the source did not advance.
    EXPECT_NE(first[0], first[2]);
}

TEST_F(TypeStringFormulas, FailuresAreLoggedAndGiveTheFormulaText)
{
    const JsonMap parameters = Parameters();
    struct Failure {
        std::string_view text;
        std::string_view expected;
        std::string_view logged;
    };
    // The text given back is the formula without its "=" and before references are filled in:
    // "=${a}+" gives "${a}+" and not "5+".
    const Failure failures[] = {
        {"=1+", "1+", "Expression expected."},
        {"=", "", "Expression expected."},
        {"=RANDBETWEEN(3,1)", "RANDBETWEEN(3,1)", "RANDBETWEEN"},
        {"=${a}+", "${a}+", "Expression expected."},
        {"=MOD(1)", "MOD(1)", "Too few parameters."},
        {"=ROUNDUP(1,2,3)", "ROUNDUP(1,2,3)", "Too many parameters."},
        {"=NOSUCH(1)", "NOSUCH(1)", "Unexpected identifier"},
    };
    for (const Failure& failure : failures) {
        // A new capture for each formula keeps the line count and the first line from including
        // earlier failures.
        Platform::ConsoleCapture capture;
        EXPECT_EQ(TypeString::Stringlize(failure.text, &parameters), failure.expected) << failure.text;
        // This has to be an ASSERT, since the checks below read the first line and must not run on
        // an empty list.
        ASSERT_EQ(capture.Lines().size(), 1u) << failure.text;
        EXPECT_EQ(capture.Lines()[0].level, Platform::LogLevel::Error) << failure.text;
        EXPECT_NE(capture.Lines()[0].text.find(failure.logged), std::string::npos)
            << failure.text << ": " << capture.Lines()[0].text;
    }
}
