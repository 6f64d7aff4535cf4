#pragma once
// Weak reference to a node: a slot index and the slot's generation when the handle was made.
// Once the node is destroyed its slot's generation moves on, so the handle reads as gone even after
// the slot is reused by a new node.
#include <cstdint>
#include <functional>

namespace Platform::Scene {

class Node;

class NodeHandle {
public:
    NodeHandle() = default;

    // The node, or null when it was destroyed (or the handle is empty).
    [[nodiscard]] Node* Get() const;
    [[nodiscard]] bool IsGone() const { return Get() == nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    Node* operator->() const { return Get(); }
    Node& operator*() const { return *Get(); }

    friend bool operator==(const NodeHandle&, const NodeHandle&) = default;
    [[nodiscard]] std::uint32_t Slot() const { return m_slot; }
    [[nodiscard]] std::uint32_t Generation() const { return m_generation; }

private:
    friend class Node;
    NodeHandle(std::uint32_t slot, std::uint32_t generation) : m_slot(slot), m_generation(generation) {}
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;  // 0 never names a live node
};

}  // namespace Platform::Scene

template <>
struct std::hash<Platform::Scene::NodeHandle> {
    std::size_t operator()(const Platform::Scene::NodeHandle& h) const noexcept
    {
        return (static_cast<std::size_t>(h.Slot()) << 32) ^ h.Generation();
    }
};
