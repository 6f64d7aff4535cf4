// Sprite-sheet animations in a running story: frame timing with the remainder kept, repeats with
// their delay and events, size and placement from the first frame, the start and repeat delays
// (one live timer at a time), and sheets that yield no frames or frames of a missing picture.
#include "MediaFixture.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

// Plays sprite-sheet elements in a mounted story and reads back which cell is on show after a
// counted number of headless frames, about 16.67 ms each. A test builds records with Sheet, mounts
// them through StartWith, usually turns autoplay off so that its own "play" marks time zero, then
// compares Shown and an EventLog with the expected course. The cells stand side by side at x = 0,
// 16, 32 and 48, which lets Shown turn a position into an index. Playback is expected in the
// written order; sorted by name, blue would come first.
constexpr const char* FourFrames = R"({"frames": {
    "red": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}}, "green": {"frame": {"x": 16, "y": 0, "w": 16, "h": 16}},
    "blue": {"frame": {"x": 32, "y": 0, "w": 16, "h": 16}}, "white": {"frame": {"x": 48, "y": 0, "w": 16, "h": 16}}}})";

// An animation record of the sheet; `animation` is the JSON of its settings.
std::string Sheet(const std::string& id, const std::string& animation, const std::string& more = "",
                  const std::string& texture = "anim/sheet.png")
{
    // `more` lands after the animation settings, beside them in the record, so it must start with
    // a comma.
    return R"({"_cid": ")" + id + R"(", "type": "animation", "url": ")" + texture + R"(", "config": )" +
           FourFrames + R"(, "animation": )" + animation + more + "}";
}

// The frame on show, by its place on the sheet (-1: no picture).
int Shown(const ZoAnimation& animation)
{
    const Platform::Widgets::Image* image = animation.GetImage();
    // The nullptr branch makes this expression a temporary pointer, whose life the const reference
    // extends to the end of the function.
    const Platform::Widgets::SpritePtr& sprite = image ? image->ActiveSprite() : nullptr;
    // White starts at x = 48, so 48 / 16 gives 3.
    return sprite ? static_cast<int>(sprite->rect.x / 16) : -1;
}

class AnimationTest : public MediaTest {};

// Four elements run side by side, each compared with elapsed time divided by its interval. The
// kept remainder shows early: at 40 ms, frame 5 is 83.3 ms, or 2.08 intervals, so cell 2 is due.
// Starting from zero at every advance would change cells only every 50 ms and still show cell 1.
TEST_F(AnimationTest, FramesAdvanceByTheirIntervalKeepingTheRemainderAndLoopWithoutRepeat)
{
    struct Case {
        const char* id;
        const char* interval; // nullptr: none in the record
        // The interval expected in effect: 0, a text that is no number and a missing value all
        // come to 100 ms.
        double ms;
    };
    const std::vector<Case> cases = {{"a40", "40", 40}, {"a0", "0", 100}, {"ax", "x", 100}, {"anone", nullptr, 100}};
    std::string elements = "[";
    for (const Case& each : cases) {
        const std::string interval = each.interval ? std::string(R"(, "interval": ")") + each.interval + "\"" : "";
        // The string starts as "[", so a length above 1 means that a record is already in it and a
        // comma is due.
        elements += (elements.size() > 1 ? "," : "") + Sheet(each.id, R"({"autoplay": "false")" + interval + "}");
    }
    StartWith(elements + "]");
    // The frames spent mounting don't count, because nothing plays before this call.
    for (const Case& each : cases)
        Get<ZoAnimation>(each.id)->Invoke("play", {});
    // 50 frames are 833 ms: five full loops at 40 ms and two at 100 ms, with no repeat in the
    // settings.
    for (int frame = 1; frame <= 50; ++frame) {
        Frames(1);
        for (const Case& each : cases) {
            const double runs = Ms(frame) / each.ms;
            // At 100 ms this skips frame 6, where rounding decides whether the first cell has just
            // ended.
            if (std::abs(runs - std::round(runs)) < 1e-6)
                continue; // exactly on a frame's end: either side is right
            // Frame 13 at 40 ms is 216.7 ms, or 5.4 intervals, and 5 % 4 shows cell 1.
            EXPECT_EQ(Shown(*Get<ZoAnimation>(each.id)), static_cast<int>(runs) % 4)
                << each.id << " after " << frame << " frames";
        }
    }
}

// Here "repeat" counts the runs after the first, so 1 gives two runs. A run is 4 x 90 = 360 ms,
// and both with the 500 ms between them take 1220 ms, about 73 frames. The loop goes on to 150 to
// show that no third run follows.
TEST_F(AnimationTest, RepeatsHoldTheLastFrameForTheRepeatDelayAndRaiseTheirEvents)
{
    StartWith("[" + Sheet("r", R"({"autoplay": "false", "interval": "90", "repeat": "1", "repeatDelay": "500"})") +
              "]");
    auto animation = Get<ZoAnimation>("r");
    EventLog log;
    log.Attach(*animation);
    animation->Invoke("play", {});
    // Seeded before any frame runs, so the first cell is in the list without having been a change.
    std::vector<int> shown = {Shown(*animation)};
    int firstEach = 0;
    int restart = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        Frames(1);
        if (log.Count("each") == 1 && firstEach == 0)
            firstEach = frame;
        // Only changes are recorded, so a cell held during the delay adds one entry, however long
        // it stays.
        if (Shown(*animation) != shown.back()) {
            shown.push_back(Shown(*animation));
            // The first change after the first "each" is the jump from cell 3 back to 0, which is
            // where the second run begins.
            if (firstEach && !restart)
                restart = frame;
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3})) << "the last frame stays until the next run";
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "each", "each", "complete"}));
    // 500 ms are 30 frames; one frame either way allows for the part of a frame left over when the
    // run ended.
    EXPECT_NEAR(restart - firstEach, 30, 1) << "the repeat delay of 500 ms";
    EXPECT_TRUE(animation->IsCompleted());
    EXPECT_EQ(animation->FrameIndex(), 3);
    EXPECT_TRUE(animation->IsPlaying()) << "the playing flag stays after completion";
}

TEST_F(AnimationTest, SizeComesFromTheFirstFrameAndPlacementFromTheStyle)
{
    // The first record has no size in its style; the second gives only a height and has neither
    // frames nor settings.
    StartWith(
        "[" +
        Sheet("p", R"({"autoplay": "false"})",
              R"(, "x": "100", "y": "50", "anchor": [0.5, 0.5], "style": {"flipX": "true", "alpha": "0.5"})") +
        "," +
        R"({"_cid": "whole", "type": "animation", "url": "anim/sheet.png", "style": {"height": "8", "visible": "false"}})" +
        "]");
    auto placed = Get<ZoAnimation>("p");
    const Platform::Scene::RectTransform& transform = placed->GetGameObject()->Transform();
    EXPECT_EQ(transform.Size(), (Platform::Scene::Vec2{16, 16})) << "a style width of 0 takes the frame's";
    // The record measures from the top left with y down, the transform from the centre of a 1920 x
    // 1080 area with y up: (100, 50) becomes (-860, 490).
    EXPECT_EQ(transform.AnchoredPosition(), (Platform::Scene::Vec2{100 - 960, 540 - 50}));
    EXPECT_EQ(transform.Pivot(), (Platform::Scene::Vec2{0.5f, 0.5f}));
    EXPECT_LT(transform.LocalScale().x, 0) << "flipX mirrors";
    EXPECT_GT(transform.LocalScale().y, 0);
    EXPECT_FLOAT_EQ(placed->GetGameObject()->GetComponent<Platform::Widgets::CanvasGroup>()->Alpha(), 0.5f);
    EXPECT_EQ(placed->GetGameObject()->Name(), "animation:p:s1");

    // A sheet without frames is one picture of the whole texture.
    auto whole = Get<ZoAnimation>("whole");
    EXPECT_EQ(whole->FrameCount(), 1);
    // Each side is settled alone: the width comes from the 64-pixel texture, the height from the
    // style, and the proportions are not kept.
    EXPECT_EQ(whole->GetGameObject()->Transform().Size(), (Platform::Scene::Vec2{64, 8}));
    EXPECT_FALSE(whole->GetGameObject()->IsActive());
    EXPECT_TRUE(whole->IsPlaying()) << "autoplay is on without settings";
}

// Three elements each have a delay pending when something interrupts it: a stop, a second play
// during the start delay, and a play during the repeat delay. A timer left alive would show as a
// cell changing too early or jumping back.
TEST_F(AnimationTest, AStopOrANewPlayKillsThePendingDelay)
{
    const std::string delayed = R"({"autoplay": "false", "interval": "100", "delay": "500"})";
    StartWith("[" + Sheet("stopped", delayed) + "," + Sheet("replayed", delayed) + "," +
              Sheet("restarted", R"({"autoplay": "false", "interval": "90", "repeat": "1", "repeatDelay": "500"})") +
              "]");
    auto stopped = Get<ZoAnimation>("stopped");
    auto replayed = Get<ZoAnimation>("replayed");
    auto restarted = Get<ZoAnimation>("restarted");
    EventLog log;
    log.Attach(*stopped);
    EventLog restarts;
    restarts.Attach(*restarted);
    for (auto& each : {stopped, replayed})
        each->Invoke("play", {});
    restarted->Invoke("play", {});

    int firstAdvance = 0;
    int replayedAt = 0;
    std::vector<int> afterReplay;
    for (int frame = 1; frame <= 90; ++frame) {
        // 14 frames, about 233 ms, have passed, so the stop falls inside the 500 ms delay.
        if (frame == 15)
            stopped->Invoke("stop", {});
        // 17 frames after the first play, still inside its delay; the 500 ms must now count from
        // here.
        if (frame == 18)
            replayed->Invoke("play", {});
        Frames(1);
        if (!firstAdvance && Shown(*replayed) == 1)
            firstAdvance = frame;
        // Played again while it waits to repeat: the new run must not be cut by the old delay.
        if (!replayedAt && restarts.Count("each") == 1) {
            // Ten frames into a repeat delay of 30, so the old timer would come due about 20
            // frames after the replay.
            replayedAt = frame + 10;
        } else if (frame == replayedAt) {
            restarted->Invoke("play", {});
        } else if (replayedAt && frame > replayedAt && frame <= replayedAt + 20) {
            // The window has to end with frame 20: the new run reaches cell 3 at 270 ms (frame 17)
            // and ends at 360 ms (frame 22), while the old delay would fire around frame 20.
            afterReplay.push_back(Shown(*restarted));
        }
    }
    EXPECT_EQ(Shown(*stopped), 0);
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "stop"})) << "the delayed start never came";
    // 17 full frames, 30 of delay and 6 for the first interval of 100 ms. With the first delay
    // alive, the change would come near frame 36.
    EXPECT_GE(firstAdvance, 18 + 30 + 6) << "the first play's delay was killed by the second play";
    EXPECT_LE(firstAdvance, 18 + 30 + 7);
    ASSERT_FALSE(afterReplay.empty());
    // A restart would put a 0 after the 3 and break the order.
    EXPECT_TRUE(std::is_sorted(afterReplay.begin(), afterReplay.end())) << "no restart from the killed repeat delay";
    // Without this, an animation stuck on its first cell would pass the order check too.
    EXPECT_EQ(afterReplay.back(), 3);
}

TEST_F(AnimationTest, FramesOfAMissingPictureAreShownAsTheyCome)
{
    // Frames cut from the blank texture of a missing picture are shown as they come, and texts
    // without a number read as 0: one run, no start delay.
    StartWith("[" +
              Sheet("blank", R"({"autoplay": "false", "interval": "40", "repeat": "x", "delay": "soon"})", "",
                    "anim/missing.png") +
              "]");
    auto blank = Get<ZoAnimation>("blank");
    EventLog log;
    log.Attach(*blank);
    EXPECT_EQ(blank->FrameCount(), 4);
    EXPECT_EQ(blank->GetGameObject()->Transform().Size().x, 1) << "the first frame, clamped to the 1 x 1 texture";
    blank->Invoke("play", {});
    // One run takes 4 x 40 = 160 ms, about 10 frames; the rest would reveal a second run.
    Frames(20);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "each", "complete"}));
    // The last cell starts at x = 48, beyond a texture one pixel wide, so clamping leaves it no
    // width.
    EXPECT_EQ(blank->GetImage()->ActiveSprite()->rect.width, 0) << "the last frame lies outside the texture";
}

TEST_F(AnimationTest, AFailedDownloadLeavesNoPictureAndRaisesNoEvents)
{
    // With archives off, no HTTP client and a cache folder in this test's own directory, there is
    // nowhere left to get the sheet from.
    Render::Request::useBundle = false;
    Render::Request::SetCacheFolder(m_dir / "cache");
    Render::Request::SetHttpClient(nullptr);
    // Must exist before StartWith, since the failure is logged while the story mounts.
    Platform::ConsoleCapture console;
    StartWith("[" + Sheet("none", R"({"interval": "40"})") + "]");
    auto none = Get<ZoAnimation>("none");
    EXPECT_TRUE(console.Contains("anim/sheet.png")) << "the failed download is logged";
    EventLog noEvents;
    noEvents.Attach(*none);
    EXPECT_EQ(none->FrameCount(), 0);
    EXPECT_FALSE(none->GetImage()->GetSprite());
    EXPECT_FALSE(none->GetImage()->Enabled()) << "no blank rectangle in place of the animation";
    // With no frames to play, none of the actions may raise its event.
    for (const char* action : {"play", "pause", "resume", "stop"})
        none->Invoke(action, {});
    Frames(10);
    EXPECT_TRUE(noEvents.events.empty());
    EXPECT_FALSE(none->IsPlaying());
}

TEST_F(AnimationTest, AnElementEndedByItsOwnEventStopsQuietly)
{
    StartWith("[" + Sheet("e", R"({"interval": "40", "repeat": "0"})") + "]");
    // Only a weak pointer is kept, because a shared one in the test would keep the element alive
    // and hide whether it was freed.
    std::weak_ptr<ZoAnimation> weak = Get<ZoAnimation>("e");
    EndOnEachComplete(weak.lock());
    Frames(20);
    EXPECT_TRUE(weak.expired()) << "freed once its last step was over";
    // Runs on after the element is gone, so a timer or step still tied to it would come up here.
    Frames(5);
}

TEST_F(AnimationTest, TheFrameOnShowIsDrawnWhereTheElementStands)
{
    StartWith(
        "[" +
        Sheet("d", R"({"interval": "90"})", R"(, "x": "100", "y": "50", "style": {"width": "32", "height": "32"})") +
        "]");
    auto animation = Get<ZoAnimation>("d");
    // Each call builds a new draw list, so the quad is that of the moment of the call.
    const auto quad = [&] { return DrawnQuad(); };
    const Platform::Render::Point origin = CanvasTopLeft(*animation);
    ASSERT_EQ(quad().size(), 4u);
    EXPECT_EQ(quad()[0].position, (Platform::Render::Point{origin.x + 100, origin.y + 50}));
    // Corner 2 lies opposite corner 0: 100 + 32 and 50 + 32, the style's size and not the cell's
    // 16.
    EXPECT_EQ(quad()[2].position, (Platform::Render::Point{origin.x + 132, origin.y + 82}));
    EXPECT_FLOAT_EQ(quad()[0].uv.x, 0) << "the red frame";
    // Mounting already took up to 3 frames of the autoplay. Six more make 100 to 150 ms, past one
    // interval of 90 and short of two.
    Frames(6);
    // The green cell starts at pixel 16 of 64.
    EXPECT_FLOAT_EQ(quad()[0].uv.x, 0.25f) << "the green frame after one interval";
}

} // namespace
} // namespace StoryTesting
