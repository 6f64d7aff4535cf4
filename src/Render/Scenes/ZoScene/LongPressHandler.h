#pragma once
// The repeat trigger of a binding held down: once active, its trigger runs every `_intervalMs`
// milliseconds of held time, the first time one full interval after activation (the press itself
// already ran the binding). An interval of 0 or less, or a frame longer than the interval, runs the
// trigger once per frame. The scene keeps one per binding and device and updates it every frame
// while it is shown.
#include <functional>
#include <string>

namespace Render::Scenes {

class LongPressHandler {
public:
    std::string Id;

    void Setup(std::string id, int intervalMs, std::function<void()> trigger);
    void Activate();
    void Deactivate();
    [[nodiscard]] bool IsActive() const { return _active; }
    // One frame of `frameMs` milliseconds.
    void Update(double frameMs);
    // One frame of the engine's clock (its scaled frame time).
    void Update();

private:
    int _intervalMs = 0;
    std::function<void()> _onTrigger;
    bool _active = false;
    float _accMs = 0;
};

} // namespace Render::Scenes
