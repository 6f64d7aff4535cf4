#pragma once
// The base of every view object: a component on the view object's own node.
//
// Prepare runs OnPrepare once (an error is logged and the view object counts as prepared, used as
// far as it was built). SetVisible stores the flag and calls OnSetVisible, which by default
// (de)activates the node. ResetView by default activates the node.
#include "Platform/Scene/Node.h"
#include "Render/View/ViewObjects/IViewObject.h"

#include <string>

namespace Render::View::ViewObjects {

class ViewObject : public Platform::Scene::Component, public IViewObject {
public:
    [[nodiscard]] bool Visible() const override { return m_visible; }
    [[nodiscard]] bool IsPrepared() const { return m_prepared; }

    void Prepare() override;
    [[nodiscard]] Platform::Scene::Node* GetContainer() const override { return &GetNode(); }
    void SetTitle(std::string title) override;
    void SetLayer(std::string layerName);
    void SetVisible(bool visible) override;

    void EnableClick(bool enable) override { (void)enable; }
    void SetConfig(const std::any& config) override { (void)config; }
    void ResetView() override;

    // The component C of the view object's node, added when missing.
    template <class C>
    C& AddUniComponent()
    {
        return GetNode().GetOrAddComponent<C>();
    }
    // The component C of the node (added only with `autoAdd`); null when missing.
    template <class C>
    C* GetUniComponent(bool autoAdd)
    {
        return autoAdd ? &GetNode().GetOrAddComponent<C>() : GetNode().GetComponent<C>();
    }
    // The same on another component's node.
    template <class C>
    static C* GetUniComponent(Platform::Scene::Component& other, bool autoAdd)
    {
        auto& node = other.GetNode();
        return autoAdd ? &node.GetOrAddComponent<C>() : node.GetComponent<C>();
    }

protected:
    virtual void OnPrepare() {}
    virtual void OnSetVisible(bool visible);

private:
    bool m_visible = false;
    bool m_prepared = false;
};

}  // namespace Render::View::ViewObjects
