#pragma once
// The popup root of the start scene, built in code: a root node "Popup" holding the four popups,
// each a screen canvas of its own (scaled from the 1920 x 1080 design size, matched by `Popup`):
//
//   Popup/PopupLoadingPanel   download panel (PopupLoadingPanel): its own image is the background;
//                             Progress, Progress/ProgressBar, Progress/Text
//   Popup/PopupLoading        busy squares (PopupLoading): Square1, Square2, Square3
//   Popup/PopupBugReport      problem report (PopupBugReport): Content (text input) with
//                             Content/Text and Content/Placeholder, SendButton with SendButton/Text,
//                             CloseButton
//   Popup/PopupSigninSignup   sign-in and sign-up (its behaviour is added to this node later):
//                             Title, Username and Password (text inputs, each with Text and
//                             Placeholder), SignInButton and SignUpButton (each with Text),
//                             CloseButton, ErrorMsg, Tip, ResetPassword (a text and a button of its
//                             own, hidden until a sign-in fails)
//
// The root is made inactive and every popup active: the start-up activates the root, which lets
// the Singletons find the popups, and then hides the popups it does not show.
#include "Platform/Scene/Node.h"

#include <string_view>

namespace Render::View::Popup {

struct PopupRoot {
    static constexpr std::string_view Name = "Popup";
    static constexpr int PanelSortingOrder = 100;
    static constexpr int BusySortingOrder = 200;
    static constexpr int DialogSortingOrder = 9999;

    // A new root node "Popup" with the four popups below it.
    static Platform::Scene::NodeHandle Build();
};

} // namespace Render::View::Popup
