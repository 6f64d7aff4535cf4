/*
 * Holds the single manager of the pooled view objects, one pool for each concrete type, and
 * creates it on demand. Singleton returns the known manager, else adopts one found in the scene,
 * else makes a node for a new one; OnAttached and OnRemoved keep the shared slot in step. Init
 * fills the pools once, whichever path reaches it first.
 */
#include "Render/View/ViewObjectManager.h"

#include "Platform/Widgets/CanvasGroup.h"
#include "Render/View/ViewObjects/ZoBackgroundViewObject.h"
#include "Render/View/ViewObjects/ZoButtonViewObject.h"
#include "Render/View/ViewObjects/ZoComponentViewObject.h"
#include "Render/View/ViewObjects/ZoImageViewObject.h"
#include "Render/View/ViewObjects/ZoSceneViewObject.h"
#include "Render/View/ViewObjects/ZoTextViewObject.h"

namespace Render::View {

using Platform::Scene::Node;

namespace {
Platform::Scene::ComponentRef<ViewObjectManager>& SingletonSlot()
{
    static Platform::Scene::ComponentRef<ViewObjectManager> singleton;
    return singleton;
}
}  // namespace

ViewObjectManager& ViewObjectManager::Singleton()
{
    auto& slot = SingletonSlot();
    if (ViewObjectManager* manager = slot.Get()) return *manager;
    for (const auto& root : Node::Roots())
        if (Node* node = root.Get())
            if (auto found = node->ComponentsInTree<ViewObjectManager>(); !found.empty()) {
                slot = found.front();
                // Harmless if OnAttached has already run it, as Init returns at once the second
                // time.
                found.front()->Init();
                return *found.front();
            }
    Node& node = *Node::Create(std::string(NodeName));
    return node.AddComponent<ViewObjectManager>();  // OnAttached makes it the singleton and runs Init
}

void ViewObjectManager::OnAttached()
{
    auto& slot = SingletonSlot();
    if (ViewObjectManager* existing = slot.Get(); existing && existing != this) {
        // A second manager removes its whole node, not just itself, and never reaches Init, so it
        // creates no pools.
        GetNode().Destroy();
        return;
    }
    // Set before Init, so that a call to Singleton while the pools are being filled gets this
    // manager instead of starting a search.
    slot = this;
    Init();
}

void ViewObjectManager::OnRemoved()
{
    // A duplicate being destroyed must not clear the slot of the manager that stays.
    if (SingletonSlot().Get() == this) SingletonSlot().Reset();
}

void ViewObjectManager::Init()
{
    if (m_isInit) return;
    m_isInit = true;
    // The pools and the manager live for the whole run, across engine scene loads.
    if (!GetNode().Parent()) GetNode().SetPersistent(true);
    // Storage nodes are children of this node, so the group's zero alpha keeps stowed views from
    // being seen.
    GetNode().GetOrAddComponent<Platform::Widgets::CanvasGroup>().SetAlpha(0);
    _pools.clear();
    _storages.clear();
    CreatePool<ViewObjects::ZoTextViewObject>(25);
    CreatePool<ViewObjects::ZoImageViewObject>(25);
    CreatePool<ViewObjects::ZoButtonViewObject>(4);
    CreatePool<ViewObjects::ZoBackgroundViewObject>(1);
    CreatePool<ViewObjects::ZoComponentViewObject>(20);
    CreatePool<ViewObjects::ZoSceneViewObject>(4);
}

bool ViewObjectManager::RecycleAny(ViewObjects::ViewObject& view)
{
    for (auto& [type, entry] : Singleton()._pools)
        if (type == std::type_index(typeid(view))) return entry.recycleAny(view);
    return false;
}

Node& ViewObjectManager::StorageNamed(const std::string& name)
{
    Node& storage = *GetNode().CreateChild(name);
    storage.Transform().SetLocalPosition({0, 0});
    return storage;
}

void ViewObjectManager::Stow(ViewObjects::ViewObject& view, Node& storage)
{
    view.GetNode().SetParent(&storage, Platform::Scene::KeepWorld::Yes);
    // Follows the reparenting because KeepWorld::Yes would otherwise leave the view at its old
    // place on screen.
    view.GetNode().Transform().SetLocalPosition({0, 0});
}

}  // namespace Render::View
