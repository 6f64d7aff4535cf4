#pragma once
// A registry of element objects by id, enumerable in insertion order. It owns nothing: the holder
// (a scene, a component) destroys the objects.
#include <memory>
#include <string>
#include <vector>

namespace Render::Components {

namespace GameObjects {
class ZoGameObject;
}

class IElementCollection {
public:
    using ElementPtr = std::shared_ptr<GameObjects::ZoGameObject>;

    virtual ~IElementCollection() = default;
    // False, and nothing changes, when an object of the same id is already registered; the caller
    // still holds the refused object and must dispose of it.
    virtual bool AddElement(const ElementPtr& element) = 0;
    // Removes the entry under the element's id only when it is this very object.
    virtual bool RemoveElement(const ElementPtr& element) = 0;
    [[nodiscard]] virtual ElementPtr GetElement(const std::string& id) const = 0;
    // Also looks one level into "group" elements.
    [[nodiscard]] virtual ElementPtr GetElementIncludeGroup(const std::string& id) const = 0;
    virtual bool TryGetElement(const std::string& id, ElementPtr& element) const = 0;
    virtual void Clear() = 0;
    [[nodiscard]] virtual size_t Count() const = 0;
    // A snapshot in insertion order, safe to walk while the collection changes.
    [[nodiscard]] virtual std::vector<ElementPtr> Snapshot() const = 0;
};

// What a "group" element answers to the one-level lookup.
class IElementGroup {
public:
    virtual ~IElementGroup() = default;
    [[nodiscard]] virtual IElementCollection& Children() = 0;
};

} // namespace Render::Components
