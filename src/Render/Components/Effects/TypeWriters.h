#pragma once
// The effects that type out a text element's text, one grapheme cluster after the other, linearly:
// "typewriter1" (and "typewriter") spend `delay` seconds per character, "typewriter2" spends
// `duration` seconds on the whole text. They play one tween, without loops or start delay, and
// return no sequence. A text that changes while it is typed goes on being typed in its new form.
// On an element that is not a text they are over at once.
#include "Render/Components/Effects/ZoEffect.h"

namespace Render::Components::Effects {

class TypeWriter1 : public ZoEffect {
public:
    [[nodiscard]] std::string GetZoType() const override { return "typewriter1"; }
    // Hides the text, so that it can be typed in.
    void Prepare(GameObjects::ZoGameObject& element) override;
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) override;
};

class TypeWriter : public TypeWriter1 {};

class TypeWriter2 : public ZoEffect {
public:
    [[nodiscard]] std::string GetZoType() const override { return "typewriter2"; }
    void Prepare(GameObjects::ZoGameObject& element) override;
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject& element, TweenCallback callback) override;
};

} // namespace Render::Components::Effects
