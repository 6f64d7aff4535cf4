/*
 * Holds the non-template parts of the tweeners: the angle difference that picks the shorter turn,
 * and the typewriter count that reports whole steps.
 */
#include "Platform/Tween/Tweeners.h"

#include <algorithm>
#include <cmath>

namespace Platform {

float RotationTweener::ShortestDelta(float from, float to)
{
    // fmod keeps the sign of the difference: from 10 to 350 gives 340, corrected below to -20.
    double delta = std::fmod(static_cast<double>(to) - static_cast<double>(from), 360.0);
    if (delta > 180.0)
        delta -= 360.0;
    else if (delta <= -180.0)
        delta += 360.0;
    return static_cast<float>(delta);
}

CountTweener::CountTweener(Setter setter, int count, float duration)
    : m_setter(std::move(setter))
    , m_count(std::max(0, count))
    , m_duration(duration > 0.0f ? duration : 0.0f)
{
    SetEase(Ease::Linear);
}

void CountTweener::Render(double, double to, bool, bool)
{
    // A small tolerance so that k / n of the way shows exactly k of n characters.
    int shown = static_cast<int>(std::floor(ProgressEase(to) * m_count + 1e-9));
    shown = std::clamp(shown, 0, m_count);
    // CaptureStartValues sets m_shown to -1, so the first render reports even a count of 0.
    if (shown == m_shown || !m_setter)
        return;
    m_shown = shown;
    Guarded("Tween setter", [&] { m_setter(shown); });
}

} // namespace Platform
