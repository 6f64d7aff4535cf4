// Click keys, the long press with its ring and quick autoplay, and the newest scene's keyboard
// callbacks and long-press handlers, driven through the input source as a player would.
#include "Render/App/DirectorHarness.h"

#include "Render/View/Popup/PopupBugReport.h"
#include "Render/View/Popup/PopupRoot.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Platform::Input::KeyCode;
using LongPressDevice = ZoScene::LongPressDevice;

// Each obstacle is put up alone and removed before the next one, so a failure points to a single
// cause. The final Space press shows that the keys do click once nothing is in the way.
TEST_F(DirectorTest, ClickKeysAdvanceOnlyWhenNothingIsInFront)
{
    StartPlugins();
    Frames(2);
    RaisePlugin("options", "open");
    Frames(2);
    Press(KeyCode::Space);
    Press(KeyCode::Z);
    Frames(3);
    EXPECT_EQ(Current(), "home") << "a plugin is open";
    app->StopAll("plugin");
    Frames(3);

    // The flag is set directly on the recording popup, so the director has to ask IsActive at the
    // time of the key press.
    signin.active = true;
    Press(KeyCode::LeftControl);
    Frames(3);
    EXPECT_EQ(Current(), "home") << "the sign-in popup is shown";
    signin.active = false;

    Platform::Scene::NodeHandle popups = Render::View::Popup::PopupRoot::Build();
    popups->SetActive(true);
    // The report is fetched after the popup tree has been built and activated; the assertion stops
    // the test if there is none to show.
    Render::View::Popup::PopupBugReport* report = Render::View::Popup::PopupBugReport::Singleton();
    ASSERT_NE(report, nullptr);
    report->Display(true, "en");
    Press(KeyCode::RightControl);
    Frames(3);
    EXPECT_EQ(Current(), "home") << "the problem report is shown";
    report->Display(false, "en");

    Press(KeyCode::Space);
    Frames(3);
    EXPECT_EQ(Current(), "chapter");
    Press(KeyCode::A);
    Frames(3);
    EXPECT_EQ(Current(), "chapter") << "other keys do not click";
    // The test built this tree itself, so it also removes it.
    popups->Destroy();
}

TEST_F(DirectorTest, HoldingFillsTheRingThenTurnsQuickAutoplayOn)
{
    StartPlugins();
    Frames(2);
    // 400 ms is below the half second after which the ring appears, so the hold is running but
    // still invisible.
    Hold(KeyCode::Z, 400);
    EXPECT_FALSE(Ring().GetNode().IsActive()) << "the first half second shows nothing";
    Frames(60); // Z stays held: 1.4 s in all
    EXPECT_TRUE(Ring().GetNode().IsActive());
    // The ring fills from 0.5 s to 1.5 s of holding. At 1.4 s that is (1400 - 500) / 1000 = 0.9.
    EXPECT_NEAR(Ring().CurrentPercentage(), 0.9, 0.05);
    EXPECT_FALSE(app->sceneCanvas->isQuickAutoplay);
    EXPECT_EQ(Current(), "home");
    // Past 1.5 s quick autoplay clicks the story on while the key stays held.
    Frames(20);
    EXPECT_FLOAT_EQ(Ring().CurrentPercentage(), 1.0f);
    EXPECT_NE(Current(), "home");
    Frames(60);
    EXPECT_EQ(Current(), "hold") << "quick autoplay stops at a scene that stays";
    Release(KeyCode::Z);
    EXPECT_FALSE(Ring().GetNode().IsActive());
    EXPECT_FALSE(app->sceneCanvas->isQuickAutoplay);

    // On a scene that stays the ring never shows.
    Hold(KeyCode::Space, 2000);
    EXPECT_FALSE(Ring().GetNode().IsActive());
    Release(KeyCode::Space);
}

TEST_F(DirectorTest, APluginOrAPreventedPressKeepsTheRingAway)
{
    StartPlugins();
    Frames(2);
    RaisePlugin("menu", "open");
    Frames(2);
    const Platform::Scene::Vec2 centre = ScreenPoint({960, 540});
    pointer.MoveTo(engine.GetClock().NowMs() + 1, centre).ButtonDown(engine.GetClock().NowMs() + 1, centre);
    // 120 frames are two seconds, longer than the whole filling time, so a late ring would be seen
    // too.
    Frames(120);
    EXPECT_FALSE(Ring().GetNode().IsActive()) << "a plugin is open";
    EXPECT_TRUE(App::isMousePressed);
    pointer.ButtonUp(engine.GetClock().NowMs() + 1, centre);
    Frames(1);
    EXPECT_FALSE(App::isMousePressed);
    app->StopAll("plugin");
    Frames(12);

    // Element code may keep a press from fast-forwarding; every new press clears that.
    pointer.KeyDown(engine.GetClock().NowMs() + 1, KeyCode::Z);
    Frames(1);
    // The flag is set after the frame in which the key goes down, because the press itself clears
    // it. Set any earlier, it would be lost.
    App::preventQuickPlay = true;
    Frames(120);
    EXPECT_FALSE(Ring().GetNode().IsActive());
    Release(KeyCode::Z);
    Frames(2);
    EXPECT_EQ(Current(), "chapter") << "a key release after a held press still clicks";
    // One second lies between the ring's start and its end: the ring must show, and the story is
    // not yet clicked on by quick autoplay.
    Hold(KeyCode::Z, 1000);
    EXPECT_FALSE(App::preventQuickPlay);
    EXPECT_TRUE(Ring().GetNode().IsActive());
    Release(KeyCode::Z);
}

TEST(LongPressHandler, RepeatsOncePerIntervalOfHeldTime)
{
    struct Case {
        const char* what;
        int intervalMs;
        double frameMs;
        int frames;
        int triggers;
    };
    // In the second case the triggers come at 60, 100, 160 and 200 ms; dropping the rest after
    // each would give 3 and not 4. In the last case 600 ms hold six intervals, but a frame
    // triggers at most once, so 4 are expected.
    const Case cases[] = {
        {"one second at 200 ms", 200, 20, 50, 5},
        {"the rest of an interval carries over", 50, 20, 10, 4},
        {"no interval: every frame", 0, 1000.0 / 60.0, 10, 10},
        {"a frame longer than the interval: once a frame", 100, 150, 4, 4},
    };
    for (const Case& each : cases) {
        int triggers = 0;
        Render::Scenes::LongPressHandler handler;
        handler.Setup("button:c1", each.intervalMs, [&] { ++triggers; });
        // Time that passes before activation must neither trigger nor count towards the first
        // interval.
        handler.Update(each.frameMs);
        EXPECT_EQ(triggers, 0) << each.what << ": inactive";
        handler.Activate();
        for (int frame = 0; frame < each.frames; ++frame)
            handler.Update(each.frameMs);
        EXPECT_EQ(triggers, each.triggers) << each.what;
        handler.Deactivate();
        handler.Update(each.frameMs);
        EXPECT_EQ(triggers, each.triggers) << each.what << ": deactivated";
    }
}

TEST_F(DirectorTest, TheNewestSceneRunsItsKeyboardCallbacksAndLongPressHandlers)
{
    Platform::ConsoleCapture console;
    StartPlugins();
    Frames(2);
    const std::shared_ptr<ZoScene> home = app->sceneCanvas;
    int keyboard = 0, mouse = 0, keys = 0;
    std::map<LongPressDevice, std::shared_ptr<Render::Scenes::LongPressHandler>> made;
    // The throwing callback is registered first, so the counter behind it advances only if the
    // exception is caught for each callback separately. The null one must be harmless in the same
    // loop.
    home->RegisterKeyboardEventCallback([] { throw std::runtime_error("broken binding"); });
    home->RegisterKeyboardEventCallback([&] { ++keyboard; });
    home->RegisterKeyboardEventCallback(nullptr);
    // The same id is used for both devices, each with its own counter, so the two sets of handlers
    // must be kept apart.
    for (auto [device, counter] : {std::pair{LongPressDevice::Mouse, &mouse}, std::pair{LongPressDevice::Key, &keys}}) {
        auto handler = std::make_shared<Render::Scenes::LongPressHandler>();
        handler->Setup("button:c1", 100, [counter] { ++*counter; });
        home->AddLongPressHandler("button:c1", handler, device);
        // A second handler under a known id must not replace the first, or the counter would stay
        // at zero. The empty id on the next line must add no entry, so the size checked below is
        // 1.
        home->AddLongPressHandler("button:c1", std::make_shared<Render::Scenes::LongPressHandler>(), device);
        home->AddLongPressHandler("", handler, device);
        home->ActivateLongPress("button:c1", device);
        made[device] = handler;
    }
    EXPECT_EQ(home->LongPressHandlers(LongPressDevice::Mouse).size(), 1u);
    Frames(60);
    EXPECT_EQ(keyboard, 60);
    EXPECT_EQ(console.Count("broken binding"), 60u);
    // Sixty frames are 1000 ms, ten intervals of 100 ms; the tolerance allows for rounding at the
    // last frame.
    EXPECT_NEAR(mouse, 10, 1);
    EXPECT_NEAR(keys, 10, 1);

    // A mouse release ends the mouse's repeats only (the tap also clicks the story on).
    Click();
    EXPECT_FALSE(made[LongPressDevice::Mouse]->IsActive());
    EXPECT_TRUE(made[LongPressDevice::Key]->IsActive());
    Frames(2);
    EXPECT_EQ(Current(), "chapter");
    // The scene being left no longer gets its frames.
    const int keyboardBefore = keyboard;
    Frames(10);
    EXPECT_EQ(keyboard, keyboardBefore);
}

} // namespace
} // namespace StoryTesting
