/*
 * Plays the hero skeleton's animations through an AnimationState and checks bone poses, track
 * times and completion callbacks. SetAnimation puts an entry on a track, Update advances the
 * entries' times, Apply poses the bones and delivers completions, and UpdateWorldTransform turns
 * the local pose into world values. The expected numbers follow from the clips: walk lasts 1 s and
 * moves the hip's x from 0 to 1, while jump lasts 0.5 s and raises its y from 1 to 1.5. Later
 * tests change the state from inside listeners, while Apply is still running.
 */
#include "SkeletonFixture.h"

#include "Platform/Core/Console.h"
#include "Platform/Skeleton/AnimationState.h"
#include "Platform/Skeleton/Skeleton.h"

#include <functional>

using namespace SkeletonTesting;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTolerance = 1e-3f;

class AnimationStateTest : public ::testing::Test {
protected:
    void Step(float seconds)
    {
        state->Update(seconds);
        // A completion listener may reset the state pointer during this call, so nothing after it
        // in Step may use state.
        state->Apply(skeleton);
        // Needed before worldX is read; Apply sets the local values, and the world ones would
        // otherwise be left from the previous step.
        skeleton.UpdateWorldTransform();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Step(kFrame);
    }
    // Dereferences the lookup result unchecked, so the name must be a bone of the hero skeleton.
    const Bone& BoneNamed(const char* name) { return *skeleton.FindBone(name); }

    // Declared first because members are initialised in this order, and both the skeleton and the
    // state are built from it.
    SkeletonDataPtr data = HeroData();
    Skeleton skeleton{data};
    std::shared_ptr<AnimationState> state = std::make_shared<AnimationState>(std::make_shared<AnimationStateData>(data));
};

TEST_F(AnimationStateTest, MixTimesComeFromThePairTableElseTheDefault)
{
    state->Data().SetDefaultMix(0.4f);
    ASSERT_TRUE(state->Data().SetMix("walk", "jump", 0.2f));
    ASSERT_NE(state->SetAnimation(0, "walk", true), nullptr);
    Step(0);
    EXPECT_FLOAT_EQ(state->SetAnimation(0, "jump", false)->MixDuration(), 0.2f);
    Step(0);
    // The table is directional: the 0.2 set for walk to jump does not cover jump to walk, which
    // falls back to the default 0.4.
    EXPECT_FLOAT_EQ(state->SetAnimation(0, "walk", true)->MixDuration(), 0.4f);
}

TEST_F(AnimationStateTest, CrossFadeWeightsOverTime)
{
    ASSERT_TRUE(state->Data().SetMix("walk", "jump", 0.2f));
    state->SetAnimation(0, "walk", false);
    Step(0.5f);  // walk at 0.5 s: hip at x 0.5, turned 90 degrees
    EXPECT_NEAR(BoneNamed("hip").worldX, 0.5f, kTolerance);
    EXPECT_NEAR(BoneNamed("hip").rotation, 90.0f, kTolerance);

    const TrackEntryPtr jump = state->SetAnimation(0, "jump", false);
    Step(0.1f);
    // Half way: walk (0.6 s: x 0.6, turned 72) and jump (0.1 s: y +0.1) both key the translation,
    // so it cross-fades; only walk keys the rotation, so it fades back to the setup 0.
    ASSERT_NE(jump->MixingFrom(), nullptr);
    // At weight 0.5 x is halfway between walk's 0.6 and jump's 0, and y halfway between 1.0 and
    // 1.1.
    EXPECT_NEAR(BoneNamed("hip").x, 0.3f, kTolerance);
    EXPECT_NEAR(BoneNamed("hip").y, 1.05f, kTolerance);
    EXPECT_NEAR(BoneNamed("hip").rotation, 36.0f, kTolerance);

    Step(0.1f);  // the mix is complete
    EXPECT_NEAR(BoneNamed("hip").x, 0.0f, kTolerance);
    EXPECT_NEAR(BoneNamed("hip").y, 1.2f, kTolerance);
    EXPECT_NEAR(BoneNamed("hip").rotation, 0.0f, kTolerance);
    // The old entry is checked after one more step of no time, since reaching full weight and
    // letting go of the previous entry need not fall in the same step.
    Step(0.0f);
    EXPECT_EQ(jump->MixingFrom(), nullptr);
}

TEST_F(AnimationStateTest, UpperTrackMixesOutToEmptyAndTracksAreSparse)
{
    state->SetAnimation(0, "walk", true);
    state->SetAnimation(2, "blink", false);
    // The count is the highest used index plus one, so the unused track 1 is included and reads as
    // null.
    EXPECT_EQ(state->TrackCount(), 3);
    EXPECT_EQ(state->GetCurrent(1), nullptr);
    Step(0.3f);
    EXPECT_NEAR(BoneNamed("head").scaleX, 2.0f, kTolerance);  // blink ended and holds its last pose

    state->SetEmptyAnimation(2, 0.1f);
    Step(0.05f);
    // Half of the 0.1 s mix has passed, so the scale is halfway from blink's 2 back to the setup
    // 1.
    EXPECT_NEAR(BoneNamed("head").scaleX, 1.5f, kTolerance);
    // Ten frames, about 0.17 s, outlast the remaining 0.05 s of the mix; the empty entry then
    // leaves its track by itself.
    Frames(10);
    EXPECT_NEAR(BoneNamed("head").scaleX, 1.0f, kTolerance);
    EXPECT_EQ(state->GetCurrent(2), nullptr);
    EXPECT_NE(state->GetCurrent(0), nullptr);
}

TEST_F(AnimationStateTest, ANewEntryShowsAtOnceAfterUpdateAndApplyAtZero)
{
    state->SetAnimation(0, "walk", true);
    Frames(30);
    state->SetAnimation(0, "jump", false);
    state->Update(0);
    state->Apply(skeleton);
    skeleton.UpdateWorldTransform();
    // No mix time is set, so the switch is a cut: the hip drops from about x 0.5 to jump's 0
    // without time passing.
    EXPECT_NEAR(BoneNamed("hip").worldX, 0.0f, kTolerance);
}

TEST_F(AnimationStateTest, LoopingEntryCompletesEveryLoopAndAOnceOnlyEntryOnce)
{
    int walkCompletions = 0, jumpCompletions = 0;
    const TrackEntryPtr walk = state->SetAnimation(0, "walk", true);
    walk->AddCompleteListener([&](TrackEntry&) { ++walkCompletions; });
    const TrackEntryPtr jump = state->SetAnimation(1, "jump", false);
    jump->AddCompleteListener([&](TrackEntry&) { ++jumpCompletions; });
    Frames(150);  // 2.5 s
    // Walk passes its end at 1 s and 2 s and is halfway through the third loop at 2.5 s. Jump's
    // time stops at its 0.5 s end, so it reports once.
    EXPECT_EQ(walkCompletions, 2);
    EXPECT_EQ(jumpCompletions, 1);
    EXPECT_NEAR(walk->AnimationTime(), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(jump->AnimationTime(), 0.5f);
    EXPECT_NEAR(BoneNamed("hip").y, 1.5f, kTolerance);  // jump holds its end on track 1
}

TEST_F(AnimationStateTest, CompletionHandlerSwitchesTheTrack)
{
    std::vector<std::string> log;
    const TrackEntryPtr walk = state->SetAnimation(0, "walk", true);
    // Declared ahead of the lambda, which captures it by reference: the id is known only once
    // AddCompleteListener has returned, and the listener reads it later to remove itself.
    TrackEntry::ListenerId switcher = 0;
    switcher = walk->AddCompleteListener([&](TrackEntry& entry) {
        log.push_back("walk done");
        entry.RemoveCompleteListener(switcher);
        const TrackEntryPtr jump = state->SetAnimation(0, "jump", false);
        jump->AddCompleteListener([&](TrackEntry&) { log.push_back("jump done"); });
        // Runs a second Update and Apply inside the Apply that is delivering this completion, so
        // the new pose is in place before the listener returns.
        state->Update(0);
        state->Apply(skeleton);
        skeleton.UpdateWorldTransform();
        log.push_back("hip x " + std::to_string(static_cast<int>(BoneNamed("hip").worldX * 100 + 0.5f)));
    });
    // Listens after the switcher: its entry is no longer current when its turn comes.
    walk->AddCompleteListener([&](TrackEntry&) { log.push_back("late walk listener"); });
    // Two seconds cover walk's end at about 1 s and jump's end about 0.5 s later.
    Frames(120);
    EXPECT_EQ(log, (std::vector<std::string>{"walk done", "hip x 0", "jump done"}));
    EXPECT_FALSE(walk->IsCurrent());
    EXPECT_EQ(state->GetCurrent(0)->AnimationName(), "jump");
}

TEST_F(AnimationStateTest, PendingNotificationsCanBeDropped)
{
    std::vector<int> completed;
    for (int track : {0, 1}) {
        // The track number is captured by value, because the loop variable no longer exists when
        // the listener runs.
        state->SetAnimation(track, "walk", true)->AddCompleteListener([&, track](TrackEntry&) {
            completed.push_back(track);
            state->ClearListenerNotifications();
        });
    }
    // One frame more than the 1 s loop, so rounding in the summed frame times cannot leave the
    // clips just short of their end.
    Frames(61);
    EXPECT_EQ(completed, std::vector<int>{0});  // track 1 completed in the same apply; dropped
}

TEST_F(AnimationStateTest, EntryBeingMixedOutRaisesNoCompletion)
{
    ASSERT_TRUE(state->Data().SetMix("walk", "blink", 3.0f));
    int walkCompletions = 0;
    state->SetAnimation(0, "walk", true)->AddCompleteListener([&](TrackEntry&) { ++walkCompletions; });
    Frames(54);  // 0.9 s
    const TrackEntryPtr blink = state->SetAnimation(0, "blink", true);
    // Walk's time goes from 0.9 s to about 1.9 s, past its end at 1 s, while only 1 s of the 3 s
    // mix has passed.
    Frames(60);  // walk wraps past its end while it mixes out
    EXPECT_NE(blink->MixingFrom(), nullptr);
    EXPECT_EQ(walkCompletions, 0);
}

TEST_F(AnimationStateTest, TimeScalesAndSavedTrackTimes)
{
    const TrackEntryPtr walk = state->SetAnimation(0, "walk", true);
    const TrackEntryPtr blink = state->SetAnimation(1, "blink", true);
    blink->SetTimeScale(0.5f);
    Step(0.4f);
    EXPECT_FLOAT_EQ(walk->TrackTime(), 0.4f);
    // The entry's own scale slows this track alone: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(blink->TrackTime(), 0.2f);

    state->SetTimeScale(0);  // paused: times stand still
    Step(1.0f);
    EXPECT_FLOAT_EQ(walk->TrackTime(), 0.4f);
    walk->SetTrackTime(0.25f);
    state->SetTimeScale(2);
    Step(0.1f);
    // The time set during the pause is kept, and the state's scale applies to the next step: 0.25
    // + 0.1 * 2 = 0.45.
    EXPECT_NEAR(walk->TrackTime(), 0.45f, 1e-6f);
    EXPECT_NEAR(BoneNamed("hip").worldX, 0.45f, kTolerance);
}

TEST_F(AnimationStateTest, HoldingTheLastPoseOfAnEndedLoop)
{
    int completions = 0;
    const TrackEntryPtr walk = state->SetAnimation(0, "walk", true);
    walk->AddCompleteListener([&](TrackEntry& entry) {
        ++completions;
        // Looping is turned off along with moving the time to the end; a looping entry would wrap
        // and show the start pose again. Clearing the listeners keeps the now ended entry from
        // calling this one a second time.
        entry.SetLoop(false);
        entry.SetTrackTime(entry.AnimationEnd());
        entry.ClearCompleteListeners();
    });
    Frames(150);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(BoneNamed("hip").worldX, 1.0f, kTolerance);  // walk's end
}

TEST_F(AnimationStateTest, UnknownNamesAndTracksGiveNothing)
{
    Platform::ConsoleCapture console;
    EXPECT_EQ(state->SetAnimation(0, "run", true), nullptr);
    EXPECT_EQ(state->SetAnimation(-1, "walk", true), nullptr);
    // The limit itself is refused, not just the values above it.
    EXPECT_EQ(state->SetAnimation(AnimationState::MaxTracks, "walk", true), nullptr);
    EXPECT_FALSE(state->Data().SetMix("walk", "run", 0.2f));
    // Refused calls must not create tracks as a side effect.
    EXPECT_EQ(state->TrackCount(), 0);
    EXPECT_TRUE(console.Contains("skeleton hero.json: no animation named 'run'"));
    EXPECT_TRUE(console.Contains("track -1 is outside 0 to 999"));
    EXPECT_TRUE(console.Contains("cannot set the mix from 'walk' to 'run'"));
}

// Whatever a completion listener does to the state, the state goes on.
TEST_F(AnimationStateTest, ListenersMayChangeTheStateWhileNotified)
{
    struct Action {
        const char* what;
        std::function<void()> act;
        int calls;  // listeners reached: the second entry is left out once the first changed its track
    };
    const std::vector<Action> actions = {
        {"clear all tracks", [&] { state->ClearTracks(); }, 1},
        {"mix every track out", [&] { state->SetEmptyAnimations(0.1f); }, 1},
        {"set and apply again",
         [&] {
             state->SetAnimation(0, "walk", true);
             state->SetAnimation(1, "blink", false);
             state->Update(0);
             state->Apply(skeleton);
         },
         1},
        // The owner lets go; the delivery in progress finishes on the entries still current.
        {"drop the state", [&] { state.reset(); }, 2},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        // Built anew for each action, since the one before may have cleared its tracks or dropped
        // the state altogether.
        state = std::make_shared<AnimationState>(std::make_shared<AnimationStateData>(data));
        int calls = 0;
        for (int track : {0, 1})
            state->SetAnimation(track, "jump", false)->AddCompleteListener([&calls, act = action.act](TrackEntry&) {
                // Both jumps end in the same frame, so the second call depends on whether the
                // first action left track 1's entry current.
                ++calls;
                act();
            });
        // Stops once an action has reset the state, because Step would dereference a null pointer.
        // Sixty frames are enough for the 0.5 s jumps to finish.
        for (int frame = 0; frame < 60 && state; ++frame) Step(kFrame);
        EXPECT_EQ(calls, action.calls);
    }
}

}  // namespace
