#pragma once
// One effect of an element: configured once from its effect record, prepared, started once on the
// element, and raising its completion when its tween has finished (or at once when the element has
// nothing it can animate). The effect runner (Render/Components/Animation.h) owns its effects.
#include "Render/Structs/Game/Effect.h"

#include "Platform/Tween/Tween.h"
#include "Platform/Widgets/Listeners.h"

#include <functional>
#include <memory>
#include <string>

namespace Render::Components::GameObjects {
class ZoGameObject;
}

namespace Render::Components::Effects {

class IEffect {
public:
    using Event = Platform::Widgets::Listeners<>;
    // Receives every tween the effect plays as it comes into being (the real sequence of a delayed
    // effect only once its delay has passed, a typewriter's tween at once).
    using TweenCallback = std::function<void(const std::shared_ptr<Platform::Tween>&)>;

    virtual ~IEffect() = default;
    [[nodiscard]] virtual std::string GetZoType() const = 0;
    // Raised when the effect starts (only the scale effect raises it, before it reads the scale).
    [[nodiscard]] virtual Event& OnEffectStart() = 0;
    // Raised once the effect has finished.
    [[nodiscard]] virtual Event& OnEffectCompleted() = 0;
    virtual void SetConfig(const Structs::Game::Effect& config) = 0;
    virtual void Prepare(GameObjects::ZoGameObject& element) = 0;
    // The sequence the effect plays (for a delayed effect the sequence that waits its delay), or
    // null when it plays none of its own.
    virtual std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) = 0;
    // Removes every listener of both events.
    virtual void ClearEvent() = 0;
};

} // namespace Render::Components::Effects
