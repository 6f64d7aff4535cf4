#pragma once
// A block of text: on its own node a canvas group, a nearly transparent background image (it
// catches the pointer) and a mask; on the child "Text" the text, its outline and a vertical scroll
// view whose content is the text itself. Scrolling (with the mask) is off until EnableScroll.
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Mask.h"
#include "Platform/Widgets/ScrollRect.h"
#include "Platform/Widgets/Text.h"
#include "Render/View/ViewObjects/GroupViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoTextViewObject : public GroupViewObject {
public:
    static constexpr std::string_view TypeName = "ZoTextViewObject";
    // Black at opacity 1/255: invisible, but it takes the pointer.
    static constexpr Platform::Color BackgroundColor{0.0f, 0.0f, 0.0f, 1.0f / 255.0f};

    [[nodiscard]] Platform::Scene::RectTransform* GetRectTrans() const { return _transform; }
    [[nodiscard]] Platform::Widgets::Image* GetUIBackground() const { return _uImg_bg; }
    [[nodiscard]] Platform::Widgets::Text* GetUIContent() const { return _uTxt_content; }
    [[nodiscard]] Platform::Widgets::Outline* GetOutline() const { return _outline; }
    [[nodiscard]] Platform::Widgets::Mask* GetMask() const { return _mask; }
    [[nodiscard]] Platform::Widgets::ScrollRect* GetScroll() const { return _scroll; }

    void SetContent(std::string content);
    void EnableScroll(bool enable);
    // Width 0 hides the outline; above 0 shows it with the colour and the distance (width, width);
    // a negative width changes nothing.
    void SetOutline(const Platform::Color& color, float width);
    // Keeps the scrolled text inside the block (the scroll view's value-changed listener).
    void OnValueChange(Platform::Scene::Vec2 position);

    void EnableClick(bool enable) override;
    void ResetView() override;

protected:
    void OnPrepare() override;
    void OnSetVisible(bool visible) override;

private:
    Platform::Scene::RectTransform* _transform = nullptr;
    Platform::Widgets::Image* _uImg_bg = nullptr;
    Platform::Widgets::Text* _uTxt_content = nullptr;
    Platform::Widgets::Outline* _outline = nullptr;
    Platform::Widgets::Mask* _mask = nullptr;
    Platform::Widgets::ScrollRect* _scroll = nullptr;
};

}  // namespace Render::View::ViewObjects
