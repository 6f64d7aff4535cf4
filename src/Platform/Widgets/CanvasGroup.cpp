/*
 * Combines the canvas groups on a node and its ancestors into one effective alpha, raycast or
 * interactable value. Nothing is cached: each query climbs the tree through WalkGroups, so a
 * changed group counts from the next query on.
 */
#include "Platform/Widgets/CanvasGroup.h"

#include "Platform/Scene/Node.h"

#include <algorithm>

namespace Platform::Widgets {

using Scene::Node;

void CanvasGroup::SetAlpha(float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Compared after clamping, so setting 1.5 on a group at 1 marks no change.
    if (alpha == m_alpha) return;
    m_alpha = alpha;
    Node::MarkChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool blocks)
{
    m_blocksRaycasts = blocks;
    Node::MarkChanged();
}

void CanvasGroup::SetInteractable(bool interactable)
{
    m_interactable = interactable;
    Node::MarkChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore)
{
    m_ignoreParentGroups = ignore;
    Node::MarkChanged();
}

namespace {
// Calls `visit` for every enabled group from `node` upwards until one ignores its parents.
template <typename Visit>
void WalkGroups(const Node& node, Visit visit)
{
    for (const Node* n = &node; n; n = n->Parent()) {
        for (const auto& component : n->Components()) {
            const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
            if (!group || !group->Enabled()) continue;
            if (!visit(*group)) return;
            // Checked after the visit: a group that ignores its parents still counts itself. A
            // disabled one is skipped above, so its flag does not stop the walk.
            if (group->IgnoreParentGroups()) return;
        }
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Node& node)
{
    float alpha = 1.0f;
    // Factors multiply: a group at 0.5 inside one at 0.8 gives 0.4.
    WalkGroups(node, [&](const CanvasGroup& g) {
        alpha *= g.Alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const Node& node)
{
    bool blocks = true;
    // The assignment is also the lambda's result, so the first group that says false ends the
    // walk.
    WalkGroups(node, [&](const CanvasGroup& g) { return blocks = g.BlocksRaycasts(); });
    return blocks;
}

bool CanvasGroup::EffectiveInteractable(const Node& node)
{
    bool interactable = true;
    WalkGroups(node, [&](const CanvasGroup& g) { return interactable = g.Interactable(); });
    return interactable;
}

}  // namespace Platform::Widgets
