/*
 * Keeps the download panel's status line, bar and background in step with the progress and
 * failures reported to it. The longer Display stores the sizes and the bar width, then goes
 * through the shorter one, whose SetLang writes the status line from those stored sizes. SetText
 * puts another message on the same line, which lasts until the next SetLang or Display. Widgets
 * are reached through references that are tested before use, so a missing child leaves out just
 * its own part.
 */
#include "Render/View/Popup/PopupLoadingPanel.h"

#include "Render/LogLog.h"
#include "Render/Utils/AppResources.h"
#include "Render/View/Popup/ActiveObjects.h"

namespace Render::View::Popup {

using Platform::Scene::Node;
namespace Widgets = Platform::Widgets;

namespace {

constexpr const char* ProgressText = "資源下載中... {0} / {1} MB";

} // namespace

const LangTable<ELocaleType> PopupLoadingPanel::LangConfig = [] {
    LangTable<ELocaleType> tables;
    tables[ELocaleType::Default] = {
        {"progress", ProgressText},
        {"error/resources-download-fail", "資源下載失敗，請重啟遊戲再次嘗試！"},
    };
    // These locales carry the progress text alone; the download failure text is present in the
    // Default table only.
    for (ELocaleType locale :
         {ELocaleType::DE_DE, ELocaleType::ES_ES, ELocaleType::FR_FR, ELocaleType::JA_JP, ELocaleType::KO_KR,
          ELocaleType::PT_BR, ELocaleType::RU_RU, ELocaleType::TH_TH, ELocaleType::TR_TR, ELocaleType::VI_VN,
          ELocaleType::ZH_CN, ELocaleType::ZH_TW})
        tables[locale] = {{"progress", ProgressText}};
    return tables;
}();

PopupLoadingPanel* PopupLoadingPanel::Singleton()
{
    return FindAndKeep(_singleton, [](PopupLoadingPanel& found) { found.SetUp(); });
}

void PopupLoadingPanel::SetUp()
{
    Node& node = GetNode();
    if (Node* progress = node.Find("Progress"))
        _progress = progress->Handle();
    _progressText = ComponentAt<Widgets::Text>(node, "Progress/Text");
    if (Node* bar = node.Find("Progress/ProgressBar"))
        _progressBarRect = bar->Handle();
    // Needs _progress from above, just as SetBackground below needs _backgroundImg; called
    // earlier, either would find an empty reference and do nothing.
    ShowProgress(false);
    _backgroundImg = node.GetComponent<Widgets::Image>();
    SetBackground(DefaultBackground);
}

void PopupLoadingPanel::SetBackground(std::string_view resource)
{
    Widgets::Image* image = _backgroundImg.Get();
    if (!image)
        return;
    auto sprite = Utils::AppResources::LoadSprite(resource);
    // A picture that fails to load is logged and the previous background stays.
    if (!sprite) {
        LogLog::Error(sprite.Error());
        return;
    }
    image->SetSprite(*sprite);
}

void PopupLoadingPanel::ShowProgress(bool show)
{
    if (Node* progress = _progress.Get())
        progress->SetActive(show);
}

void PopupLoadingPanel::Display(bool show, std::optional<std::string_view> language)
{
    ShowProgress(false);
    SetLang(language);
    GetNode().SetActive(show);
    isActive = show;
}

void PopupLoadingPanel::Display(bool show, float progress, std::int64_t downloadedBytes, std::int64_t totalBytes,
                                std::optional<std::string_view> language)
{
    // Stored before the call to the shorter Display, because SetLang formats them into the status
    // line there.
    _currentSize = ConvertBytesToMB(downloadedBytes);
    _totalSize = ConvertBytesToMB(totalBytes);
    if (Node* bar = _progressBarRect.Get()) {
        auto& transform = bar->Transform();
        // Only the width follows the progress: 0.5 gives 151 of the 302 units. The value is not
        // clamped, so callers keep it within 0 to 1.
        transform.SetSize({progress * ProgressBarWidth, transform.Size().y});
    }
    Display(show, language);
    // Has to come last, since the shorter Display hides the progress part.
    ShowProgress(true);
}

void PopupLoadingPanel::Close() { Display(false, "default"); }

void PopupLoadingPanel::SetLang(std::optional<std::string_view> language)
{
    _lang = NormalizeLang(language);
    if (Widgets::Text* text = _progressText.Get())
        text->SetText(FormatText(GetLangConfigValue("progress"), {_currentSize, _totalSize}));
}

void PopupLoadingPanel::SetText(std::string_view key)
{
    if (Widgets::Text* text = _progressText.Get())
        text->SetText(GetLangConfigValue(key));
    // The status line lives in the progress part, which is hidden until a download reports progress:
    // a failure before that would otherwise never be seen.
    ShowProgress(true);
}

void PopupLoadingPanel::SetPlatform(std::string_view platform)
{
    if (platform == "velkan")
        SetBackground(VelkanBackground);
}

std::string PopupLoadingPanel::GetLangConfigValue(std::string_view key) const
{
    return LookUp(LangConfig, ParseLocale<ELocaleType>(_lang), key);
}

std::string PopupLoadingPanel::ConvertBytesToMB(std::int64_t bytes)
{
    // No overflow on negation below: after this division even the lowest 64-bit value is far
    // inside the range. Anything under one megabyte, negative or not, becomes 0 and prints without
    // a sign.
    const std::int64_t megabytes = bytes / 1048576;
    std::string digits = std::to_string(megabytes < 0 ? -megabytes : megabytes);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: for "1024" that is at i =
        // 1, with three left, giving "1,024".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return megabytes < 0 ? "-" + out : out;
}

} // namespace Render::View::Popup
