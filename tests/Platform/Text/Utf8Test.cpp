/*
 * Checks decoding of UTF-8 text to code points, encoding back, and Unicode case and letter
 * queries. Walk drives the decoder over a whole string and records both what came out and how many
 * bytes each step used. The first test compares those records with fixed tables, and the second
 * feeds walked code points to the encoder and expects the same bytes back. Negative code points
 * stand for bytes that form no character, and the later tests pass them on to see that they do no
 * harm.
 */
#include "Platform/Text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform::Text;

namespace {

struct Walked {
    std::vector<std::int32_t> codePoints;
    std::vector<std::size_t> lengths;
};

Walked Walk(std::string_view text)
{
    // NextCodePoint moves `offset` itself, so the loop ends only if each call consumes at least
    // one byte, ill-formed input included.
    Walked walked;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        walked.codePoints.push_back(NextCodePoint(text, offset));
        walked.lengths.push_back(offset - start);
    }
    return walked;
}

} // namespace

TEST(Utf8, WalksCharactersAndSkipsIllFormedBytesAsOneUnit)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::int32_t> codePoints; // -1 marks bytes that are no character
        std::vector<std::size_t> lengths;
    };
    // A prefix that could still have become a character counts as one unit: E2 82 before '!' gives
    // one -1 of length 2. C0 can start nothing, and A0 may not follow ED, so those bytes are
    // counted singly.
    const std::vector<Case> cases = {
        {"one to four bytes", "a\xC3\xA9\xE0\xB8\x81\xF0\x9F\x98\x80", {'a', 0xE9, 0x0E01, 0x1F600}, {1, 2, 3, 4}},
        {"a cut three-byte character, then a mark", "\xE2\x82!", {-1, '!'}, {2, 1}},
        {"a lone continuation byte", "\x80z", {-1, 'z'}, {1, 1}},
        {"an overlong slash", "\xC0\xAF", {-1, -1}, {1, 1}},
        {"an encoded surrogate", "\xED\xA0\x80", {-1, -1, -1}, {1, 1, 1}},
        {"a cut character at the end", "b\xF0\x9F\x98", {'b', -1}, {1, 3}},
    };
    for (const Case& c : cases) {
        const Walked walked = Walk(c.text);
        std::vector<std::int32_t> marked;
        // Only the sign of an ill-formed result is compared, so the decoder may return different
        // negative values.
        for (std::int32_t codePoint : walked.codePoints)
            marked.push_back(codePoint < 0 ? -1 : codePoint);
        EXPECT_EQ(marked, c.codePoints) << c.name;
        EXPECT_EQ(walked.lengths, c.lengths) << c.name;
    }
}

TEST(Utf8, AppendsWhatItWalksAndNothingForNonCharacters)
{
    const std::string text = "a\xC3\xA9\xE0\xB8\x81\xF0\x9F\x98\x80";
    std::string out;
    for (std::int32_t codePoint : Walk(text).codePoints)
        AppendCodePoint(out, codePoint);
    EXPECT_EQ(out, text);

    std::string none;
    // The two ends of the surrogate range, and the first value past U+10FFFF.
    for (std::int32_t codePoint : {-1, 0xD800, 0xDFFF, 0x110000})
        AppendCodePoint(none, codePoint);
    EXPECT_EQ(none, "");
}

TEST(Utf8, CaseMappingAndLettersFollowUnicode)
{
    EXPECT_EQ(ToUpperCase(0xE9), 0xC9);  // é -> É
    EXPECT_EQ(ToLowerCase(0x0130), 'i'); // İ: simple mapping, one character
    EXPECT_EQ(ToUpperCase(0xDF), 0xDF);  // ß has no one-character upper case
    EXPECT_EQ(ToUpperCase(-1), -1);

    EXPECT_TRUE(IsLetterOrDecimalDigit(0x0E01)); // Thai letter
    EXPECT_TRUE(IsLetterOrDecimalDigit(0x0663)); // Arabic-Indic digit three
    EXPECT_TRUE(IsLetterOrDecimalDigit(0x02B0)); // modifier letter
    EXPECT_FALSE(IsLetterOrDecimalDigit(0xBD));  // one half is a number, not a decimal digit
    EXPECT_FALSE(IsLetterOrDecimalDigit('_'));
    EXPECT_FALSE(IsLetterOrDecimalDigit(-1));
}
