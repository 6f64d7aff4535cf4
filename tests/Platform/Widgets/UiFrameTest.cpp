#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/UiFrame.h"
#include "WidgetFixture.h"

using namespace WidgetTesting;

TEST_F(WidgetTest, EngineFramesCarryScriptedInputToTheWidgets)
{
    Platform::Engine engine;
    Platform::Input::Input frameInput;
    EventSystem frameEvents;
    ScriptedInputSource script;
    NodeHandle node = AddImage(*canvasNode, "ok", 500, 500, 100, 100);
    int clicks = 0;
    int clicksSeenByUpdate = -1;
    node->AddComponent<Button>().OnClick().Add([&] { ++clicks; });
    // The update step of the frame in which the click happens still sees none: dispatch comes after.
    engine.AddHook(Platform::FrameStep::Update, [&] {
        if (frameInput.ButtonWentUp(0)) clicksSeenByUpdate = clicks;
    });
    script.Click(2.5 * Platform::Clock::HeadlessFrameMs, {500, 500});
    {
        UiFrame frame(engine, frameInput, script, frameEvents);
        engine.RunFrames(2);
        EXPECT_EQ(clicks, 0);
        engine.RunFrames(1);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(clicksSeenByUpdate, 0);
    }
    script.Click(engine.GetClock().NowMs() + 1, {500, 500});
    engine.RunFrames(2);  // the hooks are gone with the frame wiring
    EXPECT_EQ(clicks, 1);
}
