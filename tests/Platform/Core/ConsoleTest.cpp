/*
 * Checks how Console turns colour tags into terminal codes or drops them, and that a live
 * ConsoleCapture records lines in the order written.
 */
#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

using Platform::Console;

TEST(Console, ColourMarkupBecomesAnsiOrIsStripped)
{
    const std::string line = ".12 <color=#FF9900>[Render/App:Init] hello</color> tail";
    EXPECT_EQ(Console::RenderMarkup(line, false), ".12 [Render/App:Init] hello tail");
    // Each pair of hex digits becomes a decimal part: FF is 255, 99 is 153, 00 is 0.
    EXPECT_EQ(Console::RenderMarkup(line, true), ".12 \x1b[38;2;255;153;0m[Render/App:Init] hello\x1b[0m tail");
    // A tag that never closes is plain text.
    EXPECT_EQ(Console::RenderMarkup("a <color=#FF0000", false), "a <color=#FF0000");
}

TEST(Console, CaptureSeesLinesWithTheirLevel)
{
    Platform::ConsoleCapture capture;
    Console::Error("broken");
    Console::Info("fine");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].level, Platform::LogLevel::Error);
    EXPECT_TRUE(capture.Contains("fine"));
}
