/*
 * Reads an effect record into typed settings and runs the start shared by the tween effects.
 * SetConfig has to come first, because the start takes its delay, pause and loops from those
 * fields. StartTweenEffect reaches BuildSequence directly or through a waiting sequence whose
 * completion calls it. BuildSequence wraps the tween and its pause in a looping sequence that
 * raises the completed event at its end. Without an engine or a tween that event is raised at
 * once, so a runner counting completions is not left waiting.
 */
#include "Render/Components/Effects/ZoEffect.h"

#include "Render/Components/ZoElementConfig.h"
#include "Render/LogLog.h"

#include "Platform/Core/Engine.h"
#include "Platform/Tween/TweenManager.h"

#include <cmath>

namespace Render::Components::Effects {

namespace {

using Structs::Game::Text;

void ReadDecimal(const Text& text, float& field)
{
    if (text)
        field = ZoElementConfig::ParseDecimal(*text).value_or(0.0f);
}

void ReadWhole(const Text& text, int& field)
{
    if (text)
        field = ZoElementConfig::ParseWhole(*text).value_or(0);
}

// Offsets arrive as decimals (a percentage of the parent's size); the effect moves by their
// whole-number part, as the end-state write-back counts them.
void ReadOffset(const Text& text, int& field)
{
    if (!text)
        return;
    const float value = ZoElementConfig::ParseDecimal(*text).value_or(0.0f);
    // The range is checked before the cast, since converting a float that does not fit an int is
    // undefined. 12.9 gives 12, -12.9 gives -12, and infinity gives 0.
    field = std::isfinite(value) && std::abs(value) < 2.0e9f ? static_cast<int>(std::trunc(value)) : 0;
}

} // namespace

void ZoEffect::SetConfig(const Effect& record)
{
    config = record;
    const Structs::Game::EffectTweenConfig& tween = record.tweenConfig;
    ReadDecimal(tween.duration, duration);
    ReadDecimal(tween.delay, delay);
    ReadDecimal(tween.repeatDelay, repeatDelay);
    // Milliseconds become seconds in place (1500 gives 1.5), so a second SetConfig whose record
    // lacks a value would divide the old one again.
    duration /= 1000;
    delay /= 1000;
    repeatDelay /= 1000;
    ReadDecimal(record.intensity, intensity);
    intensity *= 2000;
    ReadWhole(tween.repeat, repeat);
    if (tween.yoyo)
        yoyo = ZoElementConfig::ParseFlag(*tween.yoyo).value_or(false);
    ReadDecimal(tween.props.alpha, toAlpha);
    ReadDecimal(record.fromAlpha, fromAlpha);
    ReadOffset(tween.props.x, x);
    ReadOffset(tween.props.y, y);
    ReadDecimal(tween.props.angle, angle);
    angle = -angle;
    ReadDecimal(tween.props.scaleX, scaleX);
    ReadDecimal(tween.props.scaleY, scaleY);
    loops = repeat + 1;
    // A yoyo counts the way out and the way back as separate passes: a repeat of 2 gives 3 passes,
    // or 6 with yoyo. A negative repeat gives -1 either way.
    if (yoyo || repeat < 0)
        loops = repeat < 0 ? -1 : (repeat + 1) * 2;
}

void ZoEffect::ClearEvent()
{
    m_onEffectStart.Clear();
    m_onEffectCompleted.Clear();
}

std::shared_ptr<Platform::Sequence> ZoEffect::CompleteAtOnce() const
{
    RaiseEffectCompleted();
    return nullptr;
}

std::shared_ptr<Platform::Sequence> ZoEffect::StartTweenEffect(TweenCallback callback, TweenMaker makeTween,
                                                               Platform::Tween::Callback onSequenceStart)
{
    if (delay <= 0)
        return BuildSequence(callback, makeTween, onSequenceStart);
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine) {
        LogLog::Error("effect " + GetZoType() + " needs a running engine");
        return CompleteAtOnce();
    }
    // The build runs on completion, so completing the wait early builds the real sequence too.
    std::shared_ptr<Platform::Sequence> wait = engine->GetTweens().CreateSequence();
    wait->AppendInterval(delay);
    // Holding `self` also keeps valid the bare `this` that the makers capture, for as long as the
    // wait lasts.
    wait->OnComplete([self = shared_from_this(), callback = std::move(callback), makeTween = std::move(makeTween),
                      onSequenceStart = std::move(onSequenceStart)] {
        // The returned sequence is dropped here, so the owner gets it only through `callback`.
        self->BuildSequence(callback, makeTween, onSequenceStart);
    });
    return wait;
}

std::shared_ptr<Platform::Sequence> ZoEffect::BuildSequence(const TweenCallback& callback, const TweenMaker& makeTween,
                                                            const Platform::Tween::Callback& onSequenceStart)
{
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine) {
        LogLog::Error("effect " + GetZoType() + " needs a running engine");
        return CompleteAtOnce();
    }
    // The element may have lost its node during the delay.
    std::shared_ptr<Platform::Tween> tween = makeTween ? makeTween() : nullptr;
    if (!tween)
        return CompleteAtOnce();
    std::shared_ptr<Platform::Sequence> sequence = engine->GetTweens().CreateSequence();
    sequence->SetLoops(loops, yoyo ? Platform::LoopType::Yoyo : Platform::LoopType::Restart);
    sequence->Append(std::move(tween));
    // The pause is inside the loop: 3 passes of 1 second with a pause of 0.5 complete after 4.5
    // seconds.
    sequence->AppendInterval(repeatDelay);
    if (onSequenceStart)
        sequence->OnStart(onSequenceStart);
    sequence->OnComplete([self = shared_from_this()] { self->RaiseEffectCompleted(); });
    // Comes after the completion handler is set, because the callback may end the sequence at once
    // and that completion must still be reported.
    if (callback)
        callback(sequence);
    return sequence;
}

} // namespace Render::Components::Effects
