#include "Platform/Core/Console.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Mask.h"
#include "WidgetFixture.h"

using namespace WidgetTesting;

namespace {
std::string TopHit(EventSystem& events, Vec2 point)
{
    const auto hits = events.RaycastAll(point);
    return hits.empty() ? "" : hits.front().node->Name();
}
}  // namespace

TEST_F(WidgetTest, HitTestingFollowsCanvasOrderThenDrawOrder)
{
    // Two overlapping images on the first canvas: the later sibling is drawn above.
    AddImage(*canvasNode, "under", 500, 500, 200, 200);
    AddImage(*canvasNode, "over", 550, 500, 200, 200);
    EXPECT_EQ(TopHit(events, {520, 500}), "over");
    EXPECT_EQ(TopHit(events, {420, 500}), "under");
    EXPECT_EQ(TopHit(events, {1500, 500}), "");

    // A second root canvas with a higher order covers the first; a lower one does not.
    NodeHandle high = Node::Create("high");
    high->AddComponent<Canvas>().SetSortingOrder(10);
    AddImage(*high, "onHigh", 500, 500, 50, 50);
    NodeHandle low = Node::Create("low");
    low->AddComponent<Canvas>().SetSortingOrder(-10);
    AddImage(*low, "onLow", 600, 500, 400, 400);
    EXPECT_EQ(TopHit(events, {500, 500}), "onHigh");
    EXPECT_EQ(TopHit(events, {620, 500}), "over");
    EXPECT_EQ(TopHit(events, {780, 500}), "onLow");

    // A nested canvas with override sorting sorts on its own; one without it stays with its parent.
    NodeHandle nested = canvasNode->CreateChild("nested");
    auto& nestedCanvas = nested->AddComponent<Canvas>();
    nestedCanvas.SetSortingOrder(20);
    AddImage(*nested, "onNested", 1500, 200, 20, 20);
    AddImage(*canvasNode, "afterNested", 1500, 200, 20, 20);
    EXPECT_EQ(TopHit(events, {1500, 200}), "afterNested");
    nestedCanvas.SetOverrideSorting(true);
    EXPECT_EQ(TopHit(events, {1500, 200}), "onNested");

    // An overlay canvas is above screen-space-camera canvases whatever their order.
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    high->GetComponent<Canvas>()->SetRenderMode(RenderMode::ScreenSpaceCamera);
    nestedCanvas.SetSortingOrder(32767);
    EXPECT_EQ(TopHit(events, {620, 500}), "onLow");

    // A disabled raycaster takes its canvas out of hit testing.
    low->AddComponent<GraphicRaycaster>().SetEnabled(false);
    EXPECT_EQ(TopHit(events, {620, 500}), "over");
}

TEST_F(WidgetTest, RaycastBlockingThroughTargetsGroupsAndMasks)
{
    AddImage(*canvasNode, "back", 500, 500, 400, 400);
    NodeHandle panel = canvasNode->CreateChild("panel");
    auto& group = panel->AddComponent<CanvasGroup>();
    NodeHandle front = AddImage(*panel, "front", 500, 500, 100, 100);
    EXPECT_EQ(TopHit(events, {500, 500}), "front");

    front->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(TopHit(events, {500, 500}), "back");
    front->GetComponent<Image>()->SetRaycastTarget(true);

    // A group that does not block lets the pointer through, however transparent the images are.
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(TopHit(events, {500, 500}), "back");
    // A child group that ignores its parents blocks again.
    auto& inner = front->AddComponent<CanvasGroup>();
    inner.SetIgnoreParentGroups(true);
    EXPECT_EQ(TopHit(events, {500, 500}), "front");
    inner.SetIgnoreParentGroups(false);
    EXPECT_EQ(TopHit(events, {500, 500}), "back");
    group.SetBlocksRaycasts(true);
    front->GetComponent<Image>()->SetColor(Platform::Color::Transparent());
    group.SetAlpha(0.0f);
    EXPECT_EQ(TopHit(events, {500, 500}), "front");

    // A mask with a graphic clips hits to its rectangle; without a graphic it does not clip.
    NodeHandle clip = AddImage(*canvasNode, "clip", 1000, 500, 100, 100);
    clip->GetComponent<Image>()->SetRaycastTarget(false);
    clip->AddComponent<Mask>();
    AddImage(*clip, "wide", 1000, 500, 400, 100);
    EXPECT_EQ(TopHit(events, {1040, 500}), "wide");
    EXPECT_EQ(TopHit(events, {1150, 500}), "");
    clip->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(TopHit(events, {1150, 500}), "wide");

    // Inactive nodes take no hits.
    panel->SetActive(false);
    EXPECT_EQ(TopHit(events, {500, 500}), "back");
}

TEST_F(WidgetTest, EnterDownUpClickGoToTheNearestHandlers)
{
    NodeHandle button = AddImage(*canvasNode, "button", 500, 500, 200, 100);
    button->AddComponent<Recorder>(&log, kAllEvents);
    NodeHandle icon = AddImage(*button, "icon", 450, 500, 40, 40);  // no handler: events bubble
    icon->AddComponent<Recorder>(&log, std::set{PointerEventType::Enter, PointerEventType::Exit});

    source.MoveTo(At(1), {100, 100});
    source.MoveTo(At(2), {450, 500});
    source.Click(At(3), {450, 500}, kFrameMs);
    source.MoveTo(At(5), {900, 900});
    Frames(5);
    const std::vector<std::string> expected{"icon:enter",   "button:enter", "button:down", "button:up",
                                            "button:click", "icon:exit",    "button:exit"};
    EXPECT_EQ(log, expected);
}

TEST_F(WidgetTest, ReleasingElsewhereOrDraggingGivesNoClick)
{
    NodeHandle a = AddImage(*canvasNode, "a", 500, 500, 200, 200);
    a->AddComponent<Recorder>(&log, kAllEvents);
    NodeHandle b = AddImage(*canvasNode, "b", 1200, 500, 200, 200);
    b->AddComponent<Recorder>(&log, std::set{PointerEventType::Drop});

    // Press on a, release over b: up goes to a, no click; the drag starts past the threshold.
    source.ButtonDown(At(1), {500, 500});
    source.MoveTo(At(2), {505, 500});   // below the threshold
    source.MoveTo(At(3), {800, 500});   // begin drag + drag
    source.MoveTo(At(4), {1200, 500});  // drag
    source.ButtonUp(At(5), {1200, 500});
    Frames(5);
    const std::vector<std::string> expected{"a:enter", "a:down", "a:exit", "a:begindrag", "a:drag", "a:drag",
                                            "a:up",    "b:drop", "a:enddrag"};
    EXPECT_EQ(log, expected);

    // A drag that comes back over the pressed node still is no click.
    log.clear();
    source.ButtonDown(At(1), {500, 500});
    source.MoveTo(At(2), {600, 500});
    source.MoveTo(At(3), {500, 500});
    source.ButtonUp(At(4), {500, 500});
    Frames(4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:click"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:enddrag"), 1);
}

namespace {
class ThrowsOnDown : public Component {
public:
    bool HandlesPointerEvent(PointerEventType type) const override { return type == PointerEventType::Down; }
    void OnPointerEvent(PointerEventType, PointerEventData&) override { throw std::runtime_error("handler fault"); }
};
} // namespace

TEST_F(WidgetTest, AThrowingPointerHandlerIsLoggedAndTheNodesOtherHandlersStillRun)
{
    NodeHandle node = AddImage(*canvasNode, "panel", 500, 500, 200, 100);
    node->AddComponent<ThrowsOnDown>();
    node->AddComponent<Recorder>(&log, std::set{PointerEventType::Down, PointerEventType::Click});

    Platform::ConsoleCapture capture;
    source.Click(At(1), {500, 500});
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"panel:down", "panel:click"}));
    EXPECT_EQ(capture.Count("A pointer event handler failed: handler fault"), 1u);
}

TEST_F(WidgetTest, ButtonClickListenersRespectInteractableAndMayDestroyTheButton)
{
    NodeHandle node = AddImage(*canvasNode, "ok", 500, 500, 200, 100);
    auto& button = node->AddComponent<Button>();
    int clicks = 0;
    button.OnClick().Add([&] { ++clicks; });
    button.OnClick().Add([] { throw std::runtime_error("listener fault"); });
    button.OnClick().Add([&] { ++clicks; });

    Platform::ConsoleCapture capture;
    source.Click(At(1), {500, 500});
    Frames(1);
    EXPECT_EQ(clicks, 2);  // the failing listener is logged, the others run
    EXPECT_TRUE(capture.Contains("listener fault"));

    button.SetInteractable(false);
    source.Click(At(1), {500, 500});
    Frames(1);
    EXPECT_EQ(clicks, 2);
    button.SetInteractable(true);
    node->AddComponent<CanvasGroup>().SetInteractable(false);
    source.Click(At(1), {500, 500});
    Frames(1);
    EXPECT_EQ(clicks, 2);
    node->RemoveComponent<CanvasGroup>();

    // A listener that destroys its own button: later listeners and the dispatch stay safe.
    button.OnClick().Clear();
    button.OnClick().Add([node] { Node::Destroy(node); });
    button.OnClick().Add([&] { ++clicks; });
    source.Click(At(1), {500, 500});
    Frames(2);
    EXPECT_TRUE(node.IsGone());
    EXPECT_EQ(clicks, 3);
}

TEST_F(WidgetTest, SelectedNameIsTheLastSelectableThatTookAPointerDown)
{
    NodeHandle catcher = AddImage(*canvasNode, "scene-uuid", 960, 540, 1920, 1080);
    catcher->AddComponent<Button>();
    NodeHandle element = AddImage(*catcher, "element", 300, 300, 100, 100);
    element->AddComponent<Recorder>(&log, std::set{PointerEventType::Down});
    AddImage(*canvasNode, "plain", 1800, 1000, 50, 50);

    EXPECT_FALSE(events.SelectedName());
    source.Click(At(1), {960, 540});
    Frames(1);
    EXPECT_EQ(events.SelectedName(), "scene-uuid");
    // A press taken by a non-selectable handler under the same selectable keeps the selection.
    source.Click(At(1), {300, 300});
    Frames(1);
    EXPECT_EQ(events.SelectedName(), "scene-uuid");
    // A press on something that is no selectable clears it.
    source.Click(At(1), {1800, 1000});
    Frames(1);
    EXPECT_FALSE(events.SelectedName());

    source.Click(At(1), {960, 540});
    Frames(1);
    Node::Destroy(catcher);
    EXPECT_FALSE(events.SelectedName());
}
