#pragma once
// The effects that tween the element's node: fades of its canvas group, a move, a rotation and a
// scale of its rectangle, and a horizontal shake. Each plays one tween (out-quad, `duration` seconds
// a pass) followed by `repeatDelay`, with the record's loops, after the record's delay.
#include "Render/Components/Effects/ZoEffect.h"

namespace Render::Components::Effects {

// The canvas group's alpha to `toAlpha`. When the sequence starts, the alpha first jumps to the
// first number of the record's `fromAlpha` text, 0 when it holds none; only a negative `fromAlpha`
// fades from the current alpha.
class FadeIn : public ZoEffect {
public:
    [[nodiscard]] std::string GetZoType() const override { return "fadeIn"; }
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) override;
};

class FadeOut : public FadeIn {
public:
    [[nodiscard]] std::string GetZoType() const override { return "fadeOut"; }
};

// The anchored position, as it is when the sequence is built, plus (`x`, `y`).
class Move : public ZoEffect {
public:
    [[nodiscard]] std::string GetZoType() const override { return "move"; }
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) override;
};

// The rotation about z to minus the record's angle (a positive angle turns clockwise on screen),
// the shortest way.
class Rotate : public ZoEffect {
public:
    [[nodiscard]] std::string GetZoType() const override { return "rotate"; }
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) override;
};

// The local scale, as it is when the sequence is built, times (`scaleX`, `scaleY`). Raises
// OnEffectStart first, so that its listener can make a zero scale or size usable.
class Scale : public ZoEffect {
public:
    [[nodiscard]] std::string GetZoType() const override { return "scale"; }
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) override;
};

// A horizontal position shake of strength `intensity`, vibrato 100, randomness 80, fading out.
class Shake : public ZoEffect {
public:
    [[nodiscard]] std::string GetZoType() const override { return "shake"; }
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) override;
};

} // namespace Render::Components::Effects
