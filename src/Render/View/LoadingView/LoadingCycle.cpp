/*
 * Finds or builds the fast-forward ring, fills it and sets its tip. Singleton returns the ring it
 * kept or found, else builds a canvas and has InstantiateTemplate make the parts and wire the
 * references to them. SetFill goes through SetLang and Display before it uncovers the ring by
 * shrinking the mask. SetLang writes the tip's text at once, while the font follows when its
 * request delivers one.
 */
#include "Render/View/LoadingView/LoadingCycle.h"

#include "Render/LogLog.h"
#include "Render/Request.h"
#include "Render/Utils/AppResources.h"
#include "Render/Utils/Font.h"
#include "Render/View/Popup/ActiveObjects.h"

#include "Platform/Input/Input.h"
#include "Platform/Widgets/Canvas.h"

#include <algorithm>

namespace Render::View::LoadingView {

using Platform::Scene::Node;
using Platform::Scene::NodeHandle;
using Platform::Scene::Vec2;
namespace Widgets = Platform::Widgets;

namespace {

constexpr Vec2 RingSize{128, 128};

// A picture that fails to load is logged and given as null, so the ring is still built, with that
// graphic left without a sprite.
Widgets::SpritePtr Picture(std::string_view name)
{
    auto sprite = Utils::AppResources::LoadSprite(name);
    if (!sprite) {
        LogLog::Error(sprite.Error());
        return nullptr;
    }
    return *sprite;
}

// A child filling its parent, or of `size` about the parent's centre.
Node& Part(Node& parent, std::string name, std::optional<Vec2> size = std::nullopt)
{
    Node& node = *parent.CreateChild(std::move(name));
    auto& transform = node.Transform();
    if (size) {
        transform.SetSizeOffset(*size);
    } else {
        // With the anchors on opposite corners the size offset counts from the parent's own size,
        // so zero makes the child exactly as large as the parent.
        transform.SetAnchors({0, 0}, {1, 1});
        transform.SetSizeOffset({0, 0});
    }
    return node;
}

} // namespace

// The empty tables make LookUp fall back to the Default text, so IT_IT and PL_PL show
// "Fast-Forward".
const Popup::LangTable<ELocaleType> LoadingCycle::LangConfig = {
    {ELocaleType::Default, {{"tip", "Fast-Forward"}}},
    {ELocaleType::DE_DE, {{"tip", "Schneller Vorlauf"}}},
    {ELocaleType::EN_US, {{"tip", "Fast-Forward"}}},
    {ELocaleType::ES_ES, {{"tip", "Avance rápido"}}},
    {ELocaleType::FR_FR, {{"tip", "Accélérer"}}},
    {ELocaleType::IT_IT, {}},
    {ELocaleType::JA_JP, {{"tip", "長押しで早送り"}}},
    {ELocaleType::KO_KR, {{"tip", "빨리감기"}}},
    {ELocaleType::PL_PL, {}},
    {ELocaleType::PT_BR, {{"tip", "Avançar"}}},
    {ELocaleType::RU_RU, {{"tip", "Перемотать вперед"}}},
    {ELocaleType::TH_TH, {{"tip", "กรอไปข้างหน้า"}}},
    {ELocaleType::TR_TR, {{"tip", "ileri sar"}}},
    {ELocaleType::VI_VN, {{"tip", "Tua nhanh về phía trước"}}},
    {ELocaleType::ZH_CN, {{"tip", "长按快进"}}},
    {ELocaleType::ZH_TW, {{"tip", "長按快進"}}},
};

LoadingCycle* LoadingCycle::Singleton()
{
    // No set-up is needed for a ring found in a scene, as SetLang looks for a missing tip itself.
    if (LoadingCycle* ring = Popup::FindAndKeep(_singleton, [](LoadingCycle&) {}))
        return ring;
    Node& view = *Node::Create("LoadingView");
    auto& canvas = view.AddComponent<Widgets::Canvas>();
    canvas.SetSortingOrder(Widgets::Canvas::MaxSortingOrder);
    view.AddComponent<Widgets::CanvasScaler>();
    LoadingCycle& ring = InstantiateTemplate(view);
    ring.GetNode().Transform().SetLocalPosition({0, 0});
    // Keeping the ring lets later calls return it even while it is hidden; the search covers
    // active nodes only and would miss it.
    _singleton = &ring;
    return &ring;
}

LoadingCycle& LoadingCycle::InstantiateTemplate(Node& parent)
{
    // The ring follows the pointer: none of its graphics may take the pointer's clicks.
    Node& node = Part(parent, std::string(TemplateName) + "(Clone)", RingSize);
    const Widgets::SpritePtr ring = Picture(RingPicture);
    auto& base = Part(node, "Ring").AddComponent<Widgets::Image>();
    base.SetSprite(ring);
    base.SetColor({1.0f, 0.84f, 0.45f, 1.0f});
    base.SetRaycastTarget(false);
    // The mask shares the base ring's picture, so the two outlines coincide. It sweeps
    // counter-clockwise from twelve o'clock, so the clear part grows clockwise: with a mask fill
    // of 0.75 the quarter from twelve to three o'clock is uncovered.
    auto& mask = Part(node, "UImg_Mask").AddComponent<RadialFillImage>();
    mask.SetSprite(ring);
    mask.SetColor({0.12f, 0.12f, 0.16f, 0.85f});
    mask.SetDirection(FillDirection::CounterClockwise);
    mask.SetRaycastTarget(false);
    auto& icon = Part(node, "Icon", Vec2{56, 56}).AddComponent<Widgets::Image>();
    icon.SetSprite(Picture(IconPicture));
    icon.SetRaycastTarget(false);

    Node& tipNode = Part(node, "Tip", Vec2{360, 44});
    // Anchored at the ring's bottom centre and hung from its own top centre, the tip starts 6
    // units below the ring.
    tipNode.Transform().SetAnchors({0.5f, 0}, {0.5f, 0});
    tipNode.Transform().SetPivot({0.5f, 1});
    tipNode.Transform().SetAnchoredPosition({0, -6});
    auto& text = tipNode.AddComponent<Widgets::Text>();
    text.SetFontSize(26);
    text.SetAlignment(Platform::Text::TextAnchor::UpperCenter);
    text.SetWrap(Platform::Text::Wrap::Off);
    text.SetRaycastTarget(false);
    tipNode.AddComponent<Widgets::Outline>().SetEffectDistance({2, -2});

    auto& cycle = node.AddComponent<LoadingCycle>();
    cycle.UImg_Mask = &mask;
    cycle.tip = &text;
    // A full mask matches the initial percentage of 0.
    mask.SetFillAmount(1.0f);
    return cycle;
}

void LoadingCycle::SetFill(float percentage, std::optional<std::string_view> language)
{
    SetLang(language);
    Display(true);
    m_currentPercentage = std::clamp(percentage, 0.0f, 1.0f);
    // The mask shows what is left: a percentage of 0.25 gives it a fill of 0.75, and one of 1.4 is
    // limited to 1 and leaves the ring fully clear.
    if (RadialFillImage* mask = UImg_Mask.Get())
        mask->SetFillAmount(1.0f - m_currentPercentage);
}

void LoadingCycle::Display(bool show) { GetNode().SetActive(show); }

void LoadingCycle::SetLang(std::optional<std::string_view> language)
{
    // An empty reference is resolved by path, and this branch also shows the ring. If there is no
    // such child the tip stays null, and the steps below skip it.
    if (!tip) {
        Display(true);
        // The ring's own tip, wherever the ring sits.
        tip = Popup::ComponentAt<Widgets::Text>(GetNode(), "Tip");
    }
    _lang = Popup::NormalizeLang(language);
    const std::string family = Utils::Font::GetFontFamily(_lang);
    if (Widgets::Text* text = tip.Get())
        text->SetText(GetLangConfigValue("tip"));
    // The callback holds a component reference, not a plain pointer, because the tip may be gone
    // by the time the font arrives. A result without a font leaves the current one in place.
    const Ref<Widgets::Text> tipRef = tip;
    (void)Request::LoadFont(family, [tipRef](std::optional<Platform::Text::FontLibrary::Resource> font) {
        Widgets::Text* text = tipRef.Get();
        if (text && font)
            text->SetFont(font->name);
    });
}

// Without a current input the ring stays where it is.
void LoadingCycle::FollowCursor()
{
    if (const Platform::Input::Input* input = Platform::Input::Input::Current())
        GetNode().Transform().SetWorldPosition(input->PointerPosition());
}

std::string LoadingCycle::GetLangConfigValue(std::string_view key) const
{
    // _lang is already normalised, so "zh-TW" arrives as "zh_tw" and matches ZH_TW in lower case;
    // a code that names no locale reads the Default table.
    return Popup::LookUp(LangConfig, Popup::ParseLocale<ELocaleType>(_lang), key);
}

} // namespace Render::View::LoadingView
