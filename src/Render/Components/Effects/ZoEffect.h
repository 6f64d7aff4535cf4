#pragma once
// The base of the effects: the settings read from an effect record, the two events, and the start
// shared by the tween effects (a sequence of the effect's tween and the pause after it, with the
// record's loops, started after the record's delay).
//
// Effects are shared objects: a running tween keeps its effect alive until it ends.
#include "Render/Components/Effects/IEffect.h"

#include <memory>
#include <string>

namespace Render::Components::Effects {

class ZoEffect : public IEffect, public std::enable_shared_from_this<ZoEffect> {
public:
    using Effect = Structs::Game::Effect;

    ZoEffect() = default;
    ~ZoEffect() override = default;
    ZoEffect(const ZoEffect&) = delete;
    ZoEffect& operator=(const ZoEffect&) = delete;

    [[nodiscard]] Event& OnEffectStart() override { return m_onEffectStart; }
    [[nodiscard]] Event& OnEffectCompleted() override { return m_onEffectCompleted; }
    [[nodiscard]] std::string GetZoType() const override { return "ZoEffect"; }
    void Prepare(GameObjects::ZoGameObject&) override {}
    std::shared_ptr<Platform::Sequence> Start(GameObjects::ZoGameObject&, TweenCallback) override { return nullptr; }
    // Reads the record's values; a value is taken only when its text is present, and a present text
    // that does not parse gives 0 or false.
    void SetConfig(const Effect& record) override;
    void ClearEvent() override;

    // ---- settings (valid after SetConfig)
    Effect config;
    float duration = 0;    // seconds, one pass
    float delay = 0;       // seconds before the first pass; per character for "typewriter1"
    float repeatDelay = 0; // seconds after every pass, the last one included
    int loops = 0;         // passes; -1 without end
    int repeat = 0;
    bool yoyo = false;
    float fromAlpha = 0;
    float toAlpha = 0;
    float intensity = 0; // shake strength in design pixels
    int x = 0;           // move offset in whole design pixels, engine axes (y up)
    int y = 0;
    float angle = 0; // negated
    // Scale factors; an axis the record does not give keeps its size (factor 1).
    float scaleX = 1;
    float scaleY = 1;

protected:
    void RaiseEffectStart() const { m_onEffectStart.Invoke(); }
    void RaiseEffectCompleted() const { m_onEffectCompleted.Invoke(); }

    // Makes the effect's tween when its sequence is built (after the delay).
    using TweenMaker = std::function<std::shared_ptr<Platform::Tween>()>;
    // The start of the tween effects once the element has what they animate: without a delay the
    // sequence is built at once and returned; with one, a sequence that waits the delay is returned,
    // and completing it early builds the real sequence at once. `onSequenceStart` runs when the real
    // sequence starts (once, not on every loop). The built sequence goes to `callback`.
    std::shared_ptr<Platform::Sequence> StartTweenEffect(TweenCallback callback, TweenMaker makeTween,
                                                         Platform::Tween::Callback onSequenceStart = {});
    // Without the needed part of the element the effect is over at once.
    std::shared_ptr<Platform::Sequence> CompleteAtOnce() const;

private:
    std::shared_ptr<Platform::Sequence> BuildSequence(const TweenCallback& callback, const TweenMaker& makeTween,
                                                      const Platform::Tween::Callback& onSequenceStart);

    Event m_onEffectStart;
    Event m_onEffectCompleted;
};

} // namespace Render::Components::Effects
