#pragma once
// Components: behaviour attached to a node at run time. The node owns its components; anyone else
// keeps a `ComponentRef`, which reads as gone when the component was removed or its node destroyed.
#include "Platform/Scene/NodeHandle.h"
#include "Platform/Scene/PointerEvent.h"

#include <cstdint>

namespace Platform::Scene {

class Node;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The node this component is attached to; valid for the component's whole life.
    [[nodiscard]] Node& GetNode() const { return *m_node; }
    [[nodiscard]] NodeHandle NodeRef() const;
    // Process-unique, never reused.
    [[nodiscard]] std::uint64_t Id() const { return m_id; }

    [[nodiscard]] bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its node active in the hierarchy.
    [[nodiscard]] bool IsEnabledInTree() const;
    // True once it was removed or its node destroyed (the object lives on until the next flush).
    [[nodiscard]] bool IsRemoved() const { return m_removed; }

    // Pointer events (see Widgets/EventSystem.h). The event system sends an event to the nearest
    // node, from the hit node upwards, that has an enabled component handling it, and to every
    // handling component of that node.
    [[nodiscard]] virtual bool HandlesPointerEvent(PointerEventType) const { return false; }
    virtual void OnPointerEvent(PointerEventType, PointerEventData&) {}

protected:
    // The component was attached (its node is set).
    virtual void OnAttached() {}
    // The component is being removed, or its node destroyed; the node is still intact.
    virtual void OnRemoved() {}
    virtual void OnEnabledChanged() {}

private:
    friend class Node;
    Node* m_node = nullptr;
    std::uint64_t m_id = 0;
    bool m_enabled = true;
    bool m_removed = false;
};

}  // namespace Platform::Scene
