/*
 * Keeps a canvas scaler matched to the screen's shape. Attaching matches once and starts Watch, a
 * detached loop that calls Refresh after each frame until the component or the timers are gone.
 */
#include "Render/View/Popup/Popup.h"

#include "Platform/Core/Timers.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Widgets/Canvas.h"

namespace Render::View::Popup {

using Platform::Scene::Screen;

float Popup::MatchFor(int screenWidth, int screenHeight)
{
    if (screenHeight == 0)
        return 0.0f;
    // Integer division: 1920 / 1080 is 1, 1080 / 1920 is 0.
    return screenWidth / screenHeight >= 1 ? 1.0f : 0.0f;
}

void Popup::Refresh()
{
    // Without a scaler no size is recorded, so one added later is still matched.
    auto* scaler = GetNode().GetComponent<Platform::Widgets::CanvasScaler>();
    if (!scaler)
        return;
    const std::pair<int, int> screen{Screen::Width(), Screen::Height()};
    if (m_matchedScreen == screen)
        return;
    scaler->SetMatchWidthOrHeight(MatchFor(screen.first, screen.second));
    m_matchedScreen = screen;
}

void Popup::OnAttached()
{
    Refresh();
    Watch(Platform::Scene::ComponentRef<Popup>(this)).Detach();
}

Platform::Task<void> Popup::Watch(Platform::Scene::ComponentRef<Popup> self)
{
    while (Platform::Timers::Current()) {
        co_await Platform::NextFrame();
        // Resolved anew after each wait, as the popup may have been destroyed meanwhile.
        Popup* popup = self.Get();
        if (!popup)
            co_return;
        popup->Refresh();
    }
}

} // namespace Render::View::Popup
