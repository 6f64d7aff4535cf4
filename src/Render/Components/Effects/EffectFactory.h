#pragma once
// Makes effects by name. The name is matched against the effect class names ignoring letter case:
// FadeIn, FadeOut, Move, Rotate, Scale, Shake, TypeWriter1, TypeWriter and TypeWriter2. Every call
// makes a new effect that has never run; its owner (an effect runner) frees it.
#include "Render/Components/Effects/IEffect.h"

#include <memory>
#include <string_view>

namespace Render::Components::Effects {

class EffectFactory {
public:
    // Null for a name that is none of the effects.
    [[nodiscard]] static std::shared_ptr<IEffect> Get(std::string_view effectName);
};

} // namespace Render::Components::Effects
