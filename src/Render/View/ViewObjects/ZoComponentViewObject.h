#pragma once
// A container for component and group elements: a canvas group on a node.
#include "Render/View/ViewObjects/GroupViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoComponentViewObject : public GroupViewObject {
public:
    static constexpr std::string_view TypeName = "ZoComponentViewObject";

    [[nodiscard]] Platform::Scene::RectTransform* GetRectTrans() const { return _transform; }
    void ResetView() override;

protected:
    void OnPrepare() override;

private:
    Platform::Scene::RectTransform* _transform = nullptr;
};

}  // namespace Render::View::ViewObjects
