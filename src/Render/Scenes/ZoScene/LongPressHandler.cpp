/*
 * Turns held time into trigger calls: activation arms the handler with an empty count, each update
 * adds its frame time and pays out full intervals, and deactivation disarms it.
 */
#include "Render/Scenes/ZoScene/LongPressHandler.h"

#include "Platform/Core/Engine.h"

namespace Render::Scenes {

void LongPressHandler::Setup(std::string id, int intervalMs, std::function<void()> trigger)
{
    Id = std::move(id);
    _intervalMs = intervalMs;
    _onTrigger = std::move(trigger);
}

void LongPressHandler::Activate()
{
    _active = true;
    _accMs = 0;
}

void LongPressHandler::Deactivate()
{
    _active = false;
    _accMs = 0;
}

void LongPressHandler::Update()
{
    Platform::Engine* engine = Platform::Engine::Current();
    // Without an engine the frame counts as 0 ms, so a positive interval makes no progress.
    Update(engine ? engine->GetClock().DeltaMs() : 0.0);
}

void LongPressHandler::Update(double frameMs)
{
    if (!_active)
        return;
    // The trigger may deactivate or replace this handler's action: run a copy.
    const std::function<void()> trigger = _onTrigger;
    if (_intervalMs <= 0 || frameMs > _intervalMs) {
        if (trigger)
            trigger();
        return;
    }
    _accMs += static_cast<float>(frameMs);
    // The remainder carries over: with an interval of 100, frames of 60 and 60 make 120, run the
    // trigger once and leave 20. `_active` is tested again because the trigger may have
    // deactivated the handler.
    while (_active && _accMs >= static_cast<float>(_intervalMs)) {
        _accMs -= static_cast<float>(_intervalMs);
        if (trigger)
            trigger();
    }
}

} // namespace Render::Scenes
