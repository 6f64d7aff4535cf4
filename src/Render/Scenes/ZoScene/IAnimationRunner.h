#pragma once
// What a scene asks of the effect runner of one of its elements.
#include "Platform/Tween/Tween.h"

namespace Render::Scenes {

class IAnimationRunner {
public:
    virtual ~IAnimationRunner() = default;
    // Starts the effects; a runner plays once.
    virtual void PlayAnim() = 0;
    [[nodiscard]] virtual bool IsPlaying() const = 0;
    [[nodiscard]] virtual bool HasTypewriter() const = 0;
    [[nodiscard]] virtual bool IsCompleted() const = 0;
    // Every running effect jumps to its end; with Kill::Yes the tweens are killed afterwards.
    virtual void Complete(Platform::Complete killAfter) = 0;
};

} // namespace Render::Scenes
