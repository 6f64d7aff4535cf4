/*
 * Declares the id-keyed collection, whose ordered vector serves counting, iteration and snapshots.
 */
#pragma once
#include "Render/Components/IElementCollection.h"

#include <unordered_map>

namespace Render::Components {

class ElementCollection final : public IElementCollection {
public:
    bool AddElement(const ElementPtr& element) override;
    bool RemoveElement(const ElementPtr& element) override;
    [[nodiscard]] ElementPtr GetElement(const std::string& id) const override;
    [[nodiscard]] ElementPtr GetElementIncludeGroup(const std::string& id) const override;
    bool TryGetElement(const std::string& id, ElementPtr& element) const override;
    void Clear() override;
    [[nodiscard]] size_t Count() const override { return m_order.size(); }
    // A copy, so the caller can add or remove elements while walking it; begin and end walk the
    // live vector, where such a change invalidates iterators.
    [[nodiscard]] std::vector<ElementPtr> Snapshot() const override { return m_order; }

    [[nodiscard]] std::vector<ElementPtr>::const_iterator begin() const { return m_order.begin(); }
    [[nodiscard]] std::vector<ElementPtr>::const_iterator end() const { return m_order.end(); }

private:
    // An element's id must stay the same while it is held, since RemoveElement looks it up by its
    // current id.
    std::unordered_map<std::string, ElementPtr> elements;
    std::vector<ElementPtr> m_order;
};

} // namespace Render::Components
