/*
 * Checks how a node's rectangle is placed in the world, using hand-computed corners. The anchors
 * pick a point or span of the parent, the anchored position moves the pivot from there, and the
 * size offset is added to the span; scale and rotation then act about the pivot. The tests set
 * these values, read back sizes, positions and corners, and finally check that changing parents or
 * setting a world position solves the same relation backwards.
 */
#include "Platform/Scene/Node.h"

#include <gtest/gtest.h>

using namespace Platform::Scene;

namespace {

class RectTransformTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const NodeHandle& root : Node::Roots()) Node::Destroy(root);
        Node::FlushDestroyed();
    }
    // A 400 x 200 parent whose bottom-left corner is at the world origin.
    NodeHandle MakeParent()
    {
        NodeHandle parent = Node::Create("parent");
        auto& t = parent->Transform();
        // With the pivot at the bottom-left corner, the rectangle extends right and up from the
        // origin, so a child's expected corners can be read straight from the parent's 400 x 200
        // size.
        t.SetPivot({0.0f, 0.0f});
        t.SetSizeOffset({400.0f, 200.0f});
        return parent;
    }
};

void ExpectNear(Vec2 actual, Vec2 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

}  // namespace

TEST_F(RectTransformTest, AnchorsPivotAndParentSizePlaceTheRectangle)
{
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeOffset;
        Vec2 size;         // expected
        Vec2 bottomLeft;   // expected world corner
    };
    // The corner is anchor point + anchored position - pivot * size. In the first row that is
    // (200, 100) - (50, 25) = (150, 75). In the second the pivot sits at (0, 200) + (10, -20) =
    // (10, 180), and the bottom edge is 50 lower at 130. In the third the span 400 x 200 plus
    // (-20, -10) gives 380 x 190.
    const Case cases[] = {
        {"centre anchor, centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {100, 50}, {150, 75}},
        {"top-left anchor, top-left pivot", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {100, 50}, {10, 130}},
        {"stretch both ways with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {380, 190}, {10, 5}},
        {"horizontal stretch, bottom anchor", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 40}, {400, 40}, {0, 30}},
        {"pivot at right edge", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {60, 20}, {60, 20}, {340, 90}},
    };
    NodeHandle parent = MakeParent();
    for (const Case& c : cases) {
        NodeHandle node = parent->CreateChild("n");
        auto& t = node->Transform();
        t.SetAnchors(c.anchorMin, c.anchorMax);
        t.SetPivot(c.pivot);
        t.SetAnchoredPosition(c.anchoredPosition);
        t.SetSizeOffset(c.sizeOffset);
        ExpectNear(t.Size(), c.size, c.what);
        ExpectNear(t.WorldCorners()[0], c.bottomLeft, c.what);
        node->Destroy();
    }
}

TEST_F(RectTransformTest, StretchedChildFollowsItsParentsSize)
{
    NodeHandle parent = MakeParent();
    NodeHandle child = parent->CreateChild("child");
    child->Transform().SetAnchors({0, 0}, {1, 1});
    child->Transform().SetSizeOffset({0, 0});
    parent->Transform().SetSizeOffset({800, 600});
    ExpectNear(child->Transform().Size(), {800, 600}, "follows");
    // SetSize takes the wanted size and stores it as an offset from the anchor span: 700 - 800 and
    // 500 - 600 both give -100.
    child->Transform().SetSize({700, 500});
    ExpectNear(child->Transform().SizeOffset(), {-100, -100}, "size delta from size");
}

TEST_F(RectTransformTest, RotationAndSignedScaleMoveTheCorners)
{
    NodeHandle parent = MakeParent();
    NodeHandle node = parent->CreateChild("n");
    auto& t = node->Transform();
    t.SetSizeOffset({100, 50});  // centred at (200, 100)

    // A quarter turn counter-clockwise: the bottom-left corner (-50, -25) goes to (25, -50).
    t.SetLocalRotation(90);
    // Corner 0 is the bottom-left of the unrotated rectangle and keeps its index when turned,
    // wherever it ends up: (200 + 25, 100 - 50).
    ExpectNear(t.WorldCorners()[0], {225, 50}, "rotated 90");
    // 360 - 90 is a quarter turn clockwise: (-50, -25) goes to (-25, 50).
    t.SetLocalRotation(360 - 90);
    ExpectNear(t.WorldCorners()[0], {175, 150}, "rotated 270");
    EXPECT_FLOAT_EQ(t.LocalRotation(), 270.0f);
    t.SetLocalRotation(-450);
    // Angles are wrapped when stored: -450 + 2 * 360 = 270.
    EXPECT_FLOAT_EQ(t.LocalRotation(), 270.0f);

    // A negative x scale mirrors about the pivot: the left edge goes to the right.
    t.SetLocalRotation(0);
    t.SetLocalScale({-2, 1});
    // The corner offset (-50, -25) is scaled to (100, -25), so corner 0 is now on the right at 200
    // + 100. The rectangle covers x from 100 to 300, which is why 290 is inside and 310 outside
    // below.
    ExpectNear(t.WorldCorners()[0], {300, 75}, "mirrored");
    EXPECT_TRUE(t.ContainsWorldPoint({290, 100}));
    EXPECT_FALSE(t.ContainsWorldPoint({310, 100}));

    // Scale 0 collapses the rectangle; nothing is inside it.
    t.SetLocalScale({0, 1});
    // The point is the pivot itself, which stays put at any scale, so even that one must miss.
    EXPECT_FALSE(t.ContainsWorldPoint({200, 100}));
}

TEST_F(RectTransformTest, ReparentKeepsWorldPlacementOrLocalValues)
{
    NodeHandle a = MakeParent();
    NodeHandle b = Node::Create("b");
    b->Transform().SetAnchoredPosition({1000, 500});
    b->Transform().SetLocalRotation(90);
    // The mirrored y makes the conversion handle signs as well as size. Both factors have
    // magnitude 2, so a rotated child can still be expressed with rotation and scale alone,
    // without shear.
    b->Transform().SetLocalScale({2, -2});

    NodeHandle node = a->CreateChild("n");
    auto& t = node->Transform();
    t.SetSizeOffset({100, 50});
    t.SetAnchoredPosition({30, 40});
    t.SetLocalRotation(30);
    t.SetLocalScale({-1, 1});
    const auto cornersBefore = t.WorldCorners();

    ASSERT_TRUE(node->SetParent(b.Get(), KeepWorld::Yes));
    const auto cornersAfter = t.WorldCorners();
    for (int i = 0; i < 4; ++i) ExpectNear(cornersAfter[i], cornersBefore[i], "kept world");

    // Back to the first parent keeping world placement restores the original local values.
    ASSERT_TRUE(node->SetParent(a.Get(), KeepWorld::Yes));
    ExpectNear(t.AnchoredPosition(), {30, 40}, "anchored position restored");
    EXPECT_NEAR(t.LocalRotation(), 30.0f, 1e-3f);
    ExpectNear(t.LocalScale(), {-1, 1}, "signed scale restored");

    // Keeping local values moves it in the world.
    ASSERT_TRUE(node->SetParent(b.Get(), KeepWorld::No));
    ExpectNear(t.AnchoredPosition(), {30, 40}, "local kept");
    // Under the first parent the pivot was at x 200 + 30 = 230. Here (30, 40) is scaled to (60,
    // -80) and turned to (80, 60), giving an x near 1080.
    EXPECT_GT(std::abs(t.WorldPosition().x - 230.0f), 100.0f);
}

TEST_F(RectTransformTest, WorldPositionRoundTripsThroughAParent)
{
    NodeHandle parent = MakeParent();
    parent->Transform().SetLocalScale({0.5f, 0.5f});
    parent->Transform().SetAnchoredPosition({100, 100});
    NodeHandle node = parent->CreateChild("n");
    node->Transform().SetWorldPosition({300, 250});
    ExpectNear(node->Transform().WorldPosition(), {300, 250}, "world position");
    // Undoes the parent's offset and then its scale: (300 - 100) / 0.5 = 400 and (250 - 100) / 0.5
    // = 300.
    ExpectNear(node->Transform().LocalPosition(), {400, 300}, "local position");
}
