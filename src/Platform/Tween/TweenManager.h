#pragma once
// The tweens of one engine: makes them, advances every running top-level tween once per frame
// (`Update`, called by the engine's tween step with the scaled frame delta in seconds), and finds
// them by target to complete or kill them.
//
// Every tween made here starts playing by itself at the next update (a tween made during an update
// first moves at the following one). A tween put into a sequence leaves the manager's list: its
// sequence drives it. The ready-made tweeners take getter and setter functions; node wrappers
// (alpha of a canvas group, local position of a transform, ...) are built over them and set the
// node as the target.
#include "Platform/Tween/Tween.h"
#include "Platform/Tween/Tweeners.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // ---- making tweens
    std::shared_ptr<Sequence> CreateSequence();
    // An empty sequence that waits `seconds` and then runs `callback`.
    std::shared_ptr<Sequence> DelayedCall(float seconds, Tween::Callback callback);

    template <TweenValue::Tweenable T>
    std::shared_ptr<ValueTweener<T>> To(typename ValueTweener<T>::Getter getter, typename ValueTweener<T>::Setter setter,
                                        T end, float duration)
    {
        return Play(std::make_shared<ValueTweener<T>>(std::move(getter), std::move(setter), end, duration));
    }

    // Alpha (0..1), colour (RGBA), local move and scale are value tweens with names that say what
    // they are for.
    std::shared_ptr<ValueTweener<float>> Alpha(ValueTweener<float>::Getter getter, ValueTweener<float>::Setter setter,
                                               float end, float duration);
    template <TweenValue::HasRGBA C>
    std::shared_ptr<ValueTweener<C>> Colour(typename ValueTweener<C>::Getter getter,
                                            typename ValueTweener<C>::Setter setter, C end, float duration)
    {
        return To<C>(std::move(getter), std::move(setter), end, duration);
    }
    template <TweenValue::HasXY V>
    std::shared_ptr<ValueTweener<V>> Move(typename ValueTweener<V>::Getter getter,
                                          typename ValueTweener<V>::Setter setter, V end, float duration)
    {
        return To<V>(std::move(getter), std::move(setter), end, duration);
    }
    template <TweenValue::HasXY V>
    std::shared_ptr<ValueTweener<V>> Scale(typename ValueTweener<V>::Getter getter,
                                           typename ValueTweener<V>::Setter setter, V end, float duration)
    {
        return To<V>(std::move(getter), std::move(setter), end, duration);
    }
    // Rotation about one axis in degrees, the shortest way.
    std::shared_ptr<RotationTweener> Rotate(RotationTweener::Getter getter, RotationTweener::Setter setter,
                                            float endDegrees, float duration);
    // Position shake; each shake gets its own seed from the manager, so runs repeat exactly.
    template <TweenValue::HasXY V>
    std::shared_ptr<ShakeTweener<V>> ShakePosition(typename ShakeTweener<V>::Getter getter,
                                                   typename ShakeTweener<V>::Setter setter, float duration,
                                                   V strength, int vibrato = 10, float randomness = 90.0f,
                                                   Snapping snapping = Snapping::No, FadeOut fadeOut = FadeOut::Yes)
    {
        typename ShakeTweener<V>::Settings settings;
        settings.strength = strength;
        settings.vibrato = vibrato;
        settings.randomness = randomness;
        settings.snapping = snapping;
        settings.fadeOut = fadeOut;
        settings.seed = NextSeed();
        return Play(std::make_shared<ShakeTweener<V>>(std::move(getter), std::move(setter), duration, settings));
    }
    // Typed-out text: the count of characters (or clusters) shown goes from 0 to `count`.
    std::shared_ptr<CountTweener> TextReveal(CountTweener::Setter setter, int count, float duration);

    // Registers a tween made elsewhere (a tweener subclass); it plays from the next update.
    template <class T>
    std::shared_ptr<T> Play(std::shared_ptr<T> tween)
    {
        if (tween)
            m_tweens.push_back(tween);
        return tween;
    }

    // ---- running
    void Update(double deltaSeconds);

    // ---- by target (the tween's own target or that of a tween inside a sequence)
    // Returns how many tweens were killed / completed.
    std::size_t Kill(TweenTarget target, Platform::Complete complete = Platform::Complete::No);
    std::size_t CompleteTarget(TweenTarget target);
    [[nodiscard]] bool IsTweening(TweenTarget target) const;
    void KillAll(Platform::Complete complete = Platform::Complete::No);

    // Running top-level tweens (ended ones leave the list at the end of the next update).
    [[nodiscard]] std::size_t ActiveCount() const;

    // The seed of the shakes made from now on.
    void SetRandomSeed(std::uint32_t seed) { m_seed = seed; }

private:
    std::uint32_t NextSeed();
    void RemoveEnded();
    template <class Action>
    std::size_t ForEachTargeting(TweenTarget target, Action action);

    std::vector<std::shared_ptr<Tween>> m_tweens;
    int m_updating = 0;
    std::uint32_t m_seed = 0x5eed1234u;
};

} // namespace Platform
