#pragma once
// The problem-report popup: a text box for the player's description with a send and a close button,
// its texts from its own per-locale table. The debug overlay opens it and sets its handlers.
//
// The popup is the component on the node "Popup/PopupBugReport" of the popup root (PopupRoot.h); the
// first Singleton that finds it wires its parts: the text input "Content" with its "Content/Placeholder"
// text, the button "SendButton" with its "SendButton/Text", and the button "CloseButton".
#include "Render/View/Popup/ELocaleType.h"
#include "Render/View/Popup/LangConfig.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Text.h"
#include "Platform/Widgets/TextInput.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Render::View::Popup {

class PopupBugReport : public Platform::Scene::Component {
public:
    template <class T>
    using Ref = Platform::Scene::ComponentRef<T>;

    // The popup of the loaded scenes (found on an active node and wired on the first call), or null;
    // looked for again once the one found was destroyed.
    [[nodiscard]] static PopupBugReport* Singleton();

    bool isActive = false;
    std::string _lang = "default";
    // Gets the typed text when the player sends it.
    std::function<void(const std::string&)> SendHandler;
    std::function<void()> CloseHandler;
    Ref<Platform::Widgets::TextInput> contentInput;
    Ref<Platform::Widgets::Text> contentPlaceholder;
    Ref<Platform::Widgets::Button> sendButton;
    Ref<Platform::Widgets::Text> sendButtonText;
    Ref<Platform::Widgets::Button> closeButton;

    static const LangTable<ELocaleType> LangConfig;

    // Sets the language, puts the popup's canvas at sorting order 9999, shows or hides it.
    void Display(bool show, std::optional<std::string_view> language);
    void SetLang(std::optional<std::string_view> language);
    // The send button: the handler gets the typed text, then the popup closes.
    void Send();
    // The close button: hides the popup (language kept), then the close handler.
    void Close();
    // Empties the text box.
    void Reset();
    [[nodiscard]] std::string GetLangConfigValue(std::string_view key) const;

private:
    void SetUp();

    static inline Ref<PopupBugReport> _singleton;
};

} // namespace Render::View::Popup
