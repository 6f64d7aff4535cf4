/*
 * Checks three small independent helpers: recognising Base64 text, moving a point from top-left
 * web coordinates to centred canvas coordinates, and changing the case of part of a string.
 */
#include "Render/Utils/Is.h"
#include "Render/Utils/Position.h"
#include "Render/Utils/StringExtension.h"

#include <gtest/gtest.h>

using namespace Render::Utils;

TEST(Is, Base64Test)
{
    struct Case {
        const char* text;
        bool quick;   // useTryCatch false
        bool decode;  // useTryCatch true
    };
    // Blanks at the ends are ignored by both modes. "QUJDRA" has six characters, not a multiple of
    // four, and fails until "==" fills it up.
    const Case cases[] = {
        {"  QUJD \n", true, true},
        {"QUJDRA", false, false},
        {"QUJDRA==", true, true},
        {"", true, true},
        {"QUI===", false, false},
        {"QQ==", true, true},
        {"Q===", true, false},   // three "=" pass the pattern but no decoder
        {"QU JD", false, true},  // blanks inside: decodable only
        {"QU=D", false, false},
        {"QUJ*", false, false},
        {"data:image/png;base64,iVBO", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Is::IsBase64String(c.text, false), c.quick) << '"' << c.text << '"';
        EXPECT_EQ(Is::IsBase64String(c.text, true), c.decode) << '"' << c.text << '"';
    }
}

TEST(Position, DesignSpaceToCanvas)
{
    EXPECT_EQ(Position::WebConvertToCanvas(0, 0, 960, 540), (CanvasPoint{-960, 540}));
    EXPECT_EQ(Position::WebConvertToCanvas(1920, 1080, 960, 540), (CanvasPoint{960, -540}));
    // With a size, the result is the centre of the box: x is 100 - 960 + 25 = -835 and y is 540 -
    // 200 - 10 = 330.
    EXPECT_EQ(Position::WebConvertToCanvas({100, 200}, {50, 20}), (CanvasPoint{-835, 330}));
    // A negative coordinate is passed through unchanged, separately for each axis, so y is still
    // converted here.
    EXPECT_EQ(Position::WebConvertToCanvas({-5, 200}, {50, 20}), (CanvasPoint{-5, 330}));
    EXPECT_EQ(Position::WebConvertToCanvas({100, -1}, {50, 20}), (CanvasPoint{-835, -1}));
}

TEST(StringExtension, CaseOfAPart)
{
    EXPECT_EQ(StringExtension::ToUpper("hello", 2), "heLLO");
    // The second number is a count, not an end index: two characters from index 1 are "el".
    EXPECT_EQ(StringExtension::ToUpper("hello", 1, 2), "hELlo");
    EXPECT_EQ(StringExtension::ToLower("HELLO", 0, 1), "hELLO");
    // A start equal to the length is allowed and changes nothing; one past it throws, as does a
    // count that runs over the end.
    EXPECT_EQ(StringExtension::ToLower("HELLO", 5), "HELLO");
    // Indexes count characters, not bytes.
    EXPECT_EQ(StringExtension::ToUpper("\xc3\xa9t\xc3\xa9", 1), "\xc3\xa9T\xc3\x89");
    EXPECT_THROW((void)StringExtension::ToUpper("abc", 4), std::out_of_range);
    EXPECT_THROW((void)StringExtension::ToLower("abc", 1, 3), std::out_of_range);
}
