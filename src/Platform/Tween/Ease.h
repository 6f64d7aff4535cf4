#pragma once
// Easing curves: map the linear progress of a tween pass (0..1) to the progress of its value.
// `Evaluate(ease, 0)` is 0 and `Evaluate(ease, 1)` is 1 for every curve; back and elastic curves
// overshoot in between.
#include <optional>
#include <string_view>

namespace Platform {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

[[nodiscard]] double Evaluate(Ease ease, double progress);

// "Linear", "OutQuad", ... (the enumerator names, any letter case); nothing for other texts.
[[nodiscard]] std::optional<Ease> ParseEase(std::string_view name);

} // namespace Platform
