/*
 * Stores elements twice, in a hash map for lookup by id and in a vector for the order they were
 * added, and changes both together so they hold the same set.
 */
#include "Render/Components/ElementCollection.h"

#include "Render/Components/GameObjects/ZoGameObject.h"

#include <algorithm>

namespace Render::Components {

bool ElementCollection::AddElement(const ElementPtr& element)
{
    if (!element)
        return false;
    // emplace keeps the present entry when the id is taken, so a duplicate returns false before
    // m_order is touched.
    if (!elements.emplace(element->GetId(), element).second)
        return false;
    m_order.push_back(element);
    return true;
}

bool ElementCollection::RemoveElement(const ElementPtr& element)
{
    if (!element)
        return false;
    const auto found = elements.find(element->GetId());
    // The pointer must match too: another element with the same id is not removed.
    if (found == elements.end() || found->second != element)
        return false;
    elements.erase(found);
    m_order.erase(std::find(m_order.begin(), m_order.end(), element));
    return true;
}

IElementCollection::ElementPtr ElementCollection::GetElement(const std::string& id) const
{
    const auto found = elements.find(id);
    return found == elements.end() ? nullptr : found->second;
}

IElementCollection::ElementPtr ElementCollection::GetElementIncludeGroup(const std::string& id) const
{
    for (const ElementPtr& element : m_order) {
        if (element->GetId() == id)
            return element;
        // Groups are searched in place, so a group's child wins over a top-level element of the
        // same id added later.
        if (element->GetZoType() == "group") {
            if (auto* group = dynamic_cast<IElementGroup*>(element.get()))
                if (ElementPtr child = group->Children().GetElement(id))
                    return child;
        }
    }
    return nullptr;
}

bool ElementCollection::TryGetElement(const std::string& id, ElementPtr& element) const
{
    element = GetElement(id);
    return element != nullptr;
}

void ElementCollection::Clear()
{
    elements.clear();
    m_order.clear();
}

} // namespace Render::Components
