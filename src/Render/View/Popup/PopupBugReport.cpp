/*
 * Drives a bug report popup that already exists in the loaded scenes: Singleton finds it and SetUp
 * connects its parts and buttons once. The send button passes the typed text to SendHandler and
 * then closes the popup; closing hides it and calls CloseHandler. Texts are looked up in
 * LangConfig by the language last set.
 */
#include "Render/View/Popup/PopupBugReport.h"

#include "Render/View/Popup/ActiveObjects.h"

#include "Platform/Widgets/Canvas.h"

namespace Render::View::Popup {

using Platform::Scene::Node;
namespace Widgets = Platform::Widgets;

// Locales without a table here read the Default texts. The "{0}" in "success" is still in place
// when GetLangConfigValue returns it.
const LangTable<ELocaleType> PopupBugReport::LangConfig = {
    {ELocaleType::Default,
     {
         {"contentPlaceholder", "Please describe the problem or suggested adjustments."},
         {"sendButtonText", "Send"},
         {"success", "Report Submitted. \n BUG ID: {0}\n(If you want to track status, please remember BUG ID)"},
         {"error/network-request-failed", "Oops, network request failed. Please check your internet connection."},
     }},
    {ELocaleType::ZH_CN,
     {
         {"contentPlaceholder", "请描述发生的问题或是建议调整的内容"},
         {"sendButtonText", "发送"},
         {"success", "回报提交完成。\nBUG ID: {0}\n(如果你想要追蹤狀態，請記住此ID)"},
         {"error/network-request-failed", "哎呀，网路似乎发生点问题，请检查网络连线是否正常。"},
     }},
    {ELocaleType::ZH_TW,
     {
         {"contentPlaceholder", "請描述發生的問題或是建議調整的內容"},
         {"sendButtonText", "發送"},
         {"success", "回報提交完成。\nBUG ID: {0}\n(如果你想要追蹤狀態，請記住此 BUG ID)"},
         {"error/network-request-failed", "哎呀，網路請求失敗，請檢查是否連上網際網路。"},
     }},
};

PopupBugReport* PopupBugReport::Singleton()
{
    // Null while no active, enabled popup has been found. SetUp runs only when one is first kept,
    // so the click handlers are not added again on later calls.
    return FindAndKeep(_singleton, [](PopupBugReport& found) { found.SetUp(); });
}

void PopupBugReport::SetUp()
{
    Node& node = GetNode();
    // A part that is not found leaves its reference null, and its users skip it.
    contentInput = ComponentAt<Widgets::TextInput>(node, "Content");
    contentPlaceholder = ComponentAt<Widgets::Text>(node, "Content/Placeholder");
    sendButton = ComponentAt<Widgets::Button>(node, "SendButton");
    sendButtonText = ComponentAt<Widgets::Text>(node, "SendButton/Text");
    closeButton = ComponentAt<Widgets::Button>(node, "CloseButton");
    // The click handlers hold this reference instead of the raw pointer, so a click after the
    // popup is gone does nothing.
    const Ref<PopupBugReport> self(this);
    if (Widgets::Button* button = sendButton.Get())
        button->OnClick().Add([self] {
            if (PopupBugReport* popup = self.Get())
                popup->Send();
        });
    if (Widgets::Button* button = closeButton.Get())
        button->OnClick().Add([self] {
            if (PopupBugReport* popup = self.Get())
                popup->Close();
        });
}

void PopupBugReport::Display(bool show, std::optional<std::string_view> language)
{
    // The texts are refreshed on hiding too, so a caller that hides the popup must pass the
    // language it wants kept; none resets it to "default".
    SetLang(language);
    if (auto* canvas = GetNode().GetComponent<Widgets::Canvas>())
        canvas->SetSortingOrder(9999);
    GetNode().SetActive(show);
    isActive = show;
}

void PopupBugReport::SetLang(std::optional<std::string_view> language)
{
    _lang = NormalizeLang(language);
    if (Widgets::Text* placeholder = contentPlaceholder.Get())
        placeholder->SetText(GetLangConfigValue("contentPlaceholder"));
    if (Widgets::Text* text = sendButtonText.Get())
        text->SetText(GetLangConfigValue("sendButtonText"));
}

void PopupBugReport::Send()
{
    // Without an input field an empty text is sent. Sending does not clear the field; Reset does
    // that.
    const std::string text = contentInput ? contentInput->GetText() : std::string();
    // A copy: the handler may be replaced while it runs.
    if (const auto handler = SendHandler)
        handler(text);
    // The popup closes whether or not a send handler is set, and CloseHandler runs after
    // SendHandler.
    Close();
}

void PopupBugReport::Close()
{
    // Passing the current language keeps it: normalising "zh_tw" again gives the same code, built
    // as a new string before _lang is overwritten.
    Display(false, _lang);
    if (const std::function<void()> handler = CloseHandler)
        handler();
}

void PopupBugReport::Reset()
{
    if (Widgets::TextInput* input = contentInput.Get())
        input->SetText("");
}

std::string PopupBugReport::GetLangConfigValue(std::string_view key) const
{
    return LookUp(LangConfig, ParseLocale<ELocaleType>(_lang), key);
}

} // namespace Render::View::Popup
