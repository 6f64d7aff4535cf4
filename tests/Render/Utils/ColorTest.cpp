/*
 * Checks the conversions between colour texts, ColorRgba values and hex texts. ToRGBAObj reports a
 * text it refuses through a debug line and an all-zero colour, while FromHex is stricter about the
 * form and returns an empty result instead.
 */
#include "Render/LogLog.h"
#include "Render/Utils/Color.h"

#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

using Render::Structs::ColorRgba;
using Render::Utils::Color;

TEST(Color, ReadsEveryForm)
{
    Render::LogLog::SetEnv("dev");
    struct Case {
        const char* text;
        ColorRgba color;
        // Matched as a part of the line, so the non-ASCII case can give just the beginning of its
        // message.
        const char* debugLine;  // "" when none is written
    };
    // A short form doubles each digit, so "#fa0" is ff, aa, 00 or 255, 170, 0. Six wrong digits
    // read as opaque black without a message, but three are refused. The hsl numbers are passed on
    // unconverted, and an alpha of "1.0" makes the whole text invalid.
    const Case cases[] = {
        {"#fa0", {255, 170, 0, 1}, ""},
        {"#FA0", {255, 170, 0, 1}, ""},  // upper-case short form reads like the lower-case one
        {"#0a0B0c", {10, 11, 12, 1}, ""},
        {"#GGGGGG", {0, 0, 0, 1}, ""},
        {"#GGG", {0, 0, 0, 0}, "hex string format invalid: #GGG"},
        {"#ff000080", {0, 0, 0, 0}, "hex string format invalid: #ff000080"},
        {"#\xc3\xa9\xc3\xa9\xc3\xa9", {0, 0, 0, 0}, "hex string format invalid: "},  // 4 characters, 7 bytes
        {"rgba(10, 20, 30, 0.5)", {10, 20, 30, 0.5f}, ""},
        {"rgb(1 2 3)", {1, 2, 3, 1}, ""},
        {"RGB(255,255,255)", {255, 255, 255, 1}, ""},
        {"rgba(1,2,3,.25)", {1, 2, 3, 0.25f}, ""},
        {"hsl(120, 50, 50)", {120, 50, 50, 1}, ""},
        {"color: rgba(255,0,0,1)", {255, 0, 0, 1}, ""},
        {"rgba(255,0,0,1.0)", {0, 0, 0, 0}, "input string format invalid: rgba(255,0,0,1.0)"},
        {"red", {0, 0, 0, 0}, "input string format invalid: red"},
        {"", {0, 0, 0, 0}, "input string format invalid: "},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the lines of one text from being counted for the next.
        Platform::ConsoleCapture capture;
        EXPECT_EQ(Color::ToRGBAObj(c.text), c.color) << c.text;
        if (*c.debugLine) {
            ASSERT_EQ(capture.Lines().size(), 1u) << c.text;
            EXPECT_TRUE(capture.Contains(c.debugLine)) << capture.Lines()[0].text;
            EXPECT_TRUE(capture.Contains(":ToRGBAObj]")) << capture.Lines()[0].text;
        } else {
            EXPECT_TRUE(capture.Lines().empty()) << c.text;
        }
    }
}

TEST(Color, HexForms)
{
    EXPECT_EQ(Color::ToHex("#0a0b0c"), "#0A0B0C");
    EXPECT_EQ(Color::ToHex("rgb(1, 2, 255)"), "#0102FF");
    // Channels beyond 255 are clamped, so the hex form stays two digits a channel and reads back.
    EXPECT_EQ(Color::ToHex("rgb(999, 0, 300)"), "#FF00FF");
    EXPECT_EQ(Color::ToRGBAHex("rgba(256, 10, 999, 1)"), "#FF0AFFFF");
    // Alpha is scaled to 255 and rounded: 0.5 gives 127.5, then 128 or 80 in hex, and 0.1 gives
    // 25.5, then 26 or 1A.
    EXPECT_EQ(Color::ToRGBAHex("rgba(255,0,0,0.5)"), "#FF000080");
    EXPECT_EQ(Color::ToRGBAHex("#abc"), "#AABBCCFF");
    EXPECT_EQ(Color::ToRGBAHex("rgba(0,0,0,0.1)"), "#0000001A");
    EXPECT_EQ(Color::ToRGBAHex("nonsense"), "#00000000");
}

TEST(Color, HexTextsReadAsEngineColours)
{
    EXPECT_EQ(Color::FromHex("#FF0080"), (Platform::Color {1, 0, 128 / 255.0f, 1}));
    EXPECT_EQ(Color::FromHex("#ff000080"), (Platform::Color {1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(Color::FromHex(Color::ToHex("rgb(999, 0, 0)")), (Platform::Color {1, 0, 0, 1}));
    // Refused are seven digits, a missing "#", the three-digit form that ToRGBAObj accepts, and
    // the empty text.
    for (const char* text : {"#3E70000", "FF0000", "#F00", ""})
        EXPECT_FALSE(Color::FromHex(text)) << text;
}
