#pragma once
// A background picture or plain colour: a canvas group and an image on one node.
#include "Render/View/ViewObjects/GroupViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoBackgroundViewObject : public GroupImageViewObject {
public:
    static constexpr std::string_view TypeName = "ZoBackgroundViewObject";

    void ResetView() override;

protected:
    void OnPrepare() override;
};

}  // namespace Render::View::ViewObjects
