/*
 * Plays the effects of one element and keeps their outcome in the element's configuration.
 * Construction resolves each effect record into plain numbers, using the sizes of the element and
 * its parent, and hangs a start and a completion listener on the effect. Playing starts the
 * effects and collects the tweens they report; completing early jumps those tweens to their end.
 * When an effect completes, its end state is patched into the element and rendered, so later
 * renders keep it. Listeners may render and thereby release the animation, so it must be owned by
 * a shared pointer, as Create arranges.
 */
#include "Render/Components/Animation.h"

#include "Render/App/App.h"
#include "Render/Components/Effects/EffectFactory.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"

#include "Numora/Invariant.h"

#include "Platform/Core/Guard.h"
#include "Platform/Scene/Node.h"

#include <exception>

namespace Render::Components {

namespace {

using Structs::Game::Text;
using Platform::Scene::Node;
using Platform::Scene::Vec2;

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Only the text is folded, so `part` must be given in lower case. A missing text contains nothing.
bool ContainsIgnoringCase(const Text& text, std::string_view part)
{
    return text && Contains(Structs::Game::ToLowerAscii(*text), part);
}

std::string Decimal(float value)
{
    if (value == 0)
        value = 0; // no "-0"
    return Numora::Invariant::ToString(value);
}

// Stands in for the parent's size when the element has no node or parent. Each side falls back by
// itself: a width of 1280 with a height of 0 gives 1280 x 1080.
Vec2 DesignSize()
{
    return {App::config.width == 0 ? 1920.0f : static_cast<float>(App::config.width),
            App::config.height == 0 ? 1080.0f : static_cast<float>(App::config.height)};
}

} // namespace

// ---- construction --------------------------------------------------------------------------------

Animation::Animation(ElementPtr element, std::vector<Effect> effects, std::optional<JsonMap> variables)
    : _component(std::move(element)), _effectConfigList(std::move(effects)), variable(std::move(variables))
{
    // Reads the member, because the constructor's argument has already been moved from.
    const JsonMap* parameters = variable ? &*variable : nullptr;
    for (const Effect& record : _effectConfigList) {
        // One resolved record per effect, shared by its two listeners.
        auto formatted = std::make_shared<const Effect>(FormattedTweenConfig(record, _component.get(), parameters));
        std::shared_ptr<Effects::IEffect> effect =
            Effects::EffectFactory::Get(Structs::Game::ToLowerAscii(formatted->forString.value_or("")));
        // An effect name for which the factory returns null is left out, and the others still
        // play.
        if (!effect)
            continue;
        effect->SetConfig(*formatted);
        _effects.push_back(effect);
        // A raw pointer, since the listener is stored in the effect itself and a shared one would
        // keep the effect alive for ever.
        Effects::IEffect* raw = effect.get();
        effect->OnEffectStart().Add([this, formatted] {
            // Locked when the listener runs, not when it is added: during construction no shared
            // pointer owns the animation yet.
            std::shared_ptr<Animation> keepAlive = weak_from_this().lock();
            Platform::Guarded("Effect start", [&] { FixUpStart(*formatted); });
        });
        effect->OnEffectCompleted().Add([this, raw, formatted] {
            std::shared_ptr<Animation> keepAlive = weak_from_this().lock();
            Platform::Guarded("Effect write-back", [&] { WriteBack(*raw, *formatted); });
        });
    }
}

Platform::Result<std::shared_ptr<Animation>> Animation::Create(ElementPtr element, std::vector<Effect> effects,
                                                                std::optional<JsonMap> variable)
{
    // Taken first, because the element is moved away below and the failure text still needs its
    // id.
    const std::string id = element ? element->GetFormattedId() : std::string("(no element)");
    try {
        return std::make_shared<Animation>(std::move(element), std::move(effects), std::move(variable));
    } catch (...) {
        return Platform::Failure("effects of " + id + ": " + Platform::DescribeException(std::current_exception()));
    }
}

Animation::~Animation()
{
    // Listeners hold a bare `this`, so they are cleared before the tweens are killed and cannot be
    // called on a half-destroyed animation.
    for (const std::shared_ptr<Effects::IEffect>& effect : _effects)
        effect->ClearEvent();
    for (std::vector<std::shared_ptr<Platform::Tween>>* list : {&_sequences, &_tweens})
        for (const std::shared_ptr<Platform::Tween>& tween : std::vector(*list))
            tween->Kill();
}

// ---- playing -------------------------------------------------------------------------------------

void Animation::Prepare()
{
    if (!_component)
        return;
    for (const std::shared_ptr<Effects::IEffect>& effect : std::vector(_effects))
        effect->Prepare(*_component);
}

void Animation::PlayAnim()
{
    if (isPlaying)
        return;
    // Set before the effects start, so a call made from one of their listeners returns at once.
    isPlaying = true;
    std::shared_ptr<Animation> keepAlive = weak_from_this().lock();
    for (const std::shared_ptr<Effects::IEffect>& effect : std::vector(_effects))
        StartEffect(*effect);
}

// The match is case-sensitive. After CompleteAnim the effect list is empty and the answer is
// false.
bool Animation::HasTypewriter() const
{
    for (const std::shared_ptr<Effects::IEffect>& effect : _effects)
        if (Contains(effect->GetZoType(), "typewriter"))
            return true;
    return false;
}

void Animation::StartEffect(Effects::IEffect& effect)
{
    // Counted before the start, because an effect may complete while it is still starting; the
    // counter then goes 0, 1, 0 and not below zero.
    ++_completeCounter;
    effect.OnEffectCompleted().Add([this] { --_completeCounter; });
    if (!_component) {
        // With no element there is nothing to animate, but completion is still announced so that
        // the counter and other listeners are served.
        effect.OnEffectCompleted().Invoke();
        return;
    }
    std::shared_ptr<Platform::Sequence> sequence =
        effect.Start(*_component, [this, &effect](const std::shared_ptr<Platform::Tween>& tween) { OnTween(effect, tween); });
    if (sequence)
        _sequences.push_back(std::move(sequence));
}

// Receives each tween an effect reports. After CompleteAnim has been called, a late tween is
// finished on the spot instead of being left to play.
void Animation::OnTween(Effects::IEffect& effect, const std::shared_ptr<Platform::Tween>& tween)
{
    if (!tween)
        return;
    _tweens.push_back(tween);
    if (!_resetToEnd)
        return;
    tween->Complete();
    effect.ClearEvent();
    if (_kill)
        tween->Kill();
}

void Animation::CompleteAnim(bool kill)
{
    std::shared_ptr<Animation> keepAlive = weak_from_this().lock();
    // Both flags are set before the first tween is completed, because a tween started by a
    // write-back goes through OnTween, which reads them.
    _resetToEnd = true;
    _kill = kill;
    // Over snapshots: completing runs the write-backs, which render and may start new tweens.
    for (std::vector<std::shared_ptr<Platform::Tween>>* list : {&_sequences, &_tweens}) {
        for (const std::shared_ptr<Platform::Tween>& tween : std::vector(*list)) {
            tween->Complete();
            if (kill)
                tween->Kill();
        }
        if (kill)
            list->clear();
    }
    // Comes after the tweens are completed, since clearing earlier would lose the write-backs of
    // their end states.
    for (const std::shared_ptr<Effects::IEffect>& effect : std::vector(_effects))
        effect->ClearEvent();
    _effects.clear();
    // The listeners that count down are gone now, so the counter is reset by hand.
    _completeCounter = 0;
}

// ---- resolving the records -----------------------------------------------------------------------

Animation::Effect Animation::FormattedTweenConfig(const Effect& record, const GameObjects::ZoGameObject* element,
                                                  const JsonMap* variables)
{
    // Works on a copy; the caller's record keeps its percentages and variables.
    Effect result = record;
    Structs::Game::EffectTweenConfigProps& props = result.tweenConfig.props;
    const Node* node = element ? element->GetGameObject().Get() : nullptr;
    const Vec2 parentSize = node && node->Parent() ? node->Parent()->Transform().Size() : DesignSize();
    const Vec2 size = node ? node->Transform().Size() : Vec2 {};
    const Vec2 scale = node ? node->Transform().LocalScale() : Vec2 {1, 1};
    auto evaluate = [variables](const Text& text) { return Models::TypeString::Stringlize(text, variables, false, false); };

    // A percentage is taken of the parent's side: "25%" across a width of 1920 gives 480. The sign
    // of y is turned, so "50%" of a height of 1080 becomes -540; WriteBack subtracts y to undo
    // this.
    for (Text* offset : {&props.x, &props.y}) {
        const bool isX = offset == &props.x;
        const std::string text = evaluate(*offset);
        float value = Utils::Float::FromString(text);
        if (Contains(text, "%"))
            value = (isX ? parentSize.x : parentSize.y) * value / 100;
        *offset = Decimal(isX ? value : -value);
    }
    for (Text* factor : {&props.scaleX, &props.scaleY}) {
        if (!Structs::Game::IsNotBlank(*factor)) {
            // Removed rather than set to 1, so that later steps can tell an axis that is not
            // scaled.
            factor->reset();
            continue;
        }
        const bool isX = factor == &props.scaleX;
        const std::string text = evaluate(*factor);
        const float value = Utils::Float::FromString(text);
        const float length = isX ? size.x : size.y;
        const float current = isX ? scale.x : scale.y;
        // Becomes a plain factor: "150%" gives 1.5. A length is divided by the current size and
        // scale: "300" on a side of 200 scaled by 2 gives 0.75. With a zero size or scale the
        // value is kept as it stands, which avoids dividing by zero.
        if (Contains(text, "%"))
            *factor = Decimal(value / 100);
        else
            *factor = Decimal(length == 0 || current == 0 ? value : value / length / current);
    }
    props.angle = evaluate(props.angle);
    // A uniform scale overrides both axis factors. "80%" gives 0.8 and a text without a percent
    // sign counts as 1. The axes fall back to 1 when the result is not positive, while zoom
    // receives it unchanged.
    if (record.scale) {
        float uniform = Utils::Float::FromString(*record.scale);
        uniform = Contains(*record.scale, "%") ? uniform / 100 : 1;
        props.scaleX = props.scaleY = Decimal(uniform > 0 ? uniform : 1);
        props.zoom = Decimal(uniform);
    }
    // The target alpha is used only by effects with "fade" in their name, in any letter case.
    if (record.toAlpha && ContainsIgnoringCase(record.forString, "fade"))
        props.alpha = *record.toAlpha;
    return result;
}

// ---- start fix-up and end-state write-back -------------------------------------------------------

void Animation::FixUpStart(const Effect& formatted)
{
    Node* node = _component ? _component->GetGameObject().Get() : nullptr;
    if (!node)
        return;
    const Structs::Game::EffectTweenConfigProps& props = formatted.tweenConfig.props;
    Structs::Game::Element patch;
    bool patched = false;
    const Vec2 before = node->Transform().LocalScale();
    Vec2 scale = before;
    const Vec2 size = node->Transform().Size();
    // An axis about to be scaled must not start from nothing, since any factor times 0 stays 0. A
    // zero scale becomes 1 and a zero side is given the width or height "1"; axes without a factor
    // are left alone.
    for (const bool isX : {true, false}) {
        if (!Structs::Game::IsNotBlank(isX ? props.scaleX : props.scaleY))
            continue;
        float& axisScale = isX ? scale.x : scale.y;
        if (axisScale == 0)
            axisScale = 1;
        if ((isX ? size.x : size.y) == 0) {
            (isX ? patch.style.width : patch.style.height) = "1";
            patched = true;
        }
    }
    if (scale != before)
        node->Transform().SetLocalScale(scale);
    if (patched)
        PatchAndRender(patch);
}

void Animation::WriteBack(const Effects::IEffect& effect, const Effect& formatted)
{
    // A yoyo tween runs back towards its start, so its end state is not recorded.
    if (!_component || Structs::Game::ReadFlag(formatted.tweenConfig.yoyo))
        return;
    const std::string kind = Structs::Game::ToLowerAscii(effect.GetZoType());
    const Structs::Game::EffectTweenConfigProps& props = formatted.tweenConfig.props;
    const Structs::Game::Element& record = _component->RawConfig();
    const Node* node = _component->GetGameObject().Get();
    Structs::Game::Element patch;
    if (kind == "fadein" || kind == "fadeout") {
        if (!formatted.toAlpha)
            return;
        patch.style.alpha = *formatted.toAlpha;
        patch.style.opacity = *formatted.toAlpha;
    } else if (kind == "move") {
        // Adds the offset to the configured position: "100" moved by 50 becomes 150. For y the
        // stored offset has its sign turned, so 100 - (-540) gives 640. The first operand is
        // widened so the sum is not computed in int.
        const long long x = static_cast<long long>(Utils::Number::FromString(props.x.value_or(""))) +
                            Utils::Number::FromString(record.x.value_or(""));
        const long long y = static_cast<long long>(Utils::Number::FromString(record.y.value_or(""))) -
                            Utils::Number::FromString(props.y.value_or(""));
        patch.x = Numora::Invariant::ToString(x);
        patch.y = Numora::Invariant::ToString(y);
    } else if (kind == "scale") {
        if (!node)
            return;
        const std::string& type = _component->GetZoType();
        // For these types the scale on the node is multiplied in: 200 wide at 1.5 is written as
        // 300. Other types have the node's size written without it.
        const bool scaled = type == "component" || type == "group" || type == "spine";
        // A text's box is one pixel wider than its width.
        const float margin = type == "text" ? 1.0f : 0.0f;
        const Vec2 size = node->Transform().Size();
        const Vec2 scale = node->Transform().LocalScale();
        if (Structs::Game::IsNotBlank(props.scaleX))
            patch.style.width = Decimal((scaled ? size.x * scale.x : size.x - margin));
        if (Structs::Game::IsNotBlank(props.scaleY))
            patch.style.height = Decimal(scaled ? size.y * scale.y : size.y);
    } else if (kind == "rotate") {
        if (!node)
            return;
        // The configured angle runs opposite to the node's rotation: a rotation of 90 is written
        // as 270.
        patch.style.angle = Decimal(360 - node->Transform().LocalRotation());
    } else {
        // Other kinds of effect leave the configuration untouched.
        return;
    }
    PatchAndRender(patch);
}

// Patches first so that the render draws the new values. An element of a destroyed scene is
// patched but not rendered, while one without a scene is rendered. Callers have already made sure
// there is an element.
void Animation::PatchAndRender(const Structs::Game::Element& patch)
{
    _component->PatchConfig(patch);
    const Scenes::ZoScene* scene = _component->GetScene();
    if (!scene || !scene->IsDestroyed())
        _component->Render(std::nullopt, false, false);
}

} // namespace Render::Components
