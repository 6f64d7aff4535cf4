#pragma once
// A container for component and group elements: a canvas group on a node.
#include "Platform/Widgets/CanvasGroup.h"
#include "Render/View/ViewObjects/ViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoComponentViewObject : public ViewObject {
public:
    static constexpr std::string_view TypeName = "ZoComponentViewObject";

    [[nodiscard]] Platform::Widgets::CanvasGroup* GetCanvasGroup() const { return _group; }
    [[nodiscard]] Platform::Scene::RectTransform* GetRectTrans() const { return _transform; }
    void ResetView() override;

protected:
    void OnPrepare() override;

private:
    Platform::Widgets::CanvasGroup* _group = nullptr;
    Platform::Scene::RectTransform* _transform = nullptr;
};

}  // namespace Render::View::ViewObjects
