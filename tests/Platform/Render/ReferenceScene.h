#pragma once

#include "Platform/Image/Bitmap.h"
#include "Platform/Render/DrawList.h"
#include "Platform/Text/TextLayout.h"

#include <string>

namespace Platform::Render::Testing {

constexpr int kSceneWidth = 320;
constexpr int kSceneHeight = 240;

// A pixel differs when any channel differs by more than this; a picture matches the reference when
// at most this fraction of its pixels differ. The window path may sample textures bilinearly where the
// software path takes the nearest texel, which moves edges of rotated pictures by a pixel.
constexpr int kChannelTolerance = 48;
constexpr double kMaxDifferingFraction = 0.01;

// Pictures (one through a PNG round trip, one scaled bilinearly, one flipped), a rotated and faded
// picture, wrapped text in two scripts with an outline and a clipped region with overflowing text.
[[nodiscard]] DrawList BuildReferenceScene(Text::TextLayout& layout);

struct Difference {
    double differingFraction = 1.0;
    int worstChannel = 255;
    std::string problem;  // set when the sizes differ
};
[[nodiscard]] Difference Compare(const Image::Bitmap& actual, const Image::Bitmap& expected);

[[nodiscard]] std::string ReferencePath();

}  // namespace Platform::Render::Testing
