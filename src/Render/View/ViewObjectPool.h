#pragma once
// A first-in first-out pool of view objects of one type, and the factory that makes them.
//
// Items are weak references to the view-object components (the nodes own them); the pool never
// destroys a view object. Hooks: a made item is hidden and announced (OnCreated); a handed-out one
// announced (OnGot); a returned one hidden and announced (OnRecycled). A second return of an item
// that is already in the pool is refused with the error line "Duplicate item in pool.".
#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Listeners.h"
#include "Render/GenericUtils/Pools/QueuePool.h"

#include <string>

namespace Render::View {

template <class T>
class TypeCacheViewObjectFactory {
public:
    // A new node named `name` (or the type's short name when empty) with a prepared, hidden T.
    static T* Create(std::string name)
    {
        if (name.empty()) name = std::string(T::TypeName);
        Platform::Scene::Node& node = *Platform::Scene::Node::Create(std::move(name));
        T& view = node.AddComponent<T>();
        view.Prepare();
        view.SetVisible(false);
        return &view;
    }
};

template <class T>
class ViewObjectPool : public GenericUtils::Pools::QueuePool<Platform::Scene::ComponentRef<T>> {
public:
    using Item = Platform::Scene::ComponentRef<T>;

    Platform::Widgets::Listeners<T&> OnCreated;
    Platform::Widgets::Listeners<T&> OnGot;
    Platform::Widgets::Listeners<T&> OnRecycled;

protected:
    Item CreateItem() override { return Item(TypeCacheViewObjectFactory<T>::Create({})); }
    void OnCreate(Item& item) override
    {
        if (T* view = item.Get()) {
            view->SetVisible(false);
            OnCreated.Invoke(*view);
        }
    }
    void OnGet(Item& item) override
    {
        if (T* view = item.Get()) OnGot.Invoke(*view);
    }
    void OnRecycle(Item& item) override
    {
        if (T* view = item.Get()) {
            view->SetVisible(false);
            OnRecycled.Invoke(*view);
        }
    }
};

}  // namespace Render::View
