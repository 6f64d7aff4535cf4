#pragma once
// A tween manager driven by hand, one headless frame (1/60 s) at a time.
#include "Platform/Tween/TweenManager.h"

#include <gtest/gtest.h>

namespace TweenTest {

inline constexpr double Frame = 1.0 / 60.0;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Rgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct TweenFixture : ::testing::Test {
    Platform::TweenManager tweens;
    float value = 0.0f;

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            tweens.Update(Frame);
    }
    // A linear tween of `value` to `end` over `seconds`.
    std::shared_ptr<Platform::ValueTweener<float>> ValueTo(float end, float seconds)
    {
        auto tween = tweens.To<float>([this] { return value; }, [this](const float& v) { value = v; }, end, seconds);
        tween->SetEase(Platform::Ease::Linear);
        return tween;
    }
};

} // namespace TweenTest
