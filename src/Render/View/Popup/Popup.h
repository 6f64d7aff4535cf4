#pragma once
// The component of a popup canvas: keeps the canvas scaler on its node matched to the screen's
// shape, the height on a landscape or square screen (match 1), the width on a portrait one (match 0).
//
// It looks at the screen on the frame it is attached in and then once per frame (in the engine's
// timer step, while an engine runs), and sets the match when the screen size differs from the one it
// last matched to.
#include "Platform/Core/Task.h"
#include "Platform/Scene/Node.h"

#include <optional>
#include <utility>

namespace Render::View::Popup {

class Popup : public Platform::Scene::Component {
public:
    // 1 when the whole-number quotient width / height is at least 1, else 0 (also for a zero height).
    [[nodiscard]] static float MatchFor(int screenWidth, int screenHeight);

    // Matches the canvas scaler to the screen when the screen size changed since the last match.
    void Refresh();

protected:
    void OnAttached() override;

private:
    static Platform::Task<void> Watch(Platform::Scene::ComponentRef<Popup> self);

    std::optional<std::pair<int, int>> m_matchedScreen;
};

} // namespace Render::View::Popup
