/*
 * Builds a text block whose text sits on a child node, so it can move behind the mask of the
 * block. The scroll view moves that child and reports each change to OnValueChange, which pulls
 * the text back to the block's edges. Mask and scroll view are switched together, and reset turns
 * both off again.
 */
#include "Render/View/ViewObjects/ZoTextViewObject.h"

#include "Render/View/ViewObjects/ResetParts.h"

namespace Render::View::ViewObjects {

using Platform::Scene::Node;

void ZoTextViewObject::OnPrepare()
{
    _group = &AddUniComponent<Platform::Widgets::CanvasGroup>();
    _transform = &GetNode().Transform();
    _uImg_bg = &AddUniComponent<Platform::Widgets::Image>();
    _uImg_bg->SetColor(BackgroundColor);
    Node& textNode = *GetNode().CreateChild("Text");
    _uTxt_content = &textNode.AddComponent<Platform::Widgets::Text>();
    _mask = &AddUniComponent<Platform::Widgets::Mask>();
    _mask->SetEnabled(false);
    _scroll = &textNode.AddComponent<Platform::Widgets::ScrollRect>();
    _scroll->SetHorizontal(false);
    _scroll->SetVertical(true);
    // The content is the text's own node, so scrolling changes the anchored position that
    // OnValueChange reads and corrects.
    _scroll->SetContent(textNode.Handle());
    _scroll->SetScrollSensitivity(100);
    _scroll->SetEnabled(false);
    _scroll->OnValueChanged().Add([this](Platform::Scene::Vec2 position) { OnValueChange(position); });
    _outline = &textNode.AddComponent<Platform::Widgets::Outline>();
}

void ZoTextViewObject::SetContent(std::string content)
{
    if (_uTxt_content) _uTxt_content->SetText(std::move(content));
}

void ZoTextViewObject::EnableScroll(bool enable)
{
    // Builds the parts if nobody has done so yet; on a prepared object the call returns at once.
    Prepare();
    if (_mask) _mask->SetEnabled(enable);
    if (_scroll) _scroll->SetEnabled(enable);
}

void ZoTextViewObject::SetOutline(const Platform::Color& color, float width)
{
    // The order matters: a negative width leaves the outline as it is, while exactly 0 switches it
    // off and keeps its colour and distance.
    if (!_outline || width < 0.0f) return;
    if (width == 0.0f) {
        _outline->SetEnabled(false);
        return;
    }
    _outline->SetEnabled(true);
    _outline->SetEffectColor(color);
    _outline->SetEffectDistance({width, width});
}

// Limits the travel of a text taller than its block to half the height difference either way. With
// a block of 100 and a text of 300 the limits are -100 and 100, so y = 150 is set to 100 and y =
// -150 to -100. Reaching a limit also puts x back to 0.
void ZoTextViewObject::OnValueChange(Platform::Scene::Vec2)
{
    if (!_uTxt_content || !_transform) return;
    auto& text = _uTxt_content->GetNode().Transform();
    const float blockHeight = _transform->Size().y;
    const float textHeight = text.Size().y;
    const float y = text.AnchoredPosition().y;
    if (y <= (blockHeight - textHeight) / 2)
        text.SetAnchoredPosition({0, (blockHeight - textHeight) / 2});
    else if (y >= (textHeight - blockHeight) / 2)
        text.SetAnchoredPosition({0, (textHeight - blockHeight) / 2});
}

void ZoTextViewObject::EnableClick(bool enable)
{
    if (_group) _group->SetBlocksRaycasts(enable);
}

void ZoTextViewObject::OnSetVisible(bool visible)
{
    // Only the background and the text are switched; the node itself stays active.
    if (_uImg_bg) _uImg_bg->SetEnabled(visible);
    if (_uTxt_content) _uTxt_content->SetEnabled(visible);
}

void ZoTextViewObject::ResetView()
{
    ViewObject::ResetView();
    if (_mask) _mask->SetEnabled(false);
    if (_scroll) _scroll->SetEnabled(false);
    // Undoes the scrolling of the last user, so the next text does not start shifted.
    if (_uTxt_content) _uTxt_content->GetNode().Transform().SetAnchoredPosition({0, 0});
    if (_uImg_bg) _uImg_bg->SetColor(BackgroundColor);
    GetNode().Transform().SetLocalScale({1, 1});
    ResetGroup(_group);
    SetContent("");
    // A text handed back while a typewriter was typing it comes back shown whole.
    if (_uTxt_content) _uTxt_content->SetRevealCount(-1);
}

}  // namespace Render::View::ViewObjects
