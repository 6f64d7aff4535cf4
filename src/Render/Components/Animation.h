#pragma once
// The effect runner of one element: resolves each effect record against the element and the
// template variables, makes and configures the effects, prepares and starts them, counts the ones
// still running, completes them early on request (a click that skips a typewriter, a scene being
// recycled), and writes each finished effect's end state back into the element's record so that
// later renders show it.
//
// The owner (a scene or a component) calls, in this order: the constructor, `Prepare` (while the
// element is being set up), later `PlayAnim`, and `CompleteAnim` when the effects must end. The
// runner owns its effects; dropping it kills what still plays. Main thread only.
#include "Render/Components/Effects/IEffect.h"
#include "Render/Scenes/ZoScene/IAnimationRunner.h"
#include "Render/Structs/Game/Element.h"

#include "Platform/Core/Result.h"

#include <memory>
#include <optional>
#include <vector>

namespace Render::Components {

namespace GameObjects {
class ZoGameObject;
}

class Animation final : public Scenes::IAnimationRunner, public std::enable_shared_from_this<Animation> {
public:
    using Effect = Structs::Game::Effect;
    using JsonMap = Structs::Game::JsonMap;
    using ElementPtr = std::shared_ptr<GameObjects::ZoGameObject>;

    // Takes an effect for every record whose `for` names one (the others are skipped) and configures
    // it with the record as FormattedTweenConfig resolves it. A template that fails while resolving
    // leaves the constructor with its error.
    Animation(ElementPtr element, std::vector<Effect> effects, std::optional<JsonMap> variable);
    // The same, with that error as the result.
    [[nodiscard]] static Platform::Result<std::shared_ptr<Animation>> Create(ElementPtr element,
                                                                             std::vector<Effect> effects,
                                                                             std::optional<JsonMap> variable);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Lets every effect prepare the element (the typewriters hide its text).
    void Prepare();
    // Starts every effect, in record order; a runner plays once.
    void PlayAnim() override;
    [[nodiscard]] bool IsPlaying() const override { return isPlaying; }
    // No effect started and not yet completed.
    [[nodiscard]] bool IsCompleted() const override { return _completeCounter <= 0; }
    [[nodiscard]] bool HasTypewriter() const override;
    // Every effect jumps to its end (its end state written back), also those still waiting for
    // their delay; tweens that come into being later end at once. With `kill` the tweens are killed
    // afterwards; without it a tween that loops without end goes on.
    void CompleteAnim(bool kill);
    void Complete(Platform::Complete kill) override { CompleteAnim(kill == Platform::Complete::Yes); }

    // The record with its tween values resolved for the element (null for scene effects):
    // - props x and y: templated, the first number taken, a percentage of the parent's width or
    //   height (without an element: of the design canvas), y turned to the engine's upward axis,
    //   written as decimals ("0" when missing);
    // - props scaleX and scaleY (when the record gives them): templated; a percentage is a factor,
    //   any other number a target size in design pixels turned into a factor of the current size
    //   and scale (the number itself when either is 0); an axis the record leaves blank stays unset;
    // - props angle: templated;
    // - a uniform `scale` sets both factors and `zoom` (a percentage; a plain number counts as 1);
    // - a fade's `toAlpha` becomes props alpha.
    [[nodiscard]] static Effect FormattedTweenConfig(const Effect& record, const GameObjects::ZoGameObject* element,
                                                     const JsonMap* variable);

    [[nodiscard]] const ElementPtr& GetElement() const { return _component; }
    [[nodiscard]] size_t EffectCount() const { return _effects.size(); }

private:
    void StartEffect(Effects::IEffect& effect);
    void OnTween(Effects::IEffect& effect, const std::shared_ptr<Platform::Tween>& tween);
    // A scale effect is about to read the scale: a zero scale becomes 1 and a zero size 1 pixel on
    // every axis it scales.
    void FixUpStart(const Effect& formatted);
    // The end state of a finished effect, written into the element's record: only what the effect
    // animated, nothing for a yoyo.
    void WriteBack(const Effects::IEffect& effect, const Effect& formatted);
    void PatchAndRender(const Structs::Game::Element& patch);

    std::vector<std::shared_ptr<Platform::Tween>> _sequences;
    std::vector<std::shared_ptr<Platform::Tween>> _tweens;
    ElementPtr _component;
    std::vector<std::shared_ptr<Effects::IEffect>> _effects;
    bool _resetToEnd = false;
    bool _kill = false;
    std::vector<Effect> _effectConfigList;
    std::optional<JsonMap> variable;
    int _completeCounter = 0;
    bool isPlaying = false;
};

} // namespace Render::Components
