/*
 * Shows a scene's background as a colour or a picture on a view that is taken when the element is
 * prepared and given back when it is destroyed. Render fills in a missing size, places the view,
 * then either tints the image or requests the picture, whose callback applies size and position
 * again. The view can be gone by then, so both Render and the callback check for it first.
 */
#include "Render/Components/GameObjects/ZoBackgroundImage.h"

#include "Render/App/App.h"
#include "Render/Request.h"
#include "Render/Utils/Color.h"

namespace Render::Components::GameObjects {

namespace {

using Structs::Game::IsBlank;
using Structs::Game::IsNotBlank;
using View::ViewObjects::ZoBackgroundViewObject;

// The App's design size (1920 x 1080 when it has none).
float DesignWidth() { return App::config.width == 0 ? 1920.0f : static_cast<float>(App::config.width); }
float DesignHeight() { return App::config.height == 0 ? 1080.0f : static_cast<float>(App::config.height); }

} // namespace

ZoBackgroundImage::ZoBackgroundImage(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    zoType = "bg";
    Init();
}

void ZoBackgroundImage::Prepare()
{
    ZoBackgroundViewObject& view = _bgViewObj.Take(GetFormattedId());
    _container = view.GetNode().Handle();
    // Starts from white, so no tint set on the view earlier carries over to this element.
    view.GetUIImage()->SetColor(Platform::Color::White());
}

void ZoBackgroundImage::Render(const PropsT&, bool, bool)
{
    ZoBackgroundViewObject* view = _bgViewObj.Get();
    if (!view)
        return;
    ZoElementConfig& config = elementConfig;
    // A width or height that is zero or negative falls back to the design size. It is written into
    // elementConfig because the picture callback reads the size from there.
    if (config.width <= 0)
        config.width = DesignWidth();
    if (config.height <= 0)
        config.height = DesignHeight();
    Platform::Widgets::Image* image = view->GetUIImage();
    const Structs::Game::Text& colour = _config.style.backgroundColor;
    // The colour counts only without a picture. One that cannot be parsed makes the image
    // transparent.
    if (IsNotBlank(colour) && IsBlank(config.textureSource))
        image->SetColor(Utils::Color::FromHex(Utils::Color::ToRGBAHex(*colour)).value_or(Platform::Color::Transparent()));
    Platform::Scene::RectTransform& transform = view->GetNode().Transform();
    transform.SetSize({config.width, config.height});
    transform.SetAnchoredPosition(CalcAnchoredPosition(config.x, config.y));

    if (!config.textureSource.empty()) {
        m_picture.Load(config.textureSource, [this](const SpritePtr& sprite) {
            ZoBackgroundViewObject* shown = _bgViewObj.Get();
            if (!shown)
                return;
            // Untinted: the colour of an earlier colour-only record does not stay on the picture.
            shown->GetUIImage()->SetColor(Platform::Color::White());
            SetImage(shown->GetUIImage(), sprite);
            Platform::Scene::RectTransform& placed = shown->GetNode().Transform();
            placed.SetSize({elementConfig.width, elementConfig.height});
            // Without x or y in the record, the position set by Render stays.
            if (IsNotBlank(_config.x) || IsNotBlank(_config.y))
                placed.SetAnchoredPosition(CalcAnchoredPosition(elementConfig.x, elementConfig.y));
        });
    } else if (!IsNotBlank(colour) && image->GetColor() == Platform::Color::Transparent()) {
        SetImage(image, Request::GetEmptySprite());
    }
    ShowDisplaySteps(*this, *view, view->GetCanvasGroup(), DisplaySettings::Of(elementConfig));
}

void ZoBackgroundImage::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    // The load callback captures a bare this, so it must be cancelled before the element goes
    // away.
    m_picture.Cancel();
    _bgViewObj.GiveBack(_container);
}

} // namespace Render::Components::GameObjects
