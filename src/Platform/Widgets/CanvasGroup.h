#pragma once
// A canvas group fades and gates a subtree: its alpha multiplies the alpha of everything below,
// `BlocksRaycasts` off lets the pointer pass through the subtree's graphics, `Interactable` off
// disables the subtree's buttons and text inputs. A group that ignores parent groups starts the
// chain afresh. Disabled groups count as absent.
#include "Platform/Scene/Component.h"

namespace Platform::Scene {
class Node;
}

namespace Platform::Widgets {

class CanvasGroup : public Scene::Component {
public:
    [[nodiscard]] float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha);  // clamped to 0..1
    [[nodiscard]] bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks);
    [[nodiscard]] bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    [[nodiscard]] bool IgnoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore);

    // The product of the group alphas from `node` upwards.
    [[nodiscard]] static float EffectiveAlpha(const Scene::Node& node);
    [[nodiscard]] static bool EffectiveBlocksRaycasts(const Scene::Node& node);
    [[nodiscard]] static bool EffectiveInteractable(const Scene::Node& node);

private:
    float m_alpha = 1.0f;
    bool m_blocksRaycasts = true;
    bool m_interactable = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace Platform::Widgets
