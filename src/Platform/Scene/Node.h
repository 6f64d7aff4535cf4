#pragma once
// The node tree.
//
// Ownership: a node owns its children and its components; a root node is owned by the tree
// (the active engine scene, see SceneManager.h). Everyone else holds a `NodeHandle` or a
// `ComponentRef`, which read as gone once the node (or component) is destroyed.
//
// Destruction: `Destroy` takes the node out of the tree at once (handles read as gone, lookups no
// longer find it, components get OnRemoved), but the objects are freed only by
// `Node::FlushDestroyed()`, which the frame calls at a point where no component code is running
// (the event system calls it before it dispatches). So a click listener may destroy its own button.
//
// Everything here runs on the main thread.
#include "Platform/Scene/Component.h"
#include "Platform/Scene/NodeHandle.h"
#include "Platform/Scene/RectTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Platform::Scene {

// Reparenting: keep the world placement (position, rotation, scale) or the local values.
enum class KeepWorld : std::uint8_t { No, Yes };

inline constexpr std::string_view DefaultLayer = "Default";

class Node {
public:
    // A new root node, active, on the layer "Default".
    static NodeHandle Create(std::string name);
    // A new last child of this node.
    NodeHandle CreateChild(std::string name);

    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    [[nodiscard]] NodeHandle Handle() const;

    [[nodiscard]] const std::string& Name() const { return m_name; }
    void SetName(std::string name);

    [[nodiscard]] bool IsActive() const { return m_active; }
    [[nodiscard]] bool IsActiveInTree() const;
    void SetActive(bool active);

    // Render layer by name ("Default", "GameView", ...); a node's own, not inherited.
    [[nodiscard]] const std::string& Layer() const { return m_layer; }
    void SetLayer(std::string layer);

    // A persistent root node survives the load of another engine scene.
    [[nodiscard]] bool Persistent() const { return m_persistent; }
    void SetPersistent(bool persistent);

    [[nodiscard]] Node* Parent() const { return m_parent; }
    // Moves this node under `parent` (null: becomes a root) as its last child. Moving a node
    // under itself or one of its descendants is refused (returns false, nothing changes).
    bool SetParent(Node* parent, KeepWorld keep = KeepWorld::Yes);

    [[nodiscard]] std::size_t ChildCount() const { return m_children.size(); }
    [[nodiscard]] Node* Child(std::size_t index) const;
    // A snapshot, safe to walk while the tree changes.
    [[nodiscard]] std::vector<NodeHandle> Children() const;
    [[nodiscard]] bool IsDescendantOf(const Node& ancestor) const;

    // Position among the siblings (or among the roots).
    [[nodiscard]] int SiblingIndex() const;
    // Clamped to the sibling range.
    void SetSiblingIndex(int index);
    void MoveToFirst() { SetSiblingIndex(0); }
    void MoveToLast();

    // A direct child by name (the first one).
    [[nodiscard]] Node* FindChild(std::string_view name) const;
    // A descendant by a relative path of names separated by "/" ("Canvas/Text").
    [[nodiscard]] Node* Find(std::string_view path) const;
    // Names from the root down, separated by "/".
    [[nodiscard]] std::string Path() const;

    // The first node of that name anywhere in the tree (depth first, roots in order), active or not.
    [[nodiscard]] static Node* FindByName(std::string_view name);
    // A node by its path from a root ("Root/Child"; a leading "/" is allowed).
    [[nodiscard]] static Node* FindByPath(std::string_view path);
    [[nodiscard]] static std::vector<NodeHandle> Roots();

    void Destroy();
    static void Destroy(NodeHandle handle);
    static void FlushDestroyed();
    [[nodiscard]] bool IsDestroyed() const { return m_destroyed; }

    [[nodiscard]] RectTransform& Transform() { return m_transform; }
    [[nodiscard]] const RectTransform& Transform() const { return m_transform; }

    // ---- components
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        Attach(std::move(component));
        return result;
    }
    // The first live component of type T (or derived from it), or null.
    template <typename T>
    [[nodiscard]] T* GetComponent() const
    {
        for (const auto& component : m_components)
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        return nullptr;
    }
    template <typename T>
    T& GetOrAddComponent()
    {
        if (T* existing = GetComponent<T>()) return *existing;
        return AddComponent<T>();
    }
    // On this node or the nearest ancestor.
    template <typename T>
    [[nodiscard]] T* FindComponentUpwards() const
    {
        for (const Node* node = this; node; node = node->m_parent)
            if (T* found = node->GetComponent<T>()) return found;
        return nullptr;
    }
    // On this node and every descendant, depth first.
    template <typename T>
    [[nodiscard]] std::vector<T*> ComponentsInTree() const
    {
        std::vector<T*> found;
        CollectComponents<T>(found);
        return found;
    }
    // Removes (and later frees) the component; false when it is not on this node.
    bool RemoveComponent(Component& component);
    template <typename T>
    bool RemoveComponent()
    {
        T* component = GetComponent<T>();
        return component && RemoveComponent(*component);
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // Grows on every change of any node (placement, activity, hierarchy, components) and on
    // `MarkChanged`; a renderer compares it to decide whether a frame must be drawn again.
    [[nodiscard]] static std::uint64_t ChangeSerial();
    static void MarkChanged();

private:
    struct Registry;
    friend struct Registry;
    friend class NodeHandle;
    explicit Node(std::string name);
    static Registry& TheRegistry();
    static NodeHandle Adopt(std::unique_ptr<Node> node, Node* parent);
    std::vector<std::unique_ptr<Node>>& SiblingList() const;
    std::unique_ptr<Node> Detach();
    void NotifyRemoved();
    void MarkDestroyed();
    void Attach(std::unique_ptr<Component> component);
    template <typename T>
    void CollectComponents(std::vector<T*>& found) const
    {
        for (const auto& component : m_components)
            if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
        for (const auto& child : m_children) child->CollectComponents<T>(found);
    }

    std::string m_name;
    std::string m_layer{DefaultLayer};
    Node* m_parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    RectTransform m_transform{*this};
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
    bool m_active = true;
    bool m_persistent = false;
    bool m_destroyed = false;
};

// A weak reference to a component: gone when the component was removed or its node destroyed.
template <typename T>
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T* component)  // NOLINT: implicit from a pointer, like a handle
    {
        if (component) {
            m_node = component->NodeRef();
            m_id = component->Id();
        }
    }
    [[nodiscard]] T* Get() const
    {
        Node* node = m_node.Get();
        if (!node) return nullptr;
        for (const auto& component : node->Components())
            if (component->Id() == m_id) return dynamic_cast<T*>(component.get());
        return nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    void Reset() { *this = ComponentRef(); }
    // The same component (a gone reference still equals another to the same component).
    friend bool operator==(const ComponentRef& a, const ComponentRef& b)
    {
        return a.m_node == b.m_node && a.m_id == b.m_id;
    }

private:
    NodeHandle m_node;
    std::uint64_t m_id = 0;
};

}  // namespace Platform::Scene
