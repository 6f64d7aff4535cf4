#pragma once
// The face of a pooled view object: a ready-made UI primitive on its own node.
#include <any>
#include <string>

namespace Platform::Scene {
class Node;
}

namespace Render::View::ViewObjects {

class IViewObject {
public:
    virtual ~IViewObject() = default;
    [[nodiscard]] virtual bool Visible() const = 0;
    virtual void Prepare() = 0;
    [[nodiscard]] virtual Platform::Scene::Node* GetContainer() const = 0;
    virtual void SetTitle(std::string title) = 0;
    virtual void EnableClick(bool enable) = 0;
    virtual void SetConfig(const std::any& config) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void ResetView() = 0;
};

}  // namespace Render::View::ViewObjects
