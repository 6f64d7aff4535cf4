/*
 * Checks the fast-forward ring: how Singleton finds or makes it, how SetFill sets its fill, tip
 * and font, and how it follows the pointer. Singleton uses a ring already in the scene and
 * otherwise builds one under a LoadingView node with its own canvas. SetFill does most of the
 * work, since it also shows a hidden ring and looks up a tip that was not wired. Positions are
 * read after the canvases have been updated.
 */
#include "../Popup/OverlayFixture.h"

#include "Render/View/LoadingView/LoadingCycle.h"

#include "Platform/Widgets/Canvas.h"

namespace {

using namespace OverlayTesting;
using Render::View::LoadingView::LoadingCycle;

class LoadingCycleTest : public OverlayTest {
protected:
    static float MaskFill(LoadingCycle& ring) { return ring.UImg_Mask->FillAmount(); }
    static std::string Tip(LoadingCycle& ring) { return ring.tip->GetText(); }
};

TEST_F(LoadingCycleTest, WithoutARingInTheSceneOneIsMadeOnItsOwnCanvas)
{
    LoadingCycle* ring = LoadingCycle::Singleton();
    ASSERT_NE(ring, nullptr);
    // A second call must return the same ring and not build another one.
    EXPECT_EQ(LoadingCycle::Singleton(), ring);
    EXPECT_EQ(ring->GetNode().Path(), "LoadingView/LoadingCycle(Clone)");
    const Node* view = Node::FindByPath("LoadingView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetComponent<Platform::Widgets::Canvas>()->SortingOrder(), 32767);
    EXPECT_NE(view->GetComponent<Platform::Widgets::CanvasScaler>(), nullptr);
    Platform::Widgets::Canvas::UpdateAllCanvases();
    EXPECT_EQ(ring->GetNode().Transform().LocalPosition(), (Vec2{0, 0}));

    // Gone with its scene: the next call makes a new one.
    Node::FindByPath("LoadingView")->Destroy();
    // The old pointer is not used from here on, because its node was destroyed with LoadingView.
    // SetFill on the new ring then shows that it is complete and not just non-null.
    LoadingCycle* again = LoadingCycle::Singleton();
    ASSERT_NE(again, nullptr);
    again->SetFill(0.5f, "default");
    EXPECT_EQ(Tip(*again), "Fast-Forward");
}

TEST_F(LoadingCycleTest, ARingOfTheSceneIsUsedWithItsOwnTip)
{
    Node& canvas = *Node::Create("GameOverlay");
    canvas.AddComponent<Platform::Widgets::Canvas>();
    LoadingCycle& placed = LoadingCycle::InstantiateTemplate(canvas);
    // The new name differs from the template's "LoadingCycle(Clone)", so Singleton cannot be
    // finding the ring by that name.
    placed.GetNode().SetName("Ring");
    placed.tip.Reset(); // as a ring set up in a scene, its tip not wired
    ASSERT_EQ(LoadingCycle::Singleton(), &placed);
    // No LoadingView may appear, as that would mean a second ring had been built beside the placed
    // one.
    EXPECT_EQ(Node::FindByPath("LoadingView"), nullptr);
    // SetFill has to find the Tip child itself, because the reference was cleared above.
    placed.SetFill(0.3f, "ja-JP");
    ASSERT_TRUE(placed.tip);
    EXPECT_EQ(placed.tip->GetNode().Path(), "GameOverlay/Ring/Tip");
    EXPECT_EQ(Tip(placed), "長押しで早送り");
}

TEST_F(LoadingCycleTest, TheFillIsLimitedAndTheMaskCoversTheRest)
{
    LoadingCycle& ring = *LoadingCycle::Singleton();
    // Each pair is the fill asked for and the fill kept within 0 to 1. The mask shows the
    // remainder: 0.25 leaves a mask of 0.75, and 1.4 is kept as 1 and leaves 0.
    const std::pair<float, float> cases[] = {{1.4f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}};
    for (const auto& [asked, kept] : cases) {
        // Hiding the ring before each case proves that SetFill makes it visible again without a
        // call to Display(true).
        ring.Display(false);
        ring.SetFill(asked, "default");
        EXPECT_TRUE(ring.GetNode().IsActiveInTree()) << asked;
        EXPECT_FLOAT_EQ(ring.CurrentPercentage(), kept) << asked;
        EXPECT_FLOAT_EQ(MaskFill(ring), 1.0f - kept) << asked;
    }
    ring.Display(false);
    EXPECT_FALSE(ring.GetNode().IsActiveInTree());
    // The 1.0 comes from the last pair in the table; hiding the ring does not reset it.
    EXPECT_FLOAT_EQ(ring.CurrentPercentage(), 1.0f); // kept until the next fill
}

TEST_F(LoadingCycleTest, EveryLocaleHasItsTipInAFontThatShowsIt)
{
    struct Case {
        std::string language;
        std::string tip;
        std::string font;
    };
    // The language is matched without regard to case, as "ZH-tw" shows, and an unknown one such as
    // "xx-YY" gets the default tip and font.
    const Case cases[] = {
        {"default", "Fast-Forward", "NotoSans-Medium"},
        {"de-DE", "Schneller Vorlauf", "NotoSans-Medium"},
        {"en-US", "Fast-Forward", "NotoSans-Medium"},
        {"es-ES", "Avance rápido", "NotoSans-Medium"},
        {"fr-FR", "Accélérer", "NotoSans-Medium"},
        {"it-IT", "Fast-Forward", "NotoSans-Medium"}, // an empty table
        {"ja-JP", "長押しで早送り", "NotoSansCJKjp-Medium"},
        {"ko-KR", "빨리감기", "NotoSansCJKkr-Medium"},
        {"pl-PL", "Fast-Forward", "NotoSans-Medium"},
        {"pt-BR", "Avançar", "NotoSans-Medium"},
        {"ru-RU", "Перемотать вперед", "NotoSans-Medium"},
        {"th-TH", "กรอไปข้างหน้า", "NotoSansThai-Medium"},
        {"tr-TR", "ileri sar", "NotoSans-Medium"},
        {"vi-VN", "Tua nhanh về phía trước", "NotoSans-Medium"},
        {"zh-CN", "长按快进", "NotoSansCJKsc-Medium"},
        {"ZH-tw", "長按快進", "NotoSansCJKtc-Medium"},
        {"xx-YY", "Fast-Forward", "NotoSans-Medium"},
    };
    // One ring serves all the cases, so text and font must both change on every switch, including
    // back from a CJK or Thai font to NotoSans.
    LoadingCycle& ring = *LoadingCycle::Singleton();
    for (const Case& c : cases) {
        ring.SetFill(0.5f, c.language);
        EXPECT_EQ(Tip(ring), c.tip) << c.language;
        EXPECT_EQ(ring.tip->Style().font, c.font) << c.language;
        // The right font name does not prove that the font has the characters, so the glyphs of
        // the tip are checked too.
        ExpectEveryGlyphShows(*ring.tip.Get(), c.language);
    }
}

TEST_F(LoadingCycleTest, TheRingFollowsThePointerAndLetsItsClicksThrough)
{
    root->SetActive(false); // nothing but the ring on the screen
    LoadingCycle& ring = *LoadingCycle::Singleton();
    ring.SetFill(0.5f, "default");
    source.MoveTo(At(1), {700, 300});
    // A frame runs between the move and FollowCursor so that the new pointer position has been
    // processed.
    Frames(1);
    ring.FollowCursor();
    Platform::Widgets::Canvas::UpdateAllCanvases();
    EXPECT_EQ(ring.GetNode().Transform().WorldPosition(), (Vec2{700, 300}));
    // The ring now lies under this very point, so an empty result means that it does not catch the
    // pointer itself.
    EXPECT_TRUE(events.RaycastAll({700, 300}).empty());
    // Filling again must not move the ring back to the centre, where a new one starts.
    ring.SetFill(0.6f, "default"); // it stays where it was placed
    EXPECT_EQ(ring.GetNode().Transform().WorldPosition(), (Vec2{700, 300}));
}

} // namespace
