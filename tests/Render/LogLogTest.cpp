/*
 * Checks the logger's colour table, its path and member-name shortening, the debug switch, and the
 * finished lines as the console receives them. The pure helpers are tested with tables of input
 * and expected text. The line tests log through a console capture and take the text apart again
 * with regular expressions. The debug switch belongs to the whole process and cannot be turned off
 * again, which decides how the tests that touch it are built.
 */
#include "Render/LogLog.h"

#include "Platform/Core/Console.h"
#include "Platform/Regex/Regex.h"

#include <gtest/gtest.h>
#include <set>

using Render::LogLog;

namespace {

// Two separate functions, so that two lines come from one source file but carry different member
// names.
void FirstMember() { LogLog::Debug("one"); }
void SecondMember() { LogLog::Debug("two"); }

std::string ColorOf(const std::string& line)
{
    // Group 1 is the colour with its hash sign, in the same form as the table's entries, so the
    // two can be compared directly.
    auto match = Platform::Regex("<color=(#[0-9A-F]{6})>").Match(line);
    return match[1];
}

} // namespace

TEST(LogLog, ColorTableHasItsFixedEndsAndForm)
{
    const auto& colors = LogLog::Colors();
    const std::vector<std::string_view> first{"#0000CC", "#0000FF", "#0033CC", "#0033FF", "#0066CC",
                                              "#0066FF", "#0099CC", "#0099FF", "#00CC00", "#00CC33"};
    const std::vector<std::string_view> last{"#FF9900", "#FF9933", "#FFCC00", "#FFCC33"};
    EXPECT_EQ(std::vector<std::string_view>(colors.begin(), colors.begin() + 10), first);
    EXPECT_EQ(std::vector<std::string_view>(colors.end() - 4, colors.end()), last);
    // Each of the three channels must be one of six two-digit steps; the anchors reject anything
    // before or after them.
    Platform::Regex form("^#(?:00|33|66|99|CC|FF){3}$");
    for (size_t i = 0; i < colors.size(); ++i) {
        EXPECT_TRUE(form.IsMatch(colors[i])) << colors[i];
        if (i > 0) {
            // Compares neighbours as text, which for hex strings of equal length and upper case is
            // also their numeric order.
            EXPECT_LT(colors[i - 1], colors[i]);  // ascending, so no repeats either
        }
    }
}

TEST(LogLog, ShownPathStartsAtTheRenderFolder)
{
    struct Case {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/work/x/src/Render/App/Dispatcher.cpp", "Render/App/Dispatcher.cpp"},
        {"Render/LogLog.cpp", "Render/LogLog.cpp"},
        // File and folder names that merely contain the word stay whole.
        {"/home/Renderer/src/Render/Scenes/RenderHelper.cpp", "Render/Scenes/RenderHelper.cpp"},
        {"/src/Platform/Core/Clock.cpp", "/src/Platform/Core/Clock.cpp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogLog::ShownPath(c.path), c.shown);
}

TEST(LogLog, MemberNameFromCompilerSignatures)
{
    struct Case {
        const char* signature;
        const char* member;
    };
    // The rows cover what can mislead a search for the last name before a bracket: template
    // arguments, a lambda suffix after the real member, operators whose own name holds brackets or
    // an angle sign, and a bare name without any signature.
    const Case cases[] = {
        {"void Render::App::Dispatcher::Play(int, std::string_view)", "Play"},
        {"Render::Models::Db::Db()", "Db"},
        {"static std::vector<int> Render::Utils::JSON::Get(const json&, std::string)", "Get"},
        {"T Render::GenericUtils::FastEnum::FastEnum<T>::Parse(std::string_view) [with T = E]", "Parse"},
        {"Render::Scenes::ZoScene::Mount()::<lambda(int)>", "Mount"},
        {"bool Render::X::operator()(int) const", "operator()"},
        {"bool Render::X::operator<(const X&) const", "operator<"},
        {"int main()", "main"},
        {"Dispatcher", "Dispatcher"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogLog::MemberName(c.signature), c.member) << c.signature;
}

TEST(LogLog, DebugIsSilentUntilDevThenStaysOn)
{
    // The switch is process-wide and one-way, so the "off" half runs in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if both early calls left no line and exactly one line came after
    // "dev"; the later "prod" must not silence it.
    EXPECT_EXIT(
        {
            Platform::ConsoleCapture capture;
            LogLog::Debug("hidden");
            LogLog::SetEnv("prod");
            LogLog::Debug("hidden");
            bool silent = capture.Lines().empty() && !LogLog::DebugEnabled();
            LogLog::SetEnv("dev");
            LogLog::SetEnv("prod");
            LogLog::Debug("shown");
            std::exit(silent && capture.Lines().size() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(LogLog, LineFormatsAndOneColourPerFile)
{
    LogLog::SetEnv("dev");
    Platform::ConsoleCapture capture;
    FirstMember();
    SecondMember();
    LogLog::Debug(0.5);
    // Path and member are given by hand here, so the line must show them instead of the place of
    // the call.
    LogLog::Debug("by hand", "/x/src/Render/App/Dispatcher", "Dispatcher");
    LogLog::Error("broken thing");
    // Stops the test before the indexed reads below if a line is absent or extra.
    ASSERT_EQ(capture.Lines().size(), 5u);

    // Groups: the milliseconds after the dot, the member name, and the message. The file part is
    // fixed to this source, shortened to start at its Render folder.
    Platform::Regex debugLine(R"(^\.(\d{1,3}) <color=#[0-9A-F]{6}>\[Render/LogLogTest\.cpp:(\w+)\] (.*)</color>$)");
    auto first = debugLine.Match(capture.Lines()[0].text);
    ASSERT_TRUE(first) << capture.Lines()[0].text;
    EXPECT_LT(std::stoi(first[1]), 1000);
    EXPECT_EQ(first[2], "FirstMember");
    EXPECT_EQ(first[3], "one");
    EXPECT_EQ(debugLine.Match(capture.Lines()[1].text)[2], "SecondMember");
    EXPECT_EQ(debugLine.Match(capture.Lines()[2].text)[3], "0.5");
    EXPECT_EQ(capture.Lines()[0].level, Platform::LogLevel::Info);

    // Two members of one file share the colour, and it comes from the table.
    std::string colour = ColorOf(capture.Lines()[0].text);
    EXPECT_EQ(colour, ColorOf(capture.Lines()[1].text));
    const auto& table = LogLog::Colors();
    EXPECT_NE(std::find(table.begin(), table.end(), colour), table.end());

    EXPECT_NE(capture.Lines()[3].text.find("[Render/App/Dispatcher:Dispatcher] by hand</color>"), std::string::npos);
    // Error lines keep the millisecond prefix but have neither colour tag nor place.
    EXPECT_TRUE(Platform::Regex(R"(^\.\d{1,3} broken thing$)").IsMatch(capture.Lines()[4].text))
        << capture.Lines()[4].text;
    EXPECT_EQ(capture.Lines()[4].level, Platform::LogLevel::Error);
}

TEST(LogLog, FileColoursAreDrawnOnceAndSpreadOverTheTable)
{
    std::set<std::string_view> seen;
    // With 76 colours, 200 even draws leave each one out with a chance of about 0.07, so around 70
    // different colours are expected; the bound of 40 lies far below that.
    for (int i = 0; i < 200; ++i) {
        std::string path = "/src/Render/File" + std::to_string(i) + ".cpp";
        std::string_view colour = LogLog::FileColor(path);
        // The second call for the same path must return the remembered colour, not a new draw.
        EXPECT_EQ(LogLog::FileColor(path), colour);
        seen.insert(colour);
    }
    // 200 uniform draws from 76 colours miss most of the table only if the draw is broken.
    EXPECT_GT(seen.size(), 40u);
}
