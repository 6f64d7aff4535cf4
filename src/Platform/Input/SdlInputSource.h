#pragma once
// Input from SDL2 events. The window's event loop hands every SDL event to `Feed` (the source takes
// what is input and ignores the rest); `Input::Update` then polls the queued events.
// Supports: keys (by SDL key code), mouse buttons 0 to 6 (left, right, middle, then the extra
// buttons), pointer motion, the vertical wheel, text input. Not supported: touch, game pads, the
// horizontal wheel.
#include "Platform/Input/InputSource.h"

#include <functional>

union SDL_Event;

namespace Platform::Input {

class SdlInputSource : public IInputSource {
public:
    // Window pixels (y down) to screen pixels (y up). The default flips y against Screen::Height().
    using PointMapper = std::function<Scene::Vec2(int x, int y)>;
    explicit SdlInputSource(PointMapper mapper = {});

    // Queues the input in `event`; false when the event is not input.
    bool Feed(const SDL_Event& event);
    [[nodiscard]] std::vector<InputEvent> Poll(double nowMs) override;

    // SDL key code to ours; None for keys we do not name.
    [[nodiscard]] static KeyCode FromSdlKey(int sdlKey);

private:
    PointMapper m_mapper;
    std::vector<InputEvent> m_queue;
};

}  // namespace Platform::Input
