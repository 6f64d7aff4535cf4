#pragma once
// The lookup behind the overlay widgets' Singleton: the first enabled component of a type on an
// active node of the loaded scenes (roots in order, depth first); and the parts of a widget by path.
#include "Platform/Scene/Node.h"

#include <string_view>

namespace Render::View::Popup {

template <class T>
[[nodiscard]] T* FindActiveObject()
{
    for (const Platform::Scene::NodeHandle& root : Platform::Scene::Node::Roots()) {
        Platform::Scene::Node* node = root.Get();
        if (!node || !node->IsActive())
            continue;
        for (T* component : node->ComponentsInTree<T>())
            if (component->IsEnabledInTree())
                return component;
    }
    return nullptr;
}

// The widget kept in `kept` while it lives; else the first one found (then wired once by `setUp`
// and kept), or null.
template <class T, class SetUp>
[[nodiscard]] T* FindAndKeep(Platform::Scene::ComponentRef<T>& kept, SetUp setUp)
{
    if (T* widget = kept.Get())
        return widget;
    T* found = FindActiveObject<T>();
    if (!found)
        return nullptr;
    kept = found;
    setUp(*found);
    return found;
}

// The component T of the node at `path` below `node` (names separated by "/"), or null.
template <class T>
[[nodiscard]] T* ComponentAt(const Platform::Scene::Node& node, std::string_view path)
{
    Platform::Scene::Node* part = node.Find(path);
    return part ? part->GetComponent<T>() : nullptr;
}

} // namespace Render::View::Popup
