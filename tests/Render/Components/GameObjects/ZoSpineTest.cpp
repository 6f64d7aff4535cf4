// Skeletal animations in a running story, over the hero fixture (walk 1 s, jump 0.5 s, blink
// 0.25 s; skins hat, helmet and cape): tracks with their repeats and events, skins, mixes, pause
// and resume by track times, the start delay, unknown names, the layout, the data handed again by
// a render, the handoff to the next scene, and skeletons that cannot be shown.
#include "MediaFixture.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

using Platform::Skeleton::AnimationState;
using Platform::Skeleton::TrackEntryPtr;

// The extra fields go straight after the url's closing quote, so they must begin with a comma or
// be empty. Spine("s", R"(, "delay": "500")") gives a record with the id s, the type, the hero url
// and the delay.
std::string Spine(const std::string& id, const std::string& more, const std::string& url = "spine/hero")
{
    return R"({"_cid": ")" + id + R"(", "type": "spine", "url": ")" + url + "\"" + more + "}";
}

// Works only for an element whose skeleton could be loaded; without one there is no graphic to go
// through.
AnimationState& State(const ZoSpine& spine) { return *spine.GetSkeletonGraphic()->GetAnimationState(); }

// Gives null for a track on which nothing plays, which the tests use to see that a track is empty.
TrackEntryPtr Track(const ZoSpine& spine, int track) { return State(spine).GetCurrent(track); }

// The value is in skeleton units, 100 editor pixels to one.
float HipX(const ZoSpine& spine) { return spine.GetSkeletonGraphic()->GetSkeleton()->FindBone("hip")->x; }

// Time passes only through Frames, at 60 to the second, so Frames(24) is 0.4 s. Most tests attach
// their log after StartWith, by which time an autoplaying element has already raised its "start";
// that event is then missing from the expected lists.
class SpineTest : public MediaTest {};

// A repeat of 2 means three runs: "each" comes at 1, 2 and 3 s, and "complete" follows the third.
// The frame counts stop well between those moments.
TEST_F(SpineTest, TracksCountTheirLoopsAndEndAfterTheirRepeats)
{
    // Autoplay is off so that the log can be attached first and catch the "start" of the explicit
    // play.
    StartWith("[" + Spine("s", R"(, "autoplay": "false", "anims": [
        {"key": "walk", "trackId": "0", "repeat": "2"},
        {"key": "blink", "trackId": "1", "repeat": "0", "postCompleteAction": "disappear"}])") +
              "]");
    auto spine = Get<ZoSpine>("s");
    EventLog log;
    log.Attach(*spine);
    spine->Invoke("play", {});
    // Blink needs 0.25 s and its mix-out 0.1 s, so the track is empty from 0.35 s on.
    Frames(24); // 0.4 s: blink played once and mixed out over 0.1 s
    EXPECT_FALSE(Track(*spine, 1)) << "a track that disappears is empty after its mix-out";
    EXPECT_EQ(log.events, (std::vector<std::string>{"start"})) << "track 1 raises no element events";
    // That makes 24 + 147 = 171 frames, just short of the end of the third run, so the track still
    // loops.
    Frames(147); // 2.85 s
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "each", "each"}));
    EXPECT_TRUE(Track(*spine, 0)->Loop());
    // At 201 frames the third run is over. The entry stays on its track but no longer loops, which
    // is what lets it hold its last pose.
    Frames(30); // 3.35 s
    EXPECT_EQ(log.events, (std::vector<std::string>{"start", "each", "each", "each", "complete"}));
    const TrackEntryPtr walk = Track(*spine, 0);
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->AnimationName(), "walk");
    EXPECT_FALSE(walk->Loop());
    Frames(60);
    EXPECT_FLOAT_EQ(walk->AnimationTime(), walk->AnimationEnd()) << "the last pose holds";
    EXPECT_NEAR(HipX(*spine), 1.0f, 1e-4f) << "walk's end moves the hip 100 editor pixels";
    EXPECT_EQ(log.Count("complete"), 1u);
    EXPECT_TRUE(spine->IsCompleted());
}

// A missing repeat means no end, unlike a repeat of "0", which plays once.
TEST_F(SpineTest, WithoutRepeatTracksLoopForeverInactiveAnimsWaitAndUnusedTracksMixOut)
{
    StartWith("[" + Spine("s", R"(, "anims": [{"key": "walk", "trackId": "0"},
        {"key": "jump", "trackId": "1", "isActive": false}, {"key": "blink", "trackId": "2"}])") +
              "]");
    auto spine = Get<ZoSpine>("s");
    EventLog log;
    log.Attach(*spine);
    // Stopping half a second after the fifth run ends keeps the count at 5 even if the start is
    // off by a few frames.
    Frames(330); // 5.5 s
    EXPECT_EQ(log.Count("each"), 5u);
    EXPECT_EQ(log.Count("complete"), 0u);
    EXPECT_FALSE(Track(*spine, 1)) << "an inactive anim is not started";
    ASSERT_TRUE(Track(*spine, 2));
    EXPECT_EQ(Track(*spine, 2)->AnimationName(), "blink");

    // Track 2 is no longer configured: the next play mixes it out.
    spine->PatchConfig(Payload(R"({"anims": [{"key": "walk", "trackId": "0"}]})"));
    // The patch alone leaves track 2 running; it is play that compares the tracks with the
    // configured list.
    spine->Invoke("play", {});
    EXPECT_NE(Track(*spine, 2)->AnimationName(), "blink") << "mixing to the empty animation";
    // Ten frames are about 0.17 s, longer than the mix-out of 0.1 s.
    Frames(10);
    EXPECT_FALSE(Track(*spine, 2));
    EXPECT_EQ(Track(*spine, 0)->AnimationName(), "walk");
}

// Skins are combined in the order of their list, and a set equal to the current one is not applied
// again. Mix times come in milliseconds and are kept in seconds.
TEST_F(SpineTest, SkinsCombineOnceAndMixesFollowTheirPayload)
{
    Platform::ConsoleCapture console;
    StartWith("[" + Spine("s", R"(, "skins": ["hat", "cape", "missing"], "mixDuration": "200",
        "anims": [{"key": "walk", "trackId": "0"}])") +
              "]");
    auto spine = Get<ZoSpine>("s");
    Platform::Skeleton::Skeleton& skeleton = *spine->GetSkeletonGraphic()->GetSkeleton();
    // Only the names that were found are kept, in the order of the record.
    EXPECT_EQ(spine->CurrentSkins(), (std::vector<std::string>{"hat", "cape"}));
    EXPECT_TRUE(console.Contains("no skin missing")) << "the unknown name is logged and skipped";
    ASSERT_TRUE(skeleton.FindSlot("hat")->attachment);
    EXPECT_TRUE(skeleton.FindSlot("cape")->attachment);

    // The same set again changes nothing: the slots are not put back to their setup pose.
    skeleton.FindSlot("cape")->attachment = nullptr;
    // The cape was taken off by hand as a marker: applying the set anew would put it back on.
    spine->Invoke("setSkin", {});
    EXPECT_FALSE(skeleton.FindSlot("cape")->attachment);

    // A list edited at run time takes effect at the next "setSkin": helmet's hat replaces hat's.
    spine->Invoke("addDelArrayList",
                  Payload(R"({"addDelArrayList": {"key": "skins", "add": ["helmet"], "del": ["missing"]}})"));
    spine->Invoke("setSkin", {});
    EXPECT_EQ(spine->CurrentSkins(), (std::vector<std::string>{"hat", "cape", "helmet"}));
    // Hat and helmet both fill the slot "hat". This red value belongs to helmet, the later name in
    // the list, so the later skin wins.
    EXPECT_FLOAT_EQ(skeleton.FindSlot("hat")->attachment->color.r, 128.0f / 255.0f);
    EXPECT_TRUE(skeleton.FindSlot("cape")->attachment) << "a new set starts from the setup pose";

    const auto& data = *spine->GetSkeletonGraphic()->GetSkeletonData();
    const auto& mixes = State(*spine).Data();
    EXPECT_FLOAT_EQ(mixes.DefaultMix(), 0.2f);
    // The 0.2 s apply between different animations; walk following walk has a mix of its own, 0,
    // and so does not blend with itself.
    EXPECT_FLOAT_EQ(mixes.GetMix(*data.FindAnimation("walk"), *data.FindAnimation("walk")), 0);
    // A "setMix" payload and the mix it should leave, in seconds.
    struct Case {
        const char* payload;
        float seconds;
    };
    // A duration of "250" becomes 0.25 s. A missing or unreadable one gives 1 s, not the element's
    // default of 0.2 s.
    for (const Case& each :
         std::vector<Case>{{R"({"fromName": "walk", "toName": "jump", "duration": "250"})", 0.25f},
                           {R"({"fromName": "jump", "toName": "walk"})", 1.0f},
                           {R"({"fromName": "jump", "toName": "blink", "duration": "soon"})", 1.0f}}) {
        spine->Invoke("setMix", Payload(each.payload));
        // Parsed a second time only to read the two names for the lookup.
        const Render::Structs::Game::Element payload = Payload(each.payload);
        EXPECT_FLOAT_EQ(mixes.GetMix(*data.FindAnimation(*payload.fromName), *data.FindAnimation(*payload.toName)),
                        each.seconds)
            << each.payload;
    }
    spine->Invoke("setMix", Payload(R"({"fromName": "run", "toName": "walk", "duration": "5"})"));
    EXPECT_TRUE(console.Contains("run")) << "an unknown animation sets no mix and is logged";
}

// Pause saves the time of each track and resume writes it back, whereas stop leaves nothing to
// resume and only play gets the element going again.
TEST_F(SpineTest, PauseAndResumeKeepTheTrackTimesAndStopFreezes)
{
    StartWith("[" + Spine("s", R"(, "anims": [{"key": "walk", "trackId": "0"}, {"key": "jump", "trackId": "1"}])") +
              "]");
    auto spine = Get<ZoSpine>("s");
    EventLog log;
    log.Attach(*spine);
    // After 72 frames, 1.2 s, walk is in its second run. Track times do not wrap at the end of a
    // run, so the value is above 1.
    Frames(72);
    spine->Invoke("pause", {});
    const float walkTime = Track(*spine, 0)->TrackTime();
    const float jumpTime = Track(*spine, 1)->TrackTime();
    EXPECT_GT(walkTime, 1.0f);
    spine->PatchConfig(Payload(R"({"timeScale": "2"})"));
    Frames(30);
    EXPECT_FLOAT_EQ(State(*spine).TimeScale(), 0) << "a patch while paused keeps the skeleton frozen";
    EXPECT_FLOAT_EQ(Track(*spine, 0)->TrackTime(), walkTime);
    // Both times are spoiled on purpose: only a resume that restores the saved values can bring
    // them back.
    Track(*spine, 0)->SetTrackTime(0);
    Track(*spine, 1)->SetTrackTime(0);
    spine->Invoke("resume", {});
    EXPECT_FLOAT_EQ(Track(*spine, 0)->TrackTime(), walkTime) << "the saved times come back";
    EXPECT_FLOAT_EQ(Track(*spine, 1)->TrackTime(), jumpTime);
    // The speed patched in during the pause takes effect now, so the six frames below, 0.1 s, move
    // the track by 0.2 s.
    EXPECT_FLOAT_EQ(State(*spine).TimeScale(), 2);
    Frames(6);
    EXPECT_NEAR(Track(*spine, 0)->TrackTime(), walkTime + 0.2f, 1e-4f);

    spine->Invoke("stop", {});
    const float stoppedAt = Track(*spine, 0)->TrackTime();
    // After a stop neither call changes the state or raises an event, so the list at the end has
    // just one "resume" and one "pause".
    spine->Invoke("resume", {});
    spine->Invoke("pause", {});
    Frames(30);
    EXPECT_FLOAT_EQ(Track(*spine, 0)->TrackTime(), stoppedAt) << "the pose freezes; resume after stop does nothing";
    spine->Invoke("play", {});
    Frames(6);
    EXPECT_NEAR(Track(*spine, 0)->TrackTime(), 0.2f, 1e-4f) << "play starts the tracks again";
    // The one "each" is walk's first run. Jump finished runs too, but on track 1, which raises no
    // element events.
    EXPECT_EQ(log.events, (std::vector<std::string>{"each", "pause", "resume", "stop", "start"}));
}

// Both elements wait 500 ms, or 30 frames, before their tracks start. A stop cancels that start; a
// pause lets it happen but holds time at zero.
TEST_F(SpineTest, StopAndPauseDuringTheStartDelayHold)
{
    const std::string delayed = R"(, "delay": "500", "anims": [{"key": "walk", "trackId": "0"}])";
    StartWith("[" + Spine("stopped", delayed) + "," + Spine("paused", delayed) + "]");
    auto stopped = Get<ZoSpine>("stopped");
    auto paused = Get<ZoSpine>("paused");
    EXPECT_TRUE(stopped->IsPlaying());
    // Loop tells the two states apart: the entry that shows the first pose does not loop, while a
    // started track without a repeat does.
    EXPECT_FALSE(Track(*stopped, 0)->Loop()) << "the first pose waits for the delay";
    stopped->Invoke("stop", {});
    paused->Invoke("pause", {});
    // A full second, so the delay has passed for both elements.
    Frames(60);
    EXPECT_FALSE(Track(*stopped, 0)->Loop()) << "a stop during the delay keeps the tracks from starting";
    EXPECT_FLOAT_EQ(Track(*stopped, 0)->TrackTime(), 0);
    ASSERT_TRUE(Track(*paused, 0)->Loop()) << "the tracks were set when the delay passed";
    EXPECT_TRUE(paused->IsPaused());
    EXPECT_FLOAT_EQ(State(*paused).TimeScale(), 0) << "but the pause holds";
    EXPECT_FLOAT_EQ(Track(*paused, 0)->TrackTime(), 0);
    paused->Invoke("resume", {});
    Frames(6);
    EXPECT_NEAR(Track(*paused, 0)->TrackTime(), 0.1f, 1e-4f);
}

// Covers an unknown name at the start, where its track stays empty, and one in a later switch,
// where the running animation has to carry on.
TEST_F(SpineTest, UnknownAnimationsAreSkippedAndASwitchToOneKeepsTheTrack)
{
    Platform::ConsoleCapture console;
    StartWith("[" + Spine("s", R"(, "anims": [{"key": "fly", "trackId": "0"}, {"key": "walk", "trackId": "1"}])") +
              "," + Spine("w", R"(, "anims": [{"key": "walk", "trackId": "0"}])") + "]");
    auto skipped = Get<ZoSpine>("s");
    EXPECT_TRUE(console.Contains("fly"));
    EXPECT_FALSE(Track(*skipped, 0));
    ASSERT_TRUE(Track(*skipped, 1));
    EXPECT_EQ(Track(*skipped, 1)->AnimationName(), "walk");

    auto switched = Get<ZoSpine>("w");
    EventLog log;
    log.Attach(*switched);
    // No play follows this patch: a running track picks up its new animation when its current run
    // completes.
    switched->PatchConfig(Payload(R"({"anims": [{"key": "fly", "trackId": "0"}]})"));
    // 130 frames are about 2.2 s, so walk completes twice and the switch to the unknown name fails
    // each time.
    Frames(130);
    EXPECT_EQ(Track(*switched, 0)->AnimationName(), "walk");
    EXPECT_EQ(log.Count("each"), 2u) << "the track's listener stayed after the failed switch";
    switched->PatchConfig(Payload(R"({"anims": [{"key": "jump", "trackId": "0"}]})"));
    // The total is now 190 frames, about 3.2 s. Walk completes at 3 s and jump takes over; its own
    // first run would end only at 3.5 s, so the count stops at 3.
    Frames(60);
    EXPECT_EQ(Track(*switched, 0)->AnimationName(), "jump") << "a known animation takes over at the next completion";
    EXPECT_EQ(log.Count("each"), 3u);
}

// An axis is scaled by the configured size over the size of the skeleton's bounds; without a
// usable size it stays at 1.
TEST_F(SpineTest, TheLayoutScalesByTheBoundsAndKeepsAxesWithoutASize)
{
    // One element of the scene and the scale its layout should reach.
    struct Case {
        const char* id;
        const char* more;
        const char* url;
        Platform::Scene::Vec2 scale;
    };
    // The hero is 80 x 220, so "sized" gets 160 / 80 = 2 and 440 / 220 = 2. Zero and negative
    // sizes count as none. "flipped" gets 40 / 80 = 0.5 with its sign turned on x, and without a
    // height it keeps 1 on y.
    const std::vector<Case> cases = {
        {"sized", R"(, "anchor": [0.5, 0.5], "style": {"width": "160", "height": "440"})", "spine/hero", {2, 2}},
        {"unsized", R"(, "style": {"width": "0", "height": "-5"})", "spine/hero", {1, 1}},
        {"flat", R"(, "style": {"width": "100", "height": "100"})", "spine/flat", {1, 2}},
        {"flipped", R"(, "style": {"width": "40", "flipX": "true"})", "spine/hero", {-0.5f, 1}},
    };
    std::string elements = "[";
    for (const Case& each : cases)
        elements += (elements.size() > 1 ? "," : "") + Spine(each.id, each.more, each.url);
    StartWith(elements + "]");
    for (const Case& each : cases)
        EXPECT_EQ(Get<ZoSpine>(each.id)->GetGameObject()->Transform().LocalScale(), each.scale) << each.id;
    // Bounds x -40, y -10, 80 x 220 with the anchor at the middle.
    auto sized = Get<ZoSpine>("sized");
    // The middle of the bounds lies at x = -40 + 40 = 0 and y = -10 + 110 = 100 from the
    // skeleton's origin, so moving the node by -100 puts that middle on the element's pivot.
    EXPECT_EQ(sized->GetSpineNode()->Transform().AnchoredPosition(), (Platform::Scene::Vec2{0, -100}));
    // The rectangle keeps the size of the bounds; the configured 160 x 440 comes about through the
    // scale alone.
    EXPECT_EQ(sized->GetGameObject()->Transform().Size(), (Platform::Scene::Vec2{80, 220}));
}

// A render hands over the same data again. Rebuilding the skeleton then would throw the animation
// back to its start, so the same objects must stay in place.
TEST_F(SpineTest, DataHandedAgainKeepsTheRunningSkeletonAndItsTracks)
{
    StartWith("[" + Spine("s", R"(, "anims": [{"key": "walk", "trackId": "0"}])") + "]");
    auto spine = Get<ZoSpine>("s");
    Frames(30);
    const Platform::Skeleton::Skeleton* skeleton = spine->GetSkeletonGraphic()->GetSkeleton();
    // The entry itself is kept, so the later comparison notices a track that was started afresh
    // with the same animation.
    const TrackEntryPtr walk = Track(*spine, 0);
    const float time = walk->TrackTime();
    spine->Render(std::nullopt, false, false);
    Frames(6);
    EXPECT_EQ(spine->GetSkeletonGraphic()->GetSkeleton(), skeleton);
    EXPECT_EQ(Track(*spine, 0), walk);
    EXPECT_NEAR(walk->TrackTime(), time + 0.1f, 1e-4f);
}

// Elements in consecutive scenes with the same handoff key share one object: the old element takes
// over the new record and runs the listed actions.
TEST_F(SpineTest, AHandedOverSkeletonPlaysOnAndRunsItsHandoffActions)
{
    Start(std::string(R"({"app": {"uuid": "handoff", "default_lang": "en"}, "appMaterials": )") + SkeletonMaterials +
          R"(, "scenes": [
      {"uuid": "h1", "type": "default", "seq": 0, "elements": [)" +
          Spine("k1", R"(, "handoffKey": "hero", "anims": [{"key": "walk", "trackId": "0"}])") + R"(]},
      {"uuid": "h2", "type": "default", "seq": 1, "elements": [)" +
          Spine("k2",
                R"(, "handoffKey": "hero", "skins": ["hat"], "handoffConfig": {"actions": ["setSkin", "play", "jump"]},
                 "anims": [{"key": "jump", "trackId": "0"}])") +
          "]}]}");
    // Less than one run of walk, so no "each" gets into the log before the handoff.
    Frames(40);
    auto kept = Get<ZoSpine>("k1");
    EventLog log;
    log.Attach(*kept);
    const Platform::Skeleton::Skeleton* skeleton = kept->GetSkeletonGraphic()->GetSkeleton();
    Click();
    Frames(5);
    ASSERT_EQ(Current(), "h2");
    // The new id finds the very object made for k1, so the log attached to it earlier goes on
    // recording.
    EXPECT_EQ(Get<ZoSpine>("k2"), kept) << "adopted with the new record";
    EXPECT_EQ(kept->GetGameObject()->Name(), "spine:k2:h2");
    EXPECT_EQ(kept->GetSkeletonGraphic()->GetSkeleton(), skeleton) << "the same skeleton plays on";
    EXPECT_EQ(kept->CurrentSkins(), std::vector<std::string>{"hat"});
    EXPECT_EQ(log.events, std::vector<std::string>{"start"}) << "its \"play\" action started it again";
    EXPECT_EQ(Track(*kept, 0)->AnimationName(), "jump");
    EXPECT_EQ(kept->Lifecycle(), "mounted");
}

// One url leads to binary skeleton data and one to nothing known. In both cases the element exists
// without a graphic, fully transparent.
TEST_F(SpineTest, SkeletonsThatCannotBeShownStayInvisibleAndIdle)
{
    Platform::ConsoleCapture console;
    StartWith("[" + Spine("binary", "", "spine/binary") + "," + Spine("unknown", "", "spine/none") + "]");
    EXPECT_TRUE(console.Contains("spine/hero.bytes is binary skeleton data"));
    for (const char* id : {"binary", "unknown"}) {
        auto spine = Get<ZoSpine>(id);
        EventLog log;
        log.Attach(*spine);
        EXPECT_FLOAT_EQ(spine->GetGameObject()->GetComponent<Platform::Widgets::CanvasGroup>()->Alpha(), 0) << id;
        EXPECT_FALSE(spine->GetSkeletonGraphic()) << id;
        // Each action has to cope with the missing graphic. The names are there for "setMix"; the
        // other actions get the same payload.
        for (const char* action : {"play", "pause", "resume", "stop", "setSkin", "setMix"})
            spine->Invoke(action, Payload(R"({"fromName": "walk", "toName": "jump"})"));
        EXPECT_TRUE(log.events.empty()) << id;
        EXPECT_FALSE(spine->IsPlaying()) << id;
    }
}

// The element is ended from inside its own completion event, while its track is still being
// processed.
TEST_F(SpineTest, AnElementEndedByItsOwnEventStopsQuietly)
{
    StartWith("[" + Spine("s", R"(, "anims": [{"key": "blink", "trackId": "0", "repeat": "0"}])") + "]");
    // Only a weak pointer is kept, since a shared one held here would keep the element alive and
    // hide whether it was released.
    std::weak_ptr<ZoSpine> weak = Get<ZoSpine>("s");
    EndOnEachComplete(weak.lock());
    // Blink ends after 15 frames, so half a second is ample for the event and the end it causes.
    Frames(30);
    EXPECT_TRUE(weak.expired());
    // Nothing is checked after these frames: they give anything still tied to the ended element a
    // chance to run.
    Frames(5);
}

// Checks the drawn vertices and not the transforms, so the layout, the bounds and the canvas have
// to agree with each other.
TEST_F(SpineTest, TheSkeletonIsDrawnInsideItsElement)
{
    // Bounds x -40, y -10, 80 x 220: the element's rectangle runs from (400, 300) to (480, 520) and
    // the skeleton's origin sits 40 right of its left and 10 above its bottom, so the body (32 x 32
    // on the hip, 100 above the origin, drawn first) is centred on (440, 410).
    StartWith("[" + Spine("d", R"(, "x": "400", "y": "300", "autoplay": "false")") + "]");
    auto spine = Get<ZoSpine>("d");
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre. With fewer than
    // four vertices a default point is returned, so the indexing stays in range.
    const auto centre = [&] {
        const std::vector<Platform::Render::Vertex> body = DrawnQuad();
        // An ASSERT cannot be used here because the lambda returns a value.
        EXPECT_EQ(body.size(), 4u);
        return body.size() < 4 ? Platform::Render::Point{}
                               : Platform::Render::Point{(body[0].position.x + body[2].position.x) / 2,
                                                         (body[0].position.y + body[2].position.y) / 2};
    };
    const Platform::Render::Point origin = CanvasTopLeft(*spine);
    EXPECT_EQ(centre(), (Platform::Render::Point{origin.x + 440, origin.y + 410}));
    // Anchored at its bottom right, the element ends at its position.
    spine->PatchConfig(Payload(R"({"anchor": [1, 1]})"));
    spine->Render(std::nullopt, false, false);
    // The anchor moves from the top left to the bottom right corner, so everything shifts by the
    // whole size of 80 x 220: the body's centre goes from (440, 410) to (360, 190).
    EXPECT_EQ(centre(), (Platform::Render::Point{origin.x + 440 - 80, origin.y + 410 - 220}));
}

} // namespace
} // namespace StoryTesting
