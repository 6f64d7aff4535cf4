/*
 * Computes easing curves from a small set of in-curves, which `Out` and `InOut` mirror so that a
 * shape can be written once. `Evaluate` answers for `t` at or beyond either end itself and leaves
 * the range between to the helpers. `ParseEase` casts a position in `Names` straight to `Ease`, so
 * that table and the enum must keep the same order.
 */
#include "Platform/Tween/Ease.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace Platform {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double BackOvershoot = 1.70158;
constexpr double ElasticPeriod = 0.3;

// Four parabolas of the same steepness, shifted so that neighbours meet at 1. Since n = d * d, the
// first reaches 1 at t = 1 / d; the second starts there at 0.25 + 0.75 = 1 and dips to 0.75.
// Changing one constant alone breaks these joins.
double OutBounce(double t)
{
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d)
        return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// A sine wave scaled by a growing power of two. The quarter-period shift `s` puts the sine at -1
// when t is 1, so the curve ends at 1. At t = 0 the formula would leave about -0.0005, hence the
// early return.
double InElastic(double t)
{
    if (t <= 0.0 || t >= 1.0)
        return t <= 0.0 ? 0.0 : 1.0;
    constexpr double s = ElasticPeriod / 4.0;
    return -std::pow(2.0, 10.0 * (t - 1.0)) * std::sin((t - 1.0 - s) * (2.0 * Pi) / ElasticPeriod);
}

double OutElastic(double t)
{
    if (t <= 0.0 || t >= 1.0)
        return t <= 0.0 ? 0.0 : 1.0;
    constexpr double s = ElasticPeriod / 4.0;
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2.0 * Pi) / ElasticPeriod) + 1.0;
}

// In-out from an in-curve: the first half runs the in-curve, the second half its mirror.
template <class In>
double InOut(In in, double t)
{
    // With InQuad, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; the
    // halves meet at 0.5.
    return t < 0.5 ? in(t * 2.0) / 2.0 : 1.0 - in((1.0 - t) * 2.0) / 2.0;
}

// Turns an in-curve end for end: with InQuad, t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
template <class In>
double Out(In in, double t)
{
    return 1.0 - in(1.0 - t);
}

double InSine(double t) { return 1.0 - std::cos(t * Pi / 2.0); }
double InQuad(double t) { return t * t; }
double InCubic(double t) { return t * t * t; }
double InQuart(double t) { return t * t * t * t; }
double InQuint(double t) { return t * t * t * t * t; }
// Without the test, t = 0 would give 2^-10, about 0.001, instead of 0.
double InExpo(double t) { return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0)); }
double InCirc(double t) { return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t)); }
// Negative while t is below 1.70158 / 2.70158, about 0.63: the curve pulls back before it rises to
// 1.
double InBack(double t) { return t * t * ((BackOvershoot + 1.0) * t - BackOvershoot); }
double InBounce(double t) { return 1.0 - OutBounce(1.0 - t); }

constexpr std::array<std::string_view, 31> Names = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

} // namespace

double Evaluate(Ease ease, double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return InSine(t);
    case Ease::OutSine: return Out(InSine, t);
    case Ease::InOutSine: return InOut(InSine, t);
    case Ease::InQuad: return InQuad(t);
    case Ease::OutQuad: return Out(InQuad, t);
    case Ease::InOutQuad: return InOut(InQuad, t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return Out(InCubic, t);
    case Ease::InOutCubic: return InOut(InCubic, t);
    case Ease::InQuart: return InQuart(t);
    case Ease::OutQuart: return Out(InQuart, t);
    case Ease::InOutQuart: return InOut(InQuart, t);
    case Ease::InQuint: return InQuint(t);
    case Ease::OutQuint: return Out(InQuint, t);
    case Ease::InOutQuint: return InOut(InQuint, t);
    case Ease::InExpo: return InExpo(t);
    case Ease::OutExpo: return Out(InExpo, t);
    case Ease::InOutExpo: return InOut(InExpo, t);
    case Ease::InCirc: return InCirc(t);
    case Ease::OutCirc: return Out(InCirc, t);
    case Ease::InOutCirc: return InOut(InCirc, t);
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return Out(InBack, t);
    case Ease::InOutBack: return InOut(InBack, t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOut(InElastic, t);
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(InBounce, t);
    }
    // A value that is none of the enumerators plays as linear.
    return t;
}

std::optional<Ease> ParseEase(std::string_view name)
{
    for (std::size_t i = 0; i < Names.size(); ++i) {
        std::string_view candidate = Names[i];
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        // std::tolower is undefined for negative values other than EOF, so plain chars are cast
        // first. The length check above keeps both indexes in range.
        for (std::size_t c = 0; c < name.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(candidate[c])) == std::tolower(static_cast<unsigned char>(name[c]));
        if (same)
            return static_cast<Ease>(i);
    }
    return std::nullopt;
}

} // namespace Platform
