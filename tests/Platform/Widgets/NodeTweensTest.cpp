#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/NodeTweens.h"
#include "Platform/Widgets/Text.h"
#include "WidgetFixture.h"

using namespace WidgetTesting;

TEST_F(WidgetTest, NodeTweensWriteThroughWeakReferencesAndDieWithTheirTree)
{
    Platform::TweenManager tweens;
    NodeHandle panel = canvasNode->CreateChild("panel");
    auto& group = panel->AddComponent<CanvasGroup>();
    NodeHandle child = panel->CreateChild("child");
    auto& text = child->AddComponent<Text>();
    text.SetText("abcd");

    FadeGroup(tweens, group, 0.0f, 1.0f)->SetEase(Platform::Ease::Linear);
    MoveAnchored(tweens, *child, {100, 0}, 1.0f)->SetEase(Platform::Ease::Linear);
    auto reveal = RevealText(tweens, text, 1.0f);
    reveal->SetEase(Platform::Ease::Linear);
    tweens.Update(0);    // tweens made now start at the next update
    tweens.Update(0.5);
    EXPECT_NEAR(group.Alpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(child->Transform().AnchoredPosition().x, 50.0f, 1e-3f);
    EXPECT_EQ(text.RevealCount(), 2);

    // Killing the panel's tree stops all three, wherever in the tree they act.
    EXPECT_EQ(KillTweensOfTree(tweens, *panel), 3u);
    EXPECT_TRUE(reveal->IsKilled());
    tweens.Update(0.5);
    EXPECT_NEAR(group.Alpha(), 0.5f, 1e-3f);

    // A tween whose node was destroyed runs on without touching it.
    MoveAnchored(tweens, *child, {0, 0}, 1.0f);
    Node::Destroy(child);
    Node::FlushDestroyed();
    tweens.Update(0);
    tweens.Update(1.0);
    EXPECT_TRUE(child.IsGone());
}
