#pragma once
// The app-wide pools of view objects (Render.View). One manager lives on its own persistent node
// "ViewObjectManager" (made on first use); its canvas group has alpha 0, and under it every type
// keeps its idle view objects on a storage node named after the type with "-Storage".
//
// Get hands out the oldest idle view object of a type (an empty pool first makes 8 more); Recycle
// takes one back: it is hidden, reset (ResetView), put under its storage node, and its node's name
// gets "(Recycled)" appended. View objects whose node was destroyed meanwhile are skipped.
#include "Platform/Scene/Node.h"
#include "Render/GenericUtils/Pools/IPool.h"
#include "Render/View/ViewObjectPool.h"
#include "Render/View/ViewObjects/ViewObject.h"

#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace Render::View {

class ViewObjectManager : public Platform::Scene::Component {
public:
    static constexpr std::string_view NodeName = "ViewObjectManager";
    // Idle view objects made by Init, in this order: text 25, image 25, button 4, background 1,
    // component 20, scene 4. Any other type gets a pool of 4 on first use.
    static constexpr std::size_t DefaultPoolSize = 4;

    // The one manager: found in the tree, or made on a new node; initialised before it is returned.
    [[nodiscard]] static ViewObjectManager& Singleton();
    [[nodiscard]] bool IsInit() const { return m_isInit; }
    void Init();

    template <class T>
    ViewObjectPool<T>& CreatePool(std::size_t amount);

    template <class T>
    static T& Get();
    template <class T>
    static void Recycle(T& view);
    // Gives a view object of any pooled type back to its own pool (by its dynamic type); false
    // when its type has no pool.
    static bool RecycleAny(ViewObjects::ViewObject& view);
    template <class T>
    static ViewObjectPool<T>& GetPool();

    template <class T>
    Platform::Scene::Node& GetStorage();

protected:
    void OnAttached() override;
    void OnRemoved() override;

private:
    Platform::Scene::Node& StorageNamed(const std::string& name);
    void Stow(ViewObjects::ViewObject& view, Platform::Scene::Node& storage);

    struct PoolEntry {
        std::unique_ptr<GenericUtils::Pools::IPool<>> pool;
        std::function<bool(ViewObjects::ViewObject&)> recycleAny;
    };
    bool m_isInit = false;
    std::map<std::type_index, PoolEntry> _pools;
    std::map<std::type_index, Platform::Scene::NodeHandle> _storages;
};

// ---- templates

template <class T>
ViewObjectPool<T>& ViewObjectManager::CreatePool(std::size_t amount)
{
    auto pool = std::make_unique<ViewObjectPool<T>>();
    ViewObjectPool<T>& ref = *pool;
    ref.OnCreated.Add([this](T& view) { Stow(view, GetStorage<T>()); });
    ref.OnRecycled.Add([this](T& view) {
        view.ResetView();
        Stow(view, GetStorage<T>());
        view.GetNode().SetName(view.GetNode().Name() + "(Recycled)");
    });
    PoolEntry entry;
    entry.pool = std::move(pool);
    entry.recycleAny = [&ref](ViewObjects::ViewObject& view) {
        auto* typed = dynamic_cast<T*>(&view);
        if (!typed) return false;
        ref.Recycle(typename ViewObjectPool<T>::Item(typed));
        return true;
    };
    _pools[std::type_index(typeid(T))] = std::move(entry);
    ref.Create(amount);
    return ref;
}

template <class T>
ViewObjectPool<T>& ViewObjectManager::GetPool()
{
    ViewObjectManager& manager = Singleton();
    const auto it = manager._pools.find(std::type_index(typeid(T)));
    if (it != manager._pools.end()) return static_cast<ViewObjectPool<T>&>(*it->second.pool);
    return manager.CreatePool<T>(DefaultPoolSize);
}

template <class T>
T& ViewObjectManager::Get()
{
    ViewObjectPool<T>& pool = GetPool<T>();
    // Skip view objects whose node was destroyed while they were idle.
    for (;;) {
        auto item = pool.Get();
        if (T* view = item.Get()) return *view;
    }
}

template <class T>
void ViewObjectManager::Recycle(T& view)
{
    GetPool<T>().Recycle(typename ViewObjectPool<T>::Item(&view));
}

template <class T>
Platform::Scene::Node& ViewObjectManager::GetStorage()
{
    const std::type_index key(typeid(T));
    if (Platform::Scene::Node* node = _storages[key].Get()) return *node;
    Platform::Scene::Node& node = StorageNamed(std::string(T::TypeName) + "-Storage");
    _storages[key] = node.Handle();
    return node;
}

}  // namespace Render::View
