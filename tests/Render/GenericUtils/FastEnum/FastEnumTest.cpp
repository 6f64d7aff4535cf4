/*
 * Checks the conversion between enum values and their names: parsing under different letter-case
 * flags, listing names and values in declaration order, and the flag helpers themselves. The three
 * enums differ in kind, underlying type and value gaps, so each puts a different demand on the
 * lookup. The tests call only static functions and keep their results in locals, so they need no
 * order among themselves.
 */
#include "Render/GenericUtils/FastEnum/FastEnum.h"

#include <gtest/gtest.h>

using namespace Render::GenericUtils::FastEnum;

namespace {

// The jump to 5 separates position from value: QuickSave is third in the list but must not parse
// to 2.
enum class ESysCommand { Save, Load, QuickSave = 5 };
enum Plain { First = 1, SecondOne = 2 };
// Holds both ends of the uint8_t range, 0 and 255.
enum class Small : uint8_t { zero, max = 255 };

} // namespace

TEST(FastEnum, TryParseByCase)
{
    struct Case {
        const char* text;
        EParseCase parseCase;
        bool found;
        ESysCommand value;
    };
    // "sAvE" fails even with All, because it is neither the declared spelling nor the all-lower or
    // all-upper form of it.
    const Case cases[] = {
        {"Save", EParseCase::Matched, true, ESysCommand::Save},
        {"save", EParseCase::Matched, false, ESysCommand::Save},
        {"save", EParseCase::Matched | EParseCase::Lower, true, ESysCommand::Save},
        {"SAVE", EParseCase::All, true, ESysCommand::Save},
        {"SAVE", EParseCase::Lower, false, ESysCommand::Save},
        {"sAvE", EParseCase::All, false, ESysCommand::Save},
        {"quicksave", EParseCase::Lower, true, ESysCommand::QuickSave},
        {"QUICKSAVE", EParseCase::Upper, true, ESysCommand::QuickSave},
        {"Load", EParseCase::None, false, ESysCommand::Save},
        {"", EParseCase::All, false, ESysCommand::Save},
        {" Load", EParseCase::All, false, ESysCommand::Save},
    };
    for (const Case& c : cases) {
        // Starts at Load, which is 1, so a miss that left the output untouched would show up
        // against the expected Save, which is 0.
        ESysCommand value = ESysCommand::Load;
        EXPECT_EQ(FastEnum<ESysCommand>::TryParse(c.text, value, c.parseCase), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;  // a miss yields 0
    }
}

TEST(FastEnum, ParseNamesAndValues)
{
    EXPECT_EQ(FastEnum<ESysCommand>::Parse("Load", EParseCase::Matched), ESysCommand::Load);
    try {
        (void)FastEnum<ESysCommand>::Parse("Jump", EParseCase::All);
        // Reached only when Parse returns instead of throwing.
        FAIL() << "no error";
    } catch (const InvalidCastError& error) {
        EXPECT_STREQ(error.what(), "Parse Jump to ESysCommand failed");
    }
    EXPECT_EQ(FastEnum<ESysCommand>::GetNames(), (std::vector<std::string>{"Save", "Load", "QuickSave"}));
    EXPECT_EQ(FastEnum<ESysCommand>::GetValues(),
              (std::vector<ESysCommand>{ESysCommand::Save, ESysCommand::Load, ESysCommand::QuickSave}));
    EXPECT_EQ(FastEnum<Plain>::GetNames(), (std::vector<std::string>{"First", "SecondOne"}));
    EXPECT_EQ(FastEnum<Plain>::Parse("SECONDONE", EParseCase::Upper), SecondOne);
    EXPECT_EQ(FastEnum<Small>::GetNames(), (std::vector<std::string>{"zero", "max"}));
    EXPECT_EQ(FastEnum<Small>::Parse("MAX", EParseCase::Upper), Small::max);
}

TEST(FastEnum, ParseCaseFlags)
{
    EXPECT_TRUE(ParseCaseExtension::Include(EParseCase::All, EParseCase::Lower | EParseCase::Upper));
    EXPECT_FALSE(ParseCaseExtension::Include(EParseCase::Lower, EParseCase::Lower | EParseCase::Upper));
    EXPECT_TRUE(ParseCaseExtension::Exclude(EParseCase::Matched, EParseCase::Lower | EParseCase::Upper));
    // One shared flag, Upper, is enough to make Exclude false, whereas Include needs all the asked
    // flags present.
    EXPECT_FALSE(ParseCaseExtension::Exclude(EParseCase::Matched | EParseCase::Upper, EParseCase::Lower | EParseCase::Upper));
    EXPECT_TRUE(ParseCaseExtension::Include(EParseCase::None, EParseCase::None));
}
