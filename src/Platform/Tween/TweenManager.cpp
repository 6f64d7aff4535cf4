/*
 * Keeps one list of shared tweens and drives it: the factory methods append through `Play`,
 * `Update` advances what is running, and the target methods walk the same list to kill, complete
 * or look up. A tween counts only while it is active and not nested in a sequence; the others are
 * passed over until `RemoveEnded` drops them. Callbacks may re-enter the manager during a walk, so
 * `m_updating` counts the open walks, and the list may grow but not shrink while one is open.
 */
#include "Platform/Tween/TweenManager.h"

#include <algorithm>

namespace Platform {

TweenManager::~TweenManager()
{
    // Whoever waits on a running tween hears that it was killed.
    KillAll(Platform::Complete::No);
}

std::shared_ptr<Sequence> TweenManager::CreateSequence() { return Play(std::make_shared<Sequence>()); }

std::shared_ptr<Sequence> TweenManager::DelayedCall(float seconds, Tween::Callback callback)
{
    // Registered while still empty; the interval and the callback are added before an update can
    // reach it.
    std::shared_ptr<Sequence> sequence = CreateSequence();
    sequence->AppendInterval(seconds).AppendCallback(std::move(callback));
    return sequence;
}

std::shared_ptr<ValueTweener<float>> TweenManager::Alpha(ValueTweener<float>::Getter getter,
                                                         ValueTweener<float>::Setter setter, float end, float duration)
{
    return To<float>(std::move(getter), std::move(setter), end, duration);
}

std::shared_ptr<RotationTweener> TweenManager::Rotate(RotationTweener::Getter getter, RotationTweener::Setter setter,
                                                      float endDegrees, float duration)
{
    return Play(std::make_shared<RotationTweener>(std::move(getter), std::move(setter), endDegrees, duration));
}

std::shared_ptr<CountTweener> TweenManager::TextReveal(CountTweener::Setter setter, int count, float duration)
{
    return Play(std::make_shared<CountTweener>(std::move(setter), count, duration));
}

std::uint32_t TweenManager::NextSeed()
{
    // Unsigned arithmetic wraps, so the step has no overflow to guard against; after
    // SetRandomSeed(0) the first shake gets 2891336453.
    m_seed = m_seed * 747796405u + 2891336453u;
    return m_seed;
}

void TweenManager::Update(double deltaSeconds)
{
    ++m_updating;
    // Tweens made during this update are appended behind `count` and first move next time. The list
    // is not shortened while it is walked, so the raw pointers stay valid.
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween* tween = m_tweens[i].get();
        if (tween->IsActive() && !tween->IsNested())
            tween->Update(deltaSeconds);
    }
    --m_updating;
    RemoveEnded();
}

void TweenManager::RemoveEnded()
{
    // KillAll called from a callback inside Update takes the count from 1 to 2 and back to 1, so
    // erasing waits for the outer Update.
    if (m_updating > 0)
        return;
    std::erase_if(m_tweens, [](const std::shared_ptr<Tween>& tween) { return !tween->IsActive() || tween->IsNested(); });
}

template <class Action>
std::size_t TweenManager::ForEachTargeting(TweenTarget target, Action action)
{
    if (!target.IsSet())
        return 0;
    // By index: the callbacks of the tweens that end may make new tweens.
    std::size_t matched = 0;
    ++m_updating;
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The shared pointer is copied because a callback may append a tween and reallocate the
        // list, which would leave a reference into it dangling.
        std::shared_ptr<Tween> tween = m_tweens[i];
        if (tween->IsActive() && !tween->IsNested() && tween->Targets(target)) {
            action(*tween);
            ++matched;
        }
    }
    // Nothing is erased here: tweens that ended stay listed until the next Update or KillAll.
    --m_updating;
    return matched;
}

std::size_t TweenManager::Kill(TweenTarget target, Platform::Complete complete)
{
    return ForEachTargeting(target, [complete](Tween& tween) { tween.Kill(complete); });
}

std::size_t TweenManager::CompleteTarget(TweenTarget target)
{
    return ForEachTargeting(target, [](Tween& tween) { tween.Complete(); });
}

bool TweenManager::IsTweening(TweenTarget target) const
{
    return std::any_of(m_tweens.begin(), m_tweens.end(), [target](const std::shared_ptr<Tween>& tween) {
        return tween->IsActive() && !tween->IsNested() && tween->Targets(target);
    });
}

void TweenManager::KillAll(Platform::Complete complete)
{
    ++m_updating;
    const std::size_t count = m_tweens.size(); // tweens made by the callbacks live on
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> tween = m_tweens[i];
        if (tween->IsActive() && !tween->IsNested())
            tween->Kill(complete);
    }
    --m_updating;
    RemoveEnded();
}

// The list size would be too high after Kill: with 5 running tweens listed and 2 of them killed,
// this gives 3.
std::size_t TweenManager::ActiveCount() const
{
    return static_cast<std::size_t>(std::count_if(m_tweens.begin(), m_tweens.end(), [](const std::shared_ptr<Tween>& tween) {
        return tween->IsActive() && !tween->IsNested();
    }));
}

} // namespace Platform
