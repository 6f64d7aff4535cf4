#pragma once
// Comparing a drawn picture with a reference picture within a tolerance (the reference-picture
// tests of the engine and of the player's scenes).
#include "Platform/Image/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Platform::Render::Testing {

// A pixel differs when any channel differs by more than this; a picture matches the reference when
// at most this fraction of its pixels differ. The window path may sample textures bilinearly where the
// software path takes the nearest texel, which moves edges of rotated pictures by a pixel.
constexpr int kChannelTolerance = 48;
constexpr double kMaxDifferingFraction = 0.01;

// The window's alpha channel is not meaningful; an offscreen picture's is, where the test draws on a clear
// background and means to catch what is left transparent.
enum class Alpha { Ignored, Compared };

struct Difference {
    double differingFraction = 1.0;
    int worstChannel = 255;
    std::string problem;  // set when the sizes differ
};

inline Difference Compare(const Image::Bitmap& actual, const Image::Bitmap& expected, Alpha alpha = Alpha::Ignored)
{
    Difference difference;
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        difference.problem = "size " + std::to_string(actual.Width()) + " x " + std::to_string(actual.Height()) +
                             ", expected " + std::to_string(expected.Width()) + " x " + std::to_string(expected.Height());
        return difference;
    }
    std::size_t differing = 0;
    difference.worstChannel = 0;
    const auto a = actual.Pixels();
    const auto b = expected.Pixels();
    const std::size_t channels = alpha == Alpha::Compared ? 4 : 3;
    for (std::size_t offset = 0; offset < a.size(); offset += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            worst = std::max(worst, std::abs(static_cast<int>(a[offset + c]) - static_cast<int>(b[offset + c])));
        }
        difference.worstChannel = std::max(difference.worstChannel, worst);
        if (worst > kChannelTolerance) {
            ++differing;
        }
    }
    difference.differingFraction = a.empty() ? 0.0 : static_cast<double>(differing) / static_cast<double>(a.size() / 4);
    return difference;
}

}  // namespace Platform::Render::Testing
