#pragma once
// The long-press fast-forward ring: a ring that fills clockwise as the press is held, with a short
// tip in the player's language beneath it, following the pointer.
//
// Its parts: `UImg_Mask`, a dark copy of the ring that covers the part not filled yet, and the text
// "Tip", a child of the ring. Singleton never gives null: without a ring in the loaded scenes it
// makes a root node "LoadingView" with an overlay canvas at sorting order 32767 and a canvas scaler,
// and instantiates the ring template there ("LoadingCycle(Clone)", at the canvas centre).
#include "Render/View/LoadingView/ELocaleType.h"
#include "Render/View/LoadingView/ILoadingView.h"
#include "Render/View/LoadingView/RadialFillImage.h"
#include "Render/View/Popup/LangConfig.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Text.h"

#include <optional>
#include <string>
#include <string_view>

namespace Render::View::LoadingView {

class LoadingCycle : public Platform::Scene::Component, public ILoadingView {
public:
    template <class T>
    using Ref = Platform::Scene::ComponentRef<T>;

    // The resource name of the ring template; an instance is named TemplateName + "(Clone)".
    static constexpr std::string_view TemplateName = "LoadingCycle";
    static constexpr std::string_view RingPicture = "Render/LoadingCycle/ring";
    static constexpr std::string_view IconPicture = "Render/LoadingCycle/fast_forward";

    // The ring of the loaded scenes, or a new one (never null).
    [[nodiscard]] static LoadingCycle* Singleton();
    // A new instance of the ring template as the last child of `parent`.
    static LoadingCycle& InstantiateTemplate(Platform::Scene::Node& parent);

    Ref<RadialFillImage> UImg_Mask;
    Ref<Platform::Widgets::Text> tip;
    std::string _lang = "default";

    static const Popup::LangTable<ELocaleType> LangConfig;

    [[nodiscard]] float CurrentPercentage() const override { return m_currentPercentage; }
    // Sets the language, shows the ring, keeps the percentage limited to 0..1 and covers the rest.
    void SetFill(float percentage, std::optional<std::string_view> language) override;
    void Display(bool show) override;
    // The tip's text and font for the language.
    void SetLang(std::optional<std::string_view> language);
    // Puts the ring's centre at the pointer.
    void FollowCursor();
    [[nodiscard]] std::string GetLangConfigValue(std::string_view key) const;

private:
    float m_currentPercentage = 0.0f;

    static inline Ref<LoadingCycle> _singleton;
};

} // namespace Render::View::LoadingView
