/*
 * Checks the life cycle and tree rules of scene nodes: when handles and component references stop
 * resolving, how lookup, sibling order and inherited activity behave, and what a scene load keeps.
 * The tree is static state reached through Node, so the fixture empties it after a test.
 * Destruction has two stages: Destroy detaches nodes and makes their handles read as gone at once,
 * and FlushDestroyed then frees their slots for reuse.
 */
#include "Platform/Core/Console.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/SceneManager.h"

#include <gtest/gtest.h>

using namespace Platform::Scene;

namespace {

// Every test starts and ends with an empty tree.
class NodeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const NodeHandle& root : Node::Roots()) Node::Destroy(root);
        Node::FlushDestroyed();
    }
};

// Counts into an int owned by the test. The pointer must stay valid until the component is
// removed, so a test has to destroy the node before that local goes out of scope; TearDown would
// be too late.
struct Counter : Component {
    explicit Counter(int* removed) : m_removed(removed) {}
    void OnRemoved() override { ++*m_removed; }
    int* m_removed;
};

}  // namespace

TEST_F(NodeTest, HandlesReadAsGoneAfterDestroyEvenWhenTheSlotIsReused)
{
    NodeHandle parent = Node::Create("parent");
    NodeHandle child = parent->CreateChild("child");
    NodeHandle grandchild = child->CreateChild("grandchild");
    const auto oldSlot = child.Slot();

    child->Destroy();
    EXPECT_TRUE(child.IsGone());
    EXPECT_TRUE(grandchild.IsGone());
    EXPECT_FALSE(parent.IsGone());
    // Checked before the flush on purpose: the child count and the name lookup must already miss
    // the destroyed nodes.
    EXPECT_EQ(parent->ChildCount(), 0u);
    EXPECT_EQ(Node::FindByName("grandchild"), nullptr);
    Node::FlushDestroyed();

    // New nodes take the freed slots; the old handles must still miss.
    NodeHandle fresh = parent->CreateChild("fresh");
    NodeHandle fresh2 = parent->CreateChild("fresh2");
    // Two slots were freed, the child's and the grandchild's, and either may be handed out first,
    // so two nodes are made and one of them has to land on the saved slot.
    EXPECT_TRUE(fresh.Slot() == oldSlot || fresh2.Slot() == oldSlot);
    EXPECT_TRUE(child.IsGone());
    EXPECT_TRUE(grandchild.IsGone());
    EXPECT_FALSE(NodeHandle().operator bool());
}

TEST_F(NodeTest, ComponentsLearnOfDestructionOnceAndRefsReadAsGone)
{
    int removed = 0;
    NodeHandle root = Node::Create("root");
    NodeHandle child = root->CreateChild("child");
    auto& a = root->AddComponent<Counter>(&removed);
    auto& b = child->AddComponent<Counter>(&removed);
    ComponentRef<Counter> refA(&a), refB(&b);

    EXPECT_TRUE(root->RemoveComponent(a));
    EXPECT_FALSE(refA);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(root->GetComponent<Counter>(), nullptr);

    // Destroying the root reaches the child's component too. The count goes from 1 to 2, not 3,
    // because the one removed earlier is not told again.
    root->Destroy();
    EXPECT_EQ(removed, 2);
    EXPECT_FALSE(refB);
    Node::Destroy(root);  // twice is harmless
    EXPECT_EQ(removed, 2);
}

TEST_F(NodeTest, ComponentThatDestroysItsOwnNodeDuringRemovalIsSafe)
{
    struct SelfDestroyer : Component {
        // Calls Destroy on a node whose destruction is already under way, so the nested call must
        // not recurse without end or remove the component twice.
        void OnRemoved() override { GetNode().Destroy(); }
    };
    NodeHandle root = Node::Create("root");
    root->AddComponent<SelfDestroyer>();
    root->CreateChild("c")->AddComponent<SelfDestroyer>();
    root->Destroy();
    EXPECT_TRUE(root.IsGone());
    Node::FlushDestroyed();
}

TEST_F(NodeTest, LookupByNameAndPathAndSiblingOrder)
{
    NodeHandle root = Node::Create("SceneCanvas");
    NodeHandle a = root->CreateChild("a");
    NodeHandle b = root->CreateChild("b");
    NodeHandle c = root->CreateChild("c");
    NodeHandle deep = b->CreateChild("Text");
    a->SetActive(false);

    EXPECT_EQ(Node::FindByName("Text"), deep.Get());
    EXPECT_EQ(Node::FindByPath("/SceneCanvas/b/Text"), deep.Get());
    EXPECT_EQ(Node::FindByPath("SceneCanvas/b"), b.Get());
    EXPECT_EQ(Node::FindByPath("SceneCanvas/x"), nullptr);
    // Find starts below the node it is called on, so the root's own name is left out of the path.
    EXPECT_EQ(root->Find("b/Text"), deep.Get());
    EXPECT_EQ(deep->Path(), "SceneCanvas/b/Text");
    EXPECT_EQ(Node::FindByName("a"), a.Get());  // inactive nodes are found too

    c->MoveToFirst();
    EXPECT_EQ(root->Child(0), c.Get());
    EXPECT_EQ(a->SiblingIndex(), 1);
    // An index past the end is clamped to the last place. The order c, a, b becomes c, b, a, which
    // puts a at 2 and b at 1.
    a->SetSiblingIndex(99);
    EXPECT_EQ(a->SiblingIndex(), 2);
    EXPECT_EQ(b->SiblingIndex(), 1);
}

TEST_F(NodeTest, ActiveInHierarchyFollowsAncestors)
{
    NodeHandle root = Node::Create("root");
    NodeHandle child = root->CreateChild("child");
    EXPECT_TRUE(child->IsActiveInTree());
    root->SetActive(false);
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(child->IsActiveInTree());
    // As a root the child has no inactive ancestor left, and its own flag was never cleared.
    child->SetParent(nullptr);
    EXPECT_TRUE(child->IsActiveInTree());
}

TEST_F(NodeTest, ReparentingUnderItsOwnDescendantIsRefused)
{
    NodeHandle root = Node::Create("root");
    NodeHandle child = root->CreateChild("child");
    EXPECT_FALSE(root->SetParent(child.Get()));
    EXPECT_FALSE(root->SetParent(root.Get()));
    EXPECT_EQ(child->Parent(), root.Get());
    EXPECT_EQ(root->Parent(), nullptr);
}

TEST_F(NodeTest, LoadingAnEngineSceneReplacesNonPersistentRoots)
{
    SceneManager::Register("render", [] { Node::Create("SceneCanvas"); });
    NodeHandle keep = Node::Create("ViewObjectManager");
    keep->SetPersistent(true);
    NodeHandle drop = Node::Create("old");

    EXPECT_TRUE(SceneManager::Load("render"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "render");
    EXPECT_FALSE(keep.IsGone());
    EXPECT_TRUE(drop.IsGone());
    EXPECT_NE(Node::FindByName("SceneCanvas"), nullptr);

    Platform::ConsoleCapture capture;
    EXPECT_FALSE(SceneManager::Load("Tilmo"));
    EXPECT_TRUE(capture.Contains("Tilmo"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "render");
    // TearDown deals with nodes alone, so the test resets the static scene manager itself.
    SceneManager::Clear();
}
