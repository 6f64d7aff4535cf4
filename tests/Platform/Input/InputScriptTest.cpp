/*
 * Checks that a timed text script parses into two streams: input events, handed out by polling
 * with a time, and commands such as a screenshot or quit, kept in a list of their own. The first
 * test polls one script forward in time, so each Poll returns what came due since the one before.
 * The second feeds broken scripts and checks that the error starts with the number of the bad
 * line.
 */
#include "Platform/Input/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::Input::InputEventType;
using Platform::Input::InputScript;
using Platform::Input::ScriptCommand;

Platform::Scene::Vec2 Flip(float x, float y) { return {x, 1080.0f - y}; }

TEST(InputScript, EventsBecomeTimedInputAtScreenPixelsAndCommands)
{
    // The text mixes forms the parser has to accept: a UTF-8 byte order mark, a comment, a blank
    // line, a CRLF ending, leading spaces, two lines with the same time and a last line without a
    // newline.
    const char* text = "\xEF\xBB\xBF# a walk\n"
                       "\n"
                       "100 click 960 540\n"
                       "200 key left ctrl\r\n"
                       "  300 wheel -2\n"
                       "300 screenshot shots/one two.png\n"
                       "400 pause\n"
                       "450 resume\n"
                       "500 quit";
    auto parsed = InputScript::Parse(text, Flip);
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    InputScript& script = *parsed;
    EXPECT_EQ(script.lastEventMs, 500);

    const auto early = script.input.Poll(99);
    EXPECT_TRUE(early.empty());
    const auto click = script.input.Poll(110);
    ASSERT_EQ(click.size(), 2u); // move and down; the up one frame later
    EXPECT_EQ(click[1].type, InputEventType::ButtonDown);
    EXPECT_EQ(click[1].position.y, 540.0f);
    const auto up = script.input.Poll(120);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, InputEventType::ButtonUp);
    // The key line accounts for the first two events and the wheel line for the third; the command
    // lines add nothing to the input.
    const auto rest = script.input.Poll(1000);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].key, Platform::Input::KeyCode::LeftControl);
    EXPECT_EQ(rest[2].type, InputEventType::Wheel);
    EXPECT_EQ(rest[2].wheel, -2.0f);

    ASSERT_EQ(script.commands.size(), 4u);
    EXPECT_EQ(script.commands[0].kind, ScriptCommand::Kind::Screenshot);
    EXPECT_EQ(script.commands[0].file, "shots/one two.png");
    EXPECT_EQ(script.commands[1].kind, ScriptCommand::Kind::Pause);
    EXPECT_EQ(script.commands[2].kind, ScriptCommand::Kind::Resume);
    EXPECT_EQ(script.commands[3].kind, ScriptCommand::Kind::Quit);
}

TEST(InputScript, BadLineIsNamed)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"click 1 2", "line 1: "},
        {"# c\n10 click 1", "line 2: \"click\" needs X and Y"},
        {"20 move 1 2\n10 move 1 2", "line 2: the time goes back"},
        {"10 key nokey", "line 1: unknown key \"nokey\""},
        {"10 jump", "line 1: unknown event \"jump\""},
        {"10 screenshot", "line 1: \"screenshot\" needs FILE"},
        {"10 quit now", "line 1: \"quit\" takes no argument"},
        {"-5 quit", "line 1: "},
        {"10 wheel x", "line 1: \"wheel\" needs DY"},
    };
    for (const auto& [text, error] : cases) {
        auto parsed = InputScript::Parse(text, Flip);
        ASSERT_FALSE(parsed.Ok()) << text;
        EXPECT_EQ(parsed.Error().rfind(error, 0), 0u) << parsed.Error();
    }
}

} // namespace
