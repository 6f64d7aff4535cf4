/*
 * Feeds pointer input to pictures with event bindings and checks what comes of it. A test starts a
 * scene whose binding list ties an element's event to a probe job, presses, moves or releases
 * through the fixture, and then reads the alpha of the element's canvas group, the shared
 * App::enableLongPress switch and the number of times a named probe ran. Input takes effect when a
 * frame runs and the jobs may need a few more, so probe counts are read after extra frames. The
 * counts grow through a test, so an unchanged number shows that nothing ran again.
 */
#include "Render/Components/EventHandlers/InputFixture.h"

#include "Render/Components/EventHandlers/DragDropHandler.h"
#include "Render/Components/EventHandlers/MouseHandler.h"
#include "Render/Components/EventHandlers/PointerHandler.h"

#include <gtest/gtest.h>

namespace InputTesting {
namespace {

using Render::Components::EventHandlers::DragDropHandler;
using Render::Components::EventHandlers::MouseHandler;
using Render::Components::EventHandlers::PointerHandler;

class ElementInputTest : public InputTest {};

TEST_F(ElementInputTest, AClickDimsWhilePressedRunsTheBindingOnceAndLeavesTheLongPressOff)
{
    StartWithBindings(R"([{"_cid": "b1", "element": "pic", "event": "click", "jobs": [{"type": "probe", "name": "clicked"}]}])");
    Platform::Widgets::CanvasGroup* group = GroupOf("pic");
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.8f);

    // Press runs one frame itself, so the dimming can be read at once: the record's alpha of 0.8
    // times 0.3 gives 0.24.
    Press(OnPic);
    EXPECT_NEAR(group->Alpha(), 0.8f * 0.3f, 1e-5);
    EXPECT_FALSE(App::enableLongPress);
    Release(OnPic);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.8f);
    // The pointer events of a frame come after the director's input step, which re-allowed the long
    // press on the release: the click turns it off again.
    EXPECT_FALSE(App::enableLongPress);
    Frames(2);
    EXPECT_EQ(Ran("clicked"), 1u);

    // A click elsewhere does not run it.
    Click(OnOther);
    Frames(2);
    EXPECT_EQ(Ran("clicked"), 1u);
}

// A fade of the clickable element itself, from its alpha of 0.8 to 0.4 over half a second: the
// fade goes on through a press, and a release puts back the alpha the element is configured with at
// that moment, which the finished fade has made 0.4.
TEST_F(ElementInputTest, AReleaseDuringOrAfterAFadeLeavesTheElementAtTheFadesEnd)
{
    constexpr float MidFade = -1;  // somewhere between the fade's ends
    struct Case {
        const char* name;
        int framesBeforePress;  // the fade started about 5 frames before the first of these
        int framesHeld;
        float held, released;
    };
    const Case cases[] = {
        {"PressedAndReleasedDuringTheFade", 2, 3, MidFade, MidFade},
        // The fade wrote over the dimming and ended at 0.4.
        {"PressedDuringReleasedAfter", 2, 40, 0.4f, 0.4f},
        {"PressedAndReleasedAfter", 40, 3, 0.4f * 0.3f, 0.4f},
    };
    // MidFade is a marker no real alpha can equal, and it is copied unchanged into the cases, so
    // the exact comparison works. The bounds are strict on purpose: a value still dimmed would be
    // at most 0.8 * 0.3 = 0.24 and fail the lower one.
    const auto expectAlpha = [](float alpha, float expected) {
        if (expected == MidFade) {
            EXPECT_GT(alpha, 0.4f);
            EXPECT_LT(alpha, 0.8f);
        } else {
            EXPECT_NEAR(alpha, expected, 1e-5);
        }
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The extra record begins with a comma because StartWithBindings pastes it straight after
        // the records of the two standard pictures.
        StartWithBindings(R"([{"_cid": "b", "element": "fading", "event": "click", "jobs": [{"type": "probe", "name": "clicked"}]}])",
                          R"(, {"_cid": "fading", "type": "img", "texture": "img/a.png", "x": "1000", "y": "500",
                                "style": {"width": "240", "height": "240", "alpha": "0.8"},
                                "effects": [{"type": "animate", "for": "fadeOut", "toAlpha": "0.4", "fromAlpha": "-1",
                                             "tweenConfig": {"duration": "500"}}]})");
        // The middle of the fading picture: 1000 + 240 / 2 and 500 + 240 / 2.
        constexpr Vec2 OnFading {1120, 620};
        Platform::Widgets::CanvasGroup* group = GroupOf("fading");
        ASSERT_NE(group, nullptr);
        // The 5 frames already gone are the 3 of StartScene and the 2 of CentreCanvas, so a case
        // with 2 here presses about 7 frames into the fade.
        Frames(test.framesBeforePress);
        Press(OnFading);
        // Press has already run the first held frame; a case of 3 runs 2 more here.
        Frames(test.framesHeld - 1);
        {
            SCOPED_TRACE("held");
            expectAlpha(group->Alpha(), test.held);
        }
        Release(OnFading);
        {
            SCOPED_TRACE("released");
            expectAlpha(group->Alpha(), test.released);
        }
        // Gives the fade time to end even in the case that released in the middle of it, so all
        // cases share the same final checks.
        Frames(40);
        EXPECT_NEAR(group->Alpha(), 0.4f, 1e-5);
        EXPECT_EQ(Ran("clicked"), 1u);
        // Each case needs a fresh story, or the probe counts and the fade would carry over. The
        // last SetUp pairs with the TearDown that gtest runs after the test body, as does the
        // first one if an assertion returns early.
        TearDown();
        SetUp();
    }
}

TEST_F(ElementInputTest, TwoClickBindingsOnOneElementBothActAndDimTwice)
{
    StartWithBindings(R"([
        {"_cid": "b1", "element": "pic", "event": "click", "jobs": [{"type": "probe", "name": "first"}]},
        {"_cid": "b2", "element": "pic", "event": "click", "jobs": [{"type": "probe", "name": "second"}]}])");
    Press(OnPic);
    // Each binding multiplies the alpha by 0.3 on its own: 0.8 * 0.3 * 0.3 = 0.072. The release
    // has to undo both.
    EXPECT_NEAR(GroupOf("pic")->Alpha(), 0.8f * 0.3f * 0.3f, 1e-5);
    Release(OnPic);
    Frames(3);
    EXPECT_EQ(Ran("first"), 1u);
    EXPECT_EQ(Ran("second"), 1u);
}

TEST_F(ElementInputTest, HoverPressAndReleaseRunTheirBindingsOncePerTrigger)
{
    StartWithBindings(R"([
        {"_cid": "e", "element": "pic", "event": "pointerenter", "jobs": [{"type": "probe", "name": "enter"}]},
        {"_cid": "l", "element": "pic", "event": "pointerleave", "jobs": [{"type": "probe", "name": "leave"}]},
        {"_cid": "d", "element": "pic", "event": "pointerdown", "jobs": [{"type": "probe", "name": "down"}]},
        {"_cid": "u", "element": "pic", "event": "pointerup", "jobs": [{"type": "probe", "name": "up"}]},
        {"_cid": "m", "element": "pic", "event": "pointermove", "jobs": [{"type": "probe", "name": "move"}]}])");
    MoveTo(OnPic);
    // Still inside the picture, which spans 100 to 340 on both axes, so this must not count as a
    // second enter. It is also the movement that the pointermove binding is expected not to
    // answer.
    MoveTo({230, 230});
    EXPECT_FALSE(App::enableLongPress);
    Press({230, 230});
    Release({230, 230});
    MoveTo(Nowhere);
    // The mouse is up, so leaving re-allows the long press.
    EXPECT_TRUE(App::enableLongPress);
    Frames(6);
    for (const char* name : {"enter", "leave", "down", "up"})
        EXPECT_EQ(Ran(name), 1u) << name;
    EXPECT_EQ(Ran("move"), 0u);
}

TEST_F(ElementInputTest, LeavingWithTheButtonHeldKeepsTheLongPressOff)
{
    // The job list is empty because the long press switch is under test here, and the binding
    // installs that even with nothing to run.
    StartWithBindings(R"([{"_cid": "b1", "element": "pic", "event": "click", "jobs": []}])");
    Press(OnPic);
    pointer.MoveTo(Now(), ScreenPoint(Nowhere));
    Frames(1);
    EXPECT_FALSE(App::enableLongPress);
    // The release happens off the picture, so no click follows to turn the long press off again,
    // unlike a release on it.
    Release(Nowhere);
    EXPECT_TRUE(App::enableLongPress);
}

TEST_F(ElementInputTest, AMediaBindingBlocksRaycastsWithoutPointerListeners)
{
    // An event that does not come from the pointer still marks the element as clickable and makes
    // its group block raycasts, but no pointer handler is created. The test calls OnComplete
    // directly, so nothing has to be played.
    StartWithBindings(R"([{"_cid": "c", "element": "pic", "event": "complete", "jobs": [{"type": "probe", "name": "done"}]}])");
    auto pic = current->Elements.GetElement("pic");
    EXPECT_TRUE(pic->hasClickEvent);
    EXPECT_TRUE(GroupOf("pic")->BlocksRaycasts());
    EXPECT_EQ(pic->pointerHandler, nullptr);
    pic->OnComplete();
    Frames(2);
    EXPECT_EQ(Ran("done"), 1u);
}

TEST_F(ElementInputTest, EnablingInputTwiceLeavesOneAdapterOfEachKind)
{
    StartWithBindings("[]");
    auto pic = current->Elements.GetElement("pic");
    pic->InputEventsEnable();
    // Clearing the flag makes the second call find input marked as not enabled, so it goes through
    // the set-up again over the adapters of the first call.
    pic->inputEventsEnabled = false;
    pic->InputEventsEnable();
    Frames(1);
    Platform::Scene::Node* node = pic->GetGameObject().Get();
    ASSERT_NE(node, nullptr);
    size_t pointers = 0, drags = 0;
    for (const auto& component : node->Components()) {
        // The && yields 0 or 1, so each live adapter adds one. Removed components can still be in
        // the list and must not be counted.
        pointers += dynamic_cast<PointerHandler*>(component.get()) && !component->IsRemoved();
        drags += dynamic_cast<DragDropHandler*>(component.get()) && !component->IsRemoved();
    }
    EXPECT_EQ(pointers, 1u);
    EXPECT_EQ(drags, 1u);
}

TEST_F(ElementInputTest, AfterAHandoffTheNewBindingAddsTheLongPressSwitchAgain)
{
    // One text serves as the scene's binding list and later as the job list, so the binding made
    // after the handoff is the same as the first. A final count of 1 shows that the old one no
    // longer answers; two live bindings would give 2.
    const std::string binding = R"([{"_cid": "b1", "element": "pic", "event": "click", "jobs": [{"type": "probe", "name": "clicked"}]}])";
    StartWithBindings(binding);
    auto pic = current->Elements.GetElement("pic");
    pic->Handoff(current.get());
    EXPECT_FALSE(pic->hasClickEvent);
    RunJobs(binding);
    Press(OnPic);
    EXPECT_FALSE(App::enableLongPress);
    Release(OnPic);
    Frames(2);
    EXPECT_EQ(Ran("clicked"), 1u);
}

// An element kind that holds others, as components and groups do: a node with a canvas group that
// lets the pointer through until something inside is bound.
class Holder : public Render::Components::GameObjects::ZoGameObject {
public:
    Holder(ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        zoType = "holder";
        // Called from this constructor so that virtual calls made during Init reach Holder's
        // overrides; from the base constructor they would not.
        Init();
    }
    void Prepare() override
    {
        _container = Platform::Scene::Node::Create(GetFormattedId());
        _container.Get()->AddComponent<Platform::Widgets::CanvasGroup>().SetBlocksRaycasts(false);
    }
    void OnDestroyed() override
    {
        // The node may already be gone, for example when it sat under another holder's node that
        // was destroyed first.
        if (Platform::Scene::Node* node = _container.Get())
            node->Destroy();
        ZoGameObject::OnDestroyed();
    }
};

TEST_F(ElementInputTest, AChildTwoHoldersDeepTakesClicks)
{
    StartWithBindings("[]");
    auto outer = Make<Holder>(R"({"_cid": "outer", "type": "holder"})");
    auto inner = Make<Holder>(R"({"_cid": "inner", "type": "holder"})");
    auto pic = current->Elements.GetElement("pic");
    Platform::Scene::Node* picNode = pic->GetGameObject().Get();
    Platform::Scene::Node* parent = picNode->Parent();
    outer->GetGameObject().Get()->SetParent(parent, Platform::Scene::KeepWorld::No);
    inner->GetGameObject().Get()->SetParent(outer->GetGameObject().Get(), Platform::Scene::KeepWorld::No);
    // Keeping the world place leaves the picture where OnPic points, although it now hangs two
    // nodes deeper.
    picNode->SetParent(inner->GetGameObject().Get(), Platform::Scene::KeepWorld::Yes);
    // The parent ids repeat the nesting of the nodes. Both are set, and the holders registered,
    // before the binding runs, since it has to open the holders above the picture to the pointer.
    inner->parentId = "outer";
    pic->parentId = "inner";
    ASSERT_TRUE(current->Elements.AddElement(outer));
    ASSERT_TRUE(current->Elements.AddElement(inner));

    RunJobs(R"([{"_cid": "b1", "element": "pic", "event": "click", "jobs": [{"type": "probe", "name": "deep"}]}])");
    EXPECT_TRUE(outer->hasClickEvent);
    EXPECT_TRUE(inner->hasClickEvent);
    Click(OnPic);
    Frames(2);
    EXPECT_EQ(Ran("deep"), 1u);
    // The picture goes back to its old parent first, so that it is not under the holders' nodes
    // when those are destroyed.
    picNode->SetParent(parent, Platform::Scene::KeepWorld::Yes);
    current->Elements.RemoveElement(outer);
    current->Elements.RemoveElement(inner);
    outer->Destroy();
    inner->Destroy();
}

TEST_F(ElementInputTest, TheWheelRaisesItsAxisWhereverThePointerIs)
{
    StartWithBindings("[]");
    Platform::Scene::Node* node = current->Elements.GetElement("pic")->GetGameObject().Get();
    auto& wheel = node->AddComponent<MouseHandler>();
    std::vector<float> seen;
    wheel.OnMouseWheel.Add([&](float axis) { seen.push_back(axis); });
    pointer.MoveTo(Now(), ScreenPoint(Nowhere)).Wheel(Now(), 2);
    Frames(1);
    // Frames without wheel input must raise nothing; a repeated event would make the list longer
    // than two.
    Frames(2);
    pointer.Wheel(Now(), -1);
    Frames(1);
    ASSERT_EQ(seen.size(), 2u);
    // A wheel step counts as 0.1 with its sign kept: 2 steps give 0.2 and -1 gives -0.1.
    EXPECT_FLOAT_EQ(seen[0], 0.2f);
    EXPECT_FLOAT_EQ(seen[1], -0.1f);
    // From here the reference to the handler must not be used. The wheel step that follows checks
    // that the listener is no longer called.
    node->RemoveComponent(wheel);
    pointer.Wheel(Now(), 1);
    Frames(2);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace InputTesting
