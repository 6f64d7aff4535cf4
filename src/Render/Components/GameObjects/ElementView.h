#pragma once
// What the visual elements (texts, pictures, backgrounds, buttons) share about their pooled view
// object: taking it, the display steps that end every render, and giving it back.
#include "Render/Components/ZoElementConfig.h"
#include "Render/View/ViewObjectManager.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/CanvasGroup.h"

#include <string>

namespace Render::Components::GameObjects {

class ZoGameObject;

// Kills the running tweens of the node's transform and of the canvas group, without completing them.
void KillViewTweens(const Platform::Scene::Node& node, const Platform::Widgets::CanvasGroup* group);

// Mirrors the transform's scale: negative x when `flipX`, positive otherwise; the same for y.
void ApplyFlip(Platform::Scene::RectTransform& transform, bool flipX, bool flipY);

// The settings the display steps apply.
struct DisplaySettings {
    float alpha = 1;
    float angle = 0;
    bool flipX = false;
    bool flipY = false;
    bool visible = true;

    [[nodiscard]] static DisplaySettings Of(const ZoElementConfig& config)
    {
        return {config.alpha, config.angle, config.flipX, config.flipY, config.visible};
    }
};

// The display steps of a render: raycast blocking from `hasClickEvent`, the group's alpha, the
// angle, the pivot from the anchor, the flip, the node (de)activated and the view object shown or
// hidden, then the element counts as mounted.
void ShowDisplaySteps(ZoGameObject& element, View::ViewObjects::ViewObject& view,
                      Platform::Widgets::CanvasGroup* group, const DisplaySettings& settings);

// Destroys the element's own node when its view object is gone, with the warning "Cannot recycle
// view object".
void DestroyNodeThatCannotBeRecycled(const Platform::Scene::NodeHandle& container);

// The view object an element holds from its pool (a weak reference: the node owns it).
template <class T>
class HeldView {
public:
    // Takes the next view object of the pool and names it; its scale is 1 and its tweens are stopped.
    T& Take(std::string title)
    {
        T& view = View::ViewObjectManager::Get<T>();
        view.SetTitle(std::move(title));
        view.GetNode().Transform().SetLocalScale({1, 1});
        KillViewTweens(view.GetNode(), view.GetCanvasGroup());
        m_view = &view;
        return view;
    }

    [[nodiscard]] T* Get() const { return m_view.Get(); }

    // Gives the view object back to its pool, its tweens stopped; when it is gone already, the
    // element's node is destroyed instead.
    void GiveBack(const Platform::Scene::NodeHandle& container)
    {
        if (T* view = m_view.Get()) {
            KillViewTweens(view->GetNode(), view->GetCanvasGroup());
            View::ViewObjectManager::Recycle(*view);
        } else {
            DestroyNodeThatCannotBeRecycled(container);
        }
        m_view.Reset();
    }

private:
    Platform::Scene::ComponentRef<T> m_view;
};

} // namespace Render::Components::GameObjects
