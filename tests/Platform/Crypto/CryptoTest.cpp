/*
 * Checks the digests, the random bytes and the Base64 coding. Digests are compared with fixed hex
 * values, and Base64 with a table, a round trip over all byte values and a list of texts it must
 * refuse. Random output cannot be predicted, so only its length, its alphabet and the difference
 * between two draws are tested. The random and decoding functions return a result that can fail
 * and is tested before its value is read.
 */
#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Crypto/Random.h"

#include <gtest/gtest.h>

#include <string>

using namespace Platform::Crypto;

namespace {

// Copies by length, so zero bytes inside the text are kept.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

} // namespace

TEST(Crypto, DigestsMatchTheirPublishedValues) {
    EXPECT_EQ(ToHex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ToHex(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ToHex(Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    // Text and byte forms agree, also for bytes that are not text.
    const std::string binary("\0\xff\x80 x", 5);
    EXPECT_EQ(Sha256(binary), Sha256(Bytes(binary)));
    EXPECT_EQ(Md5(binary), Md5(Bytes(binary)));
}

TEST(Crypto, RandomBytesFillTheWholeRequestAndDiffer) {
    auto first = RandomBytes(32);
    auto second = RandomBytes(32);
    ASSERT_TRUE(first) << first.Error();
    ASSERT_TRUE(second) << second.Error();
    EXPECT_EQ(first->size(), 32u);
    // Two honest draws of 32 bytes are equal with a chance of 1 in 2^256, so equal ones mean that
    // the source repeats itself.
    EXPECT_NE(*first, *second);
    auto hex = RandomHex(8);
    ASSERT_TRUE(hex);
    // Each byte becomes two hex digits, so 8 bytes give 16 characters.
    EXPECT_EQ(hex->size(), 16u);
    EXPECT_EQ(hex->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(RandomBytes(0));
}

TEST(Crypto, Base64RoundTripsEveryTailLength) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
    };
    // One byte left over after the groups of three gives two padding characters, two bytes give
    // one, and none gives none. The last case produces both symbols of the alphabet, + and /.
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
        auto decoded = DecodeBase64(c.text);
        ASSERT_TRUE(decoded) << c.text << ": " << decoded.Error();
        EXPECT_EQ(*decoded, Bytes(c.bytes)) << c.text;
    }
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = uint8_t(i);
    // A failed decode turns into an empty vector here, which cannot equal the 256 bytes, so it
    // shows as a mismatch.
    EXPECT_EQ(DecodeBase64(EncodeBase64(all)).ValueOr({}), all);
}

// Blanks do not count towards the multiple of four: "Zm 9v\r\nYg ==" leaves the eight characters
// Zm9vYg== and decodes, while "Zm9vYg" has six and is refused.
TEST(Crypto, Base64DecodingSkipsBlanksAndRefusesWhatIsNotBase64) {
    struct Case {
        const char* text;
        bool decodes;
    };
    const Case cases[] = {
        {"  Zm9v\n", true},
        {"Zm 9v\r\nYg ==", true}, // blanks anywhere
        {"Zm9vYg", false},         // no padding: not a multiple of four
        {"Zm8", false},
        {"Zg=", false},
        {"Z===", false},           // three "=" never decode
        {"====", false},
        {"Zm=v", false},           // a letter after the padding
        {"Zm9*", false},
        {"Zm-_", false},           // the URL alphabet is not standard Base64
        {"data:image/png;base64,iVBO", false},
    };
    for (const Case& c : cases) {
        auto decoded = DecodeBase64(c.text);
        EXPECT_EQ(decoded.Ok(), c.decodes) << '"' << c.text << '"';
        if (!c.decodes) {
            EXPECT_NE(decoded.Error().find("not Base64"), std::string::npos) << decoded.Error();
        }
    }
}
