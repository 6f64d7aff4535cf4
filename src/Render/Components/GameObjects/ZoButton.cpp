/*
 * Draws a button by copying the settings onto a pooled view and laying out a picture with one text
 * label on top. Each Render reads the settings, requests the picture and calls Arrange; the
 * picture's callback calls Arrange again when the picture comes after that first layout. The two
 * share elementConfig, whose missing sizes Arrange fills in from the picture, and m_arranged,
 * which tells the callback whether a layout has been made. OnDestroyed ends the label and the
 * picture request before the view goes back to its pool.
 */
#include "Render/Components/GameObjects/ZoButton.h"

#include "Render/Request.h"

#include "Numora/Invariant.h"

namespace Render::Components::GameObjects {

namespace {

using Structs::Game::IsNotBlank;
using View::ViewObjects::ZoButtonViewObject;

// Exactly "left", "center" and "right" become their middle row; other words stay as written.
std::string LabelAlign(const std::string& align)
{
    return align == "left" || align == "center" || align == "right" ? "middle" + align : align;
}

} // namespace

ZoButton::ZoButton(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    zoType = "btn";
    Init();
}

void ZoButton::Prepare() { _container = _btnViewObj.Take(GetFormattedId()).GetNode().Handle(); }

void ZoButton::Render(const PropsT&, bool, bool)
{
    SetConfig();
    ZoButtonViewObject* view = _btnViewObj.Get();
    if (!view)
        return;
    m_labelAlign = LabelAlign(elementConfig.align);
    view->GetCanvasGroup()->SetBlocksRaycasts(hasClickEvent);
    view->GetNode().SetActive(elementConfig.visible);
    view->GetCanvasGroup()->SetAlpha(elementConfig.alpha);
    SetAngle(elementConfig.angle);

    // A picture at hand arrives inside Load, before the layout below reads its size; one that
    // arrives later lays the button out again.
    m_arranged = false;
    m_picture.Load(elementConfig.textureSource, [this](const SpritePtr& sprite) {
        // The view is looked up again rather than captured, because the callback may run long
        // after Render has returned.
        ZoButtonViewObject* shown = _btnViewObj.Get();
        if (!shown)
            return;
        SetImage(shown->GetUIImage(), sprite);
        if (m_arranged)
            Arrange();
    });
    Arrange();
    m_arranged = true;

    view->SetVisible(elementConfig.visible);
    PostRender();
}

void ZoButton::Arrange()
{
    ZoButtonViewObject* view = _btnViewObj.Get();
    if (!view)
        return;
    ZoElementConfig& config = elementConfig;
    const Platform::Widgets::SpritePtr& picture = view->GetUIImage()->ActiveSprite();
    // Without a picture a missing size stays 0, so a later call can still fill it in. A set width
    // of 300 with no height and a picture of 200 by 80 gives a button of 300 by 80.
    if (config.width <= 0)
        config.width = picture ? picture->rect.width : 0.0f;
    if (config.height <= 0)
        config.height = picture ? picture->rect.height : 0.0f;
    Platform::Scene::RectTransform& transform = view->GetNode().Transform();
    transform.SetSize({config.width, config.height});
    transform.SetAnchoredPosition(CalcAnchoredPosition(config.x, config.y));
    transform.SetPivot(GetPivotFromAnchorConfig());
    ApplyFlip(transform, config.flipX, config.flipY);

    Element label = text ? text->GetConfig() : Element {};
    if (!text)
        label._cid = std::string(LabelId);
    label.text = _config.text;
    label.style.color = config.color;
    label.style.fontSize = config.fontSize;
    label.style.align = m_labelAlign;
    // The label is given the button's full size, so its alignment works across the whole button;
    // this is why a late picture that changes the size must pass through here again.
    label.style.width = Numora::Invariant::ToString(config.width);
    label.style.height = Numora::Invariant::ToString(config.height);
    label.anchor = std::vector<float> {0.5f, 0.5f};
    label.isWebPosition = "False";
    // Offsets of the label from the button's centre, in engine axes (y up).
    if (IsNotBlank(_config.textStyle.left))
        label.x = *_config.textStyle.left;
    if (IsNotBlank(_config.textStyle.top))
        label.y = *_config.textStyle.top;
    if (!text) {
        text = std::make_shared<ZoText>(*_scene, label);
    } else {
        text->PatchConfig(label);
        text->Render(std::nullopt, false, false);
    }
    if (Platform::Scene::Node* node = text->GetGameObject().Get())
        node->SetParent(&view->GetNode(), Platform::Scene::KeepWorld::No);
}

void ZoButton::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    if (text) {
        text->Destroy();
        text.reset();
    }
    m_picture.Cancel();
    _btnViewObj.GiveBack(_container);
}

} // namespace Render::Components::GameObjects
