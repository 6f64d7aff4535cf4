#pragma once
// Tweeners: tweens that move one value from where it is at the start to an end value, read and
// written through getter and setter functions, so any object can be tweened without the tween
// engine knowing it (node wrappers are built on these).
//
//   ValueTweener<T>  numbers, and any struct with float members x, y (z) or r, g, b, a: 2D and 3D
//                    vectors, RGBA colours (each member moves on its own)
//   RotationTweener  an angle in degrees, turned the shortest way to the end angle
//   ShakeTweener<V>  a position shaken around where it was (strength per axis, vibrato, randomness,
//                    fade-out); ends exactly at the origin
//   CountTweener     a whole count from 0 to n (characters or clusters revealed by a typewriter)
// The start value is read once, when the tween starts (after its delay); restart loops go back to it.
#include "Platform/Core/Guard.h"
#include "Platform/Tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace Platform {

namespace TweenValue {

template <class T>
concept HasXY = requires(T v) {
    { v.x } -> std::convertible_to<float>;
    { v.y } -> std::convertible_to<float>;
};
template <class T>
concept HasXYZ = HasXY<T> && requires(T v) {
    { v.z } -> std::convertible_to<float>;
};
template <class T>
concept HasRGBA = requires(T v) {
    { v.r } -> std::convertible_to<float>;
    { v.g } -> std::convertible_to<float>;
    { v.b } -> std::convertible_to<float>;
    { v.a } -> std::convertible_to<float>;
};

template <class T>
concept Tweenable = std::is_arithmetic_v<T> || HasXY<T> || HasRGBA<T>;

template <class M>
M Mix(M a, M b, double t)
{
    return static_cast<M>(a + (b - a) * t);
}

template <Tweenable T>
T Lerp(const T& a, const T& b, double t)
{
    if constexpr (std::is_arithmetic_v<T>) {
        return Mix(a, b, t);
    } else if constexpr (HasRGBA<T>) {
        T out = a;
        out.r = Mix(a.r, b.r, t);
        out.g = Mix(a.g, b.g, t);
        out.b = Mix(a.b, b.b, t);
        out.a = Mix(a.a, b.a, t);
        return out;
    } else {
        T out = a;
        out.x = Mix(a.x, b.x, t);
        out.y = Mix(a.y, b.y, t);
        if constexpr (HasXYZ<T>)
            out.z = Mix(a.z, b.z, t);
        return out;
    }
}

} // namespace TweenValue

template <TweenValue::Tweenable T>
class ValueTweener : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    ValueTweener(Getter getter, Setter setter, T end, float duration)
        : m_getter(std::move(getter))
        , m_setter(std::move(setter))
        , m_end(end)
        , m_duration(duration > 0.0f ? duration : 0.0f)
    {
    }

    // Starts from `start` instead of the value read when the tween starts.
    ValueTweener& From(T start)
    {
        m_start = start;
        m_hasFrom = true;
        return *this;
    }

    [[nodiscard]] double LoopDuration() const override { return m_duration; }
    [[nodiscard]] const T& StartValue() const { return m_start; }
    [[nodiscard]] const T& EndValue() const { return m_end; }

protected:
    void CaptureStartValues() override
    {
        if (!m_hasFrom && m_getter)
            m_start = m_getter();
        AdjustEnd(m_start, m_end);
    }
    // Lets a tweener pick the real end from the start value (the shortest-way rotation).
    virtual void AdjustEnd(const T& /*start*/, T& /*end*/) {}

    void Render(double, double to, bool, bool) override
    {
        if (!m_setter)
            return;
        T value = TweenValue::Lerp(m_start, m_end, ProgressEase(to));
        Guarded("Tween setter", [&] { m_setter(value); });
    }

private:
    Getter m_getter;
    Setter m_setter;
    T m_start{};
    T m_end;
    double m_duration;
    bool m_hasFrom = false;
};

// The rotation about one axis, in degrees. The end angle is reached the shortest way: from 350 to
// 10 the angle goes up through 360 (ending at 370, the same orientation), from 0 to 270 it goes down
// to -90. A difference of exactly 180 turns the positive way.
class RotationTweener final : public ValueTweener<float> {
public:
    using ValueTweener<float>::ValueTweener;

    [[nodiscard]] static float ShortestDelta(float from, float to);

protected:
    void AdjustEnd(const float& start, float& end) override { end = start + ShortestDelta(start, end); }
};

enum class Snapping { No, Yes };
enum class FadeOut { No, Yes };

// Shakes a position around its start (the origin): `vibrato` shakes per second, each towards a
// point `strength` away (per axis), the direction turning about 180 degrees plus up to
// `randomness` degrees each time; with fade-out the shakes shrink to nothing. The last point is the
// origin, so the position ends where it started.
template <TweenValue::HasXY V>
class ShakeTweener final : public Tween {
public:
    using Getter = std::function<V()>;
    using Setter = std::function<void(const V&)>;

    struct Settings {
        V strength{};
        int vibrato = 10;
        float randomness = 90.0f; // degrees, 0..180
        Snapping snapping = Snapping::No;
        FadeOut fadeOut = FadeOut::Yes;
        std::uint32_t seed = 1;
    };

    ShakeTweener(Getter getter, Setter setter, float duration, Settings settings)
        : m_getter(std::move(getter))
        , m_setter(std::move(setter))
        , m_duration(duration > 0.0f ? duration : 0.0f)
        , m_settings(settings)
    {
        SetEase(Ease::Linear);
    }

    [[nodiscard]] double LoopDuration() const override { return m_duration; }
    [[nodiscard]] const V& Origin() const { return m_origin; }
    [[nodiscard]] const std::vector<V>& Points() const { return m_points; }

protected:
    void CaptureStartValues() override
    {
        if (m_getter)
            m_origin = m_getter();
        BuildPoints();
    }

    void Render(double, double to, bool, bool) override
    {
        if (!m_setter || m_points.empty())
            return;
        const double progress = ProgressEase(to) * static_cast<double>(m_points.size());
        std::size_t segment = static_cast<std::size_t>(progress);
        V value = m_origin;
        if (segment >= m_points.size()) {
            value = m_points.back();
        } else {
            const V& from = segment == 0 ? m_origin : m_points[segment - 1];
            value = TweenValue::Lerp(from, m_points[segment], progress - static_cast<double>(segment));
        }
        if (m_settings.snapping == Snapping::Yes) {
            value.x = std::round(value.x);
            value.y = std::round(value.y);
            if constexpr (TweenValue::HasXYZ<V>)
                value.z = std::round(value.z);
        }
        Guarded("Tween setter", [&] { m_setter(value); });
    }

private:
    // A small deterministic generator: the same seed gives the same shake on every run.
    double NextUnit()
    {
        m_random = m_random * 1664525u + 1013904223u;
        return static_cast<double>(m_random >> 8) / static_cast<double>(1u << 24);
    }

    void BuildPoints()
    {
        constexpr double Pi = 3.14159265358979323846;
        m_random = m_settings.seed;
        int count = static_cast<int>(std::lround(static_cast<double>(m_settings.vibrato) * m_duration));
        if (count < 2)
            count = 2;
        const double randomness = std::clamp(static_cast<double>(m_settings.randomness), 0.0, 180.0);
        double angle = NextUnit() * 360.0;
        m_points.clear();
        for (int i = 0; i < count - 1; ++i) {
            double scale = m_settings.fadeOut == FadeOut::Yes ? static_cast<double>(count - 1 - i) / (count - 1) : 1.0;
            V point = m_origin;
            double radians = angle * Pi / 180.0;
            point.x = static_cast<decltype(point.x)>(m_origin.x + m_settings.strength.x * scale * std::cos(radians));
            point.y = static_cast<decltype(point.y)>(m_origin.y + m_settings.strength.y * scale * std::sin(radians));
            if constexpr (TweenValue::HasXYZ<V>)
                point.z = static_cast<decltype(point.z)>(m_origin.z + m_settings.strength.z * scale * (NextUnit() * 2.0 - 1.0));
            m_points.push_back(point);
            angle += 180.0 + (NextUnit() * 2.0 - 1.0) * randomness;
        }
        m_points.push_back(m_origin);
    }

    Getter m_getter;
    Setter m_setter;
    double m_duration;
    Settings m_settings;
    V m_origin{};
    std::vector<V> m_points;
    std::uint32_t m_random = 1;
};

// A whole count from 0 to `count` (linear by default): the number of characters or clusters a
// typewriter shows. The setter is called only when the count changes.
class CountTweener final : public Tween {
public:
    using Setter = std::function<void(int)>;

    CountTweener(Setter setter, int count, float duration);

    [[nodiscard]] double LoopDuration() const override { return m_duration; }
    [[nodiscard]] int Count() const { return m_count; }

protected:
    void CaptureStartValues() override { m_shown = -1; }
    void Render(double from, double to, bool entering, bool fire) override;

private:
    Setter m_setter;
    int m_count;
    double m_duration;
    int m_shown = -1;
};

} // namespace Platform
