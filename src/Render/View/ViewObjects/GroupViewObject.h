#pragma once
// Bases of the view objects built around a canvas group on their own node: the group alone, and the
// group with an image that shows and hides with the view object. Each view object adds the parts
// in its own order in OnPrepare and stores them here.
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Render/View/ViewObjects/ViewObject.h"

namespace Render::View::ViewObjects {

class GroupViewObject : public ViewObject {
public:
    [[nodiscard]] Platform::Widgets::CanvasGroup* GetCanvasGroup() const { return _group; }

protected:
    // On the view object's own node (it lives as long as the node does).
    Platform::Widgets::CanvasGroup* _group = nullptr;
};

class GroupImageViewObject : public GroupViewObject {
public:
    [[nodiscard]] Platform::Widgets::Image* GetUIImage() const { return _uImg; }

protected:
    // Enables or disables the image (the node stays active).
    void OnSetVisible(bool visible) override
    {
        if (_uImg) _uImg->SetEnabled(visible);
    }

    // On the view object's own node.
    Platform::Widgets::Image* _uImg = nullptr;
};

}  // namespace Render::View::ViewObjects
