/*
 * Drives the view-object manager through its static Get, Recycle and GetPool, and checks the
 * objects it hands out. An object is taken from the pool of its type, used under some other node,
 * and put back reset under that pool's storage node. The manager and its pools are shared by the
 * whole process, so the fixture clears the node tree around each test and the first call to the
 * manager builds them again. The later tests cover scene objects, which also need a shared canvas
 * node, and end with a click and a draw list.
 */
#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/EventSystem.h"
#include "Platform/Widgets/NodeTweens.h"
#include "Render/View/ViewObjectManager.h"
#include "Render/View/ViewObjects/ZoBackgroundViewObject.h"
#include "Render/View/ViewObjects/ZoButtonViewObject.h"
#include "Render/View/ViewObjects/ZoComponentViewObject.h"
#include "Render/View/ViewObjects/ZoImageViewObject.h"
#include "Render/View/ViewObjects/ZoSceneViewObject.h"
#include "Render/View/ViewObjects/ZoTextViewObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Render::View;
using namespace Render::View::ViewObjects;
using Platform::Scene::Node;
using Platform::Scene::NodeHandle;

namespace {

class ViewObjectManagerTest : public ::testing::Test {
protected:
    // A fresh manager: the pools an earlier test used (and grew) go with their nodes.
    void SetUp() override
    {
        DestroyAll();
        // Scene view objects look for a node of this name; without it an error is logged and one
        // is made, which would disturb the tests that don't expect it.
        Node::Create("SceneCanvas");
    }
    void TearDown() override { DestroyAll(); }
    static void DestroyAll()
    {
        for (const NodeHandle& root : Node::Roots()) Node::Destroy(root);
        // Finishes the pending destruction now, so nothing of the old tree is left when the next
        // nodes are created.
        Node::FlushDestroyed();
    }
};

// A view-object type that no pool is made for at start.
class ZoTestViewObject : public ViewObject {
public:
    static constexpr std::string_view TypeName = "ZoTestViewObject";
};

// Stands for a type whose preparation fails: the hook throws, and the manager has to log that and
// still hand the object out.
class ZoBrokenViewObject : public ViewObject {
public:
    static constexpr std::string_view TypeName = "ZoBrokenViewObject";
    bool built = false;

protected:
    void OnPrepare() override
    {
        // Set before the throw, so a test can tell a hook that ran and failed from one that was
        // not called.
        built = true;
        throw std::runtime_error("no texture");
    }
};

}  // namespace

TEST_F(ViewObjectManagerTest, InitFillsThePoolsUnderHiddenStorageNodes)
{
    ViewObjectManager& manager = ViewObjectManager::Singleton();
    EXPECT_TRUE(manager.IsInit());
    EXPECT_EQ(manager.GetNode().Name(), "ViewObjectManager");
    // Zero alpha on the manager's group hides whatever is stored below it.
    EXPECT_EQ(manager.GetNode().GetComponent<Platform::Widgets::CanvasGroup>()->Alpha(), 0.0f);
    // Nothing has been taken yet, so the usable counts are the starting stock of each type.
    EXPECT_EQ(ViewObjectManager::GetPool<ZoTextViewObject>().UsableCount(), 25u);
    EXPECT_EQ(ViewObjectManager::GetPool<ZoImageViewObject>().UsableCount(), 25u);
    EXPECT_EQ(ViewObjectManager::GetPool<ZoButtonViewObject>().UsableCount(), 4u);
    EXPECT_EQ(ViewObjectManager::GetPool<ZoBackgroundViewObject>().UsableCount(), 1u);
    EXPECT_EQ(ViewObjectManager::GetPool<ZoComponentViewObject>().UsableCount(), 20u);
    EXPECT_EQ(ViewObjectManager::GetPool<ZoSceneViewObject>().UsableCount(), 4u);
    Node* storage = manager.GetNode().FindChild("ZoImageViewObject-Storage");
    ASSERT_NE(storage, nullptr);
    // Equal to the usable count above: idle objects are kept as direct children of their storage
    // node.
    EXPECT_EQ(storage->ChildCount(), 25u);
    EXPECT_EQ(storage->Child(0)->Name(), "ZoImageViewObject");
    EXPECT_FALSE(storage->Child(0)->GetComponent<ZoImageViewObject>()->Visible());

    // A second manager component destroys its own node; the first stays the singleton.
    NodeHandle second = Node::Create("second");
    second->AddComponent<ViewObjectManager>();
    // The node is gone as soon as the component is added, with no flush in between, so the result
    // of AddComponent must not be used here.
    EXPECT_TRUE(second.IsGone());
    EXPECT_EQ(&ViewObjectManager::Singleton(), &manager);
}

TEST_F(ViewObjectManagerTest, GetBeyondTheStockMakesEightMoreAndTypesWithoutPoolGetFour)
{
    for (int i = 0; i < 25; ++i) (void)ViewObjectManager::Get<ZoTextViewObject>();
    // The loop emptied the stock of 25, so this call makes 8 and takes one of them, which leaves
    // 7.
    ZoTextViewObject& extra = ViewObjectManager::Get<ZoTextViewObject>();
    EXPECT_EQ(ViewObjectManager::GetPool<ZoTextViewObject>().UsableCount(), 7u);
    EXPECT_EQ(extra.GetNode().Name(), "ZoTextViewObject");

    // The first Get of a type without a pool creates the pool with 4 objects and takes one, which
    // leaves 3.
    ZoTestViewObject& test = ViewObjectManager::Get<ZoTestViewObject>();
    EXPECT_EQ(ViewObjectManager::GetPool<ZoTestViewObject>().UsableCount(), 3u);
    EXPECT_EQ(test.GetNode().Parent()->Name(), "ZoTestViewObject-Storage");
}

TEST_F(ViewObjectManagerTest, RecycleResetsRenamesAndRefusesASecondReturn)
{
    ZoImageViewObject& view = ViewObjectManager::Get<ZoImageViewObject>();
    // The title becomes the node's name, and recycling adds "(Recycled)" to it.
    view.SetTitle("img:e1:s1");
    view.GetNode().SetParent(Node::FindByName("SceneCanvas"));
    view.SetVisible(true);
    view.GetUIImage()->SetColor({1, 0, 0, 1});
    // Counted after the Get above, so it is 24 of the 25 in stock, and one accepted return brings
    // it to 25.
    const std::size_t idle = ViewObjectManager::GetPool<ZoImageViewObject>().UsableCount();

    Platform::ConsoleCapture capture;
    ViewObjectManager::Recycle(view);
    // The second return must only log a line. If it were accepted, the pool would hold one object
    // twice and could hand it to two users.
    ViewObjectManager::Recycle(view);
    EXPECT_EQ(capture.Count("Duplicate item in pool."), 1u);
    EXPECT_EQ(ViewObjectManager::GetPool<ZoImageViewObject>().UsableCount(), idle + 1);
    EXPECT_EQ(view.GetNode().Name(), "img:e1:s1(Recycled)");
    EXPECT_EQ(view.GetNode().Parent()->Name(), "ZoImageViewObject-Storage");
    EXPECT_FALSE(view.Visible());
    EXPECT_EQ(view.GetUIImage()->GetColor(), Platform::Color::White());

    // A view object whose node was destroyed while idle is skipped by Get.
    for (std::size_t i = 0; i < idle; ++i) {
        ZoImageViewObject& other = ViewObjectManager::Get<ZoImageViewObject>();
        Node::Destroy(other.GetNode().Handle());
    }
    // The loop used up the 24 objects that were idle before the return, so view is left only if a
    // returned object goes behind those already waiting.
    EXPECT_EQ(&ViewObjectManager::Get<ZoImageViewObject>(), &view);
}

TEST_F(ViewObjectManagerTest, TextViewObjectOutlineScrollAndReset)
{
    ZoTextViewObject& view = ViewObjectManager::Get<ZoTextViewObject>();
    view.SetContent("hello");
    view.EnableScroll(true);
    EXPECT_TRUE(view.GetMask()->Enabled());
    EXPECT_TRUE(view.GetScroll()->Enabled());

    view.SetOutline({1, 0, 0, 1}, 2);
    EXPECT_TRUE(view.GetOutline()->Enabled());
    EXPECT_EQ(view.GetOutline()->EffectDistance(), (Platform::Scene::Vec2{2, 2}));
    // A negative size changes nothing: the outline stays on and keeps its red colour. Only a size
    // of 0, as below, turns it off.
    view.SetOutline({0, 1, 0, 1}, -1);
    EXPECT_TRUE(view.GetOutline()->Enabled());
    EXPECT_EQ(view.GetOutline()->EffectColor(), (Platform::Color{1, 0, 0, 1}));
    view.SetOutline({0, 1, 0, 1}, 0);
    EXPECT_FALSE(view.GetOutline()->Enabled());

    // The scroll listener keeps a 600-high text inside a 200-high block.
    view.GetNode().Transform().SetSizeOffset({400, 200});
    auto& text = view.GetUIContent()->GetNode().Transform();
    text.SetSizeOffset({400, 600});
    // The text is 400 higher than its block, so it may move half of that either way: 1000 stops at
    // 200 and -5000 at -200.
    view.GetScroll()->ScrollBy({0, 1000});
    EXPECT_FLOAT_EQ(text.AnchoredPosition().y, 200);
    view.GetScroll()->ScrollBy({0, -5000});
    EXPECT_FLOAT_EQ(text.AnchoredPosition().y, -200);

    ViewObjectManager::Recycle(view);
    EXPECT_EQ(view.GetUIContent()->GetText(), "");
    EXPECT_FALSE(view.GetScroll()->Enabled());
    EXPECT_FALSE(view.GetMask()->Enabled());
    // The reference taken before the recycle still works, because recycling keeps the object's own
    // nodes and only resets them.
    EXPECT_EQ(text.AnchoredPosition(), (Platform::Scene::Vec2{0, 0}));
    EXPECT_EQ(view.GetUIBackground()->GetColor(), ZoTextViewObject::BackgroundColor);
}

TEST_F(ViewObjectManagerTest, SceneViewObjectSortingAndCleanRecycle)
{
    Platform::Engine engine;
    ZoSceneViewObject& scene = ViewObjectManager::Get<ZoSceneViewObject>();
    // Orders above 32767, the largest signed 16-bit value, are cut to it, while negative ones such
    // as -5 pass unchanged.
    scene.SetSortingOrder(40000);
    EXPECT_EQ(scene.GetCanvas()->SortingOrder(), 32767);
    scene.SetSortingOrder(-5);
    EXPECT_EQ(scene.GetCanvas()->SortingOrder(), -5);
    EXPECT_TRUE(scene.GetCanvas()->OverrideSorting());

    // The last scene leaves an element view object, a plain node and a running tween behind.
    Node& sub = *scene.GetSubGo();
    ZoImageViewObject& element = ViewObjectManager::Get<ZoImageViewObject>();
    element.GetNode().SetParent(&sub);
    NodeHandle stray = sub.CreateChild("stray");
    // No frame is run in this test, so the tween can't end by itself and must be killed by
    // Recycle.
    auto tween = Platform::Widgets::MoveAnchored(engine.GetTweens(), sub, {500, 0}, 10.0f);
    int clicks = 0;
    scene.GetUIButton()->OnClick().Add([&] { ++clicks; });

    ViewObjectManager::Recycle(scene);
    EXPECT_TRUE(tween->IsKilled());
    EXPECT_TRUE(stray.IsGone());
    // A view object found under the scene goes back to its own pool, while a plain node like stray
    // is destroyed. Destroying both would cost the image pool an object.
    EXPECT_EQ(element.GetNode().Parent()->Name(), "ZoImageViewObject-Storage");
    EXPECT_EQ(sub.ChildCount(), 0u);
    EXPECT_EQ(scene.GetCanvas()->SortingOrder(), 0);
    // The button outlives the recycle but its listeners must not, or the next user of this scene
    // object would set off the old handler.
    scene.GetUIButton()->Press();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ViewObjectManagerTest, MissingSceneCanvasIsAnErrorLineAndAMadeNode)
{
    Node::Destroy(Node::FindByName("SceneCanvas")->Handle());
    Platform::ConsoleCapture capture;
    // The first use stocks the scene pool with four objects, so an error per object would show up
    // as four lines in the count below.
    ZoSceneViewObject& scene = ViewObjectManager::Get<ZoSceneViewObject>();
    EXPECT_TRUE(capture.Contains("SceneCanvas"));
    ASSERT_NE(ZoSceneViewObject::GetParentCanvas(), nullptr);
    ASSERT_NE(ZoSceneViewObject::GetParentCanvasScaler(), nullptr);
    EXPECT_EQ(ZoSceneViewObject::GetParentCanvas()->GetNode().Name(), "SceneCanvas");
    EXPECT_EQ(capture.Count("SceneCanvas"), 1u);  // once, not once per view object
    scene.GetNode().SetParent(&ZoSceneViewObject::GetParentCanvas()->GetNode());
}

TEST_F(ViewObjectManagerTest, PrepareFailureIsLoggedAndTheViewObjectStillCounts)
{
    // Must exist before Get, since preparation runs and logs during that call.
    Platform::ConsoleCapture capture;
    ZoBrokenViewObject& view = ViewObjectManager::Get<ZoBrokenViewObject>();
    EXPECT_TRUE(view.built);
    // A failed preparation still counts as done, so the caller gets a usable reference instead of
    // an exception.
    EXPECT_TRUE(view.IsPrepared());
    EXPECT_TRUE(capture.Contains("Preparing view object failed : no texture"));
}

TEST_F(ViewObjectManagerTest, SceneCanvasTakesClicksAndNamesTheSelectedScene)
{
    // The set-up a scene does with its canvas: named after the scene, on the "GameView" layer,
    // under the shared scene canvas, with a nearly transparent full-screen click catcher.
    Platform::Input::ScriptedInputSource source;
    Platform::Input::Input input;
    Platform::Widgets::EventSystem events;
    ZoSceneViewObject& scene = ViewObjectManager::Get<ZoSceneViewObject>();
    scene.SetTitle("s1");
    scene.SetLayer("GameView");
    scene.ResetView();
    scene.GetNode().SetActive(true);
    scene.GetNode().SetParent(&ZoSceneViewObject::GetParentCanvas()->GetNode(), Platform::Scene::KeepWorld::Yes);
    // Set after the move, because keeping the world placement under a new parent can change the
    // local scale and position.
    scene.GetNode().Transform().SetLocalScale({1, 1});
    scene.GetNode().Transform().SetAnchoredPosition({0, 0});
    scene.GetUIImage()->GetNode().Transform().SetSizeOffset({1920, 1080});
    scene.GetUIImage()->SetColor({0, 0, 0, 10.0f / 255.0f});
    scene.SetVisible(true);
    scene.SetSortingOrder(1);
    std::vector<std::string> clicked;
    // Reads the selection inside the handler, so the scene must already be selected when its click
    // is delivered.
    scene.GetUIButton()->OnClick().Add([&] { clicked.push_back(events.SelectedName().value_or("(none)")); });

    // An element under "Canvas" that takes no pointer input lets the click through to the catcher.
    ZoImageViewObject& element = ViewObjectManager::Get<ZoImageViewObject>();
    element.GetNode().SetParent(scene.GetSubGo(), Platform::Scene::KeepWorld::No);
    element.SetVisible(true);
    element.GetNode().Transform().SetSizeOffset({200, 200});
    element.ResetView();

    source.Click(10, {960, 540});
    // The input has to take in the click before the event system processes it.
    input.Update(source, 1000.0 / 60.0);
    events.Process(input);
    EXPECT_EQ(clicked, std::vector<std::string>{"s1"});

    // Only the scene's layer: the catcher and the element are drawn, the pooled ones are not.
    Platform::Render::DrawList list;
    Platform::Widgets::BuildDrawList(list, {.layer = "GameView"});
    std::size_t quads = 0;
    // A quad has four vertices, so 8 vertices make the expected 2. Batches aren't counted
    // themselves, as one may hold several quads.
    for (const auto& batch : list.Batches()) quads += batch.vertices.size() / 4;
    EXPECT_EQ(quads, 2u);
}
