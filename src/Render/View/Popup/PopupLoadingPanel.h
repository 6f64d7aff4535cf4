#pragma once
// The download panel of the start-up: a full-screen background picture and a progress part (a bar
// and a status line) that shows how much of an archive download has arrived, or why it failed.
//
// The panel is the component on the node "Popup/PopupLoadingPanel" (PopupRoot.h), with its own image
// as the background; the first Singleton that finds it wires its progress part "Progress" with the
// text "Progress/Text" and the bar "Progress/ProgressBar" (302 units wide at full progress), hides the
// progress part and shows the default background.
#include "Render/View/Popup/ELocaleType.h"
#include "Render/View/Popup/LangConfig.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Render::View::Popup {

class PopupLoadingPanel : public Platform::Scene::Component {
public:
    template <class T>
    using Ref = Platform::Scene::ComponentRef<T>;

    static constexpr float ProgressBarWidth = 302.0f;
    static constexpr std::string_view DefaultBackground =
        "Render/PopupLoadingPanel/image_loading_background_1920x1080_default";
    static constexpr std::string_view VelkanBackground =
        "Render/PopupLoadingPanel/image_loading_background_1920x1080_velkan";

    // The panel of the loaded scenes (found on an active node and wired on the first call), or null;
    // looked for again once the one found was destroyed.
    [[nodiscard]] static PopupLoadingPanel* Singleton();

    std::string _lang = "default";
    bool isActive = false;
    Ref<Platform::Widgets::Image> _backgroundImg;
    Platform::Scene::NodeHandle _progress;
    Ref<Platform::Widgets::Text> _progressText;
    Platform::Scene::NodeHandle _progressBarRect;
    // Whole megabytes as shown; empty until the first progress.
    std::string _currentSize;
    std::string _totalSize;

    static const LangTable<ELocaleType> LangConfig;

    // Hides the progress part, sets the language and shows or hides the panel.
    void Display(bool show, std::optional<std::string_view> language);
    // The progress of a download (0..1 of the bar) with the bytes that arrived and the total, then the
    // form above, then shows the progress part.
    void Display(bool show, float progress, std::int64_t downloadedBytes, std::int64_t totalBytes,
                 std::optional<std::string_view> language);
    void Close();
    // The status line becomes the "progress" text with the sizes.
    void SetLang(std::optional<std::string_view> language);
    // The status line becomes the text of the key (a failure), shown with the progress part.
    void SetText(std::string_view key);
    // "velkan" shows the partner's background; any other word changes nothing.
    void SetPlatform(std::string_view platform);
    [[nodiscard]] std::string GetLangConfigValue(std::string_view key) const;

    // Whole megabytes (bytes / 1,048,576, cut towards zero) with "," between thousands: "1,024".
    [[nodiscard]] static std::string ConvertBytesToMB(std::int64_t bytes);

private:
    void SetUp();
    void SetBackground(std::string_view resource);
    void ShowProgress(bool show);

    static inline Ref<PopupLoadingPanel> _singleton;
};

} // namespace Render::View::Popup
