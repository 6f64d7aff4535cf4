#pragma once

#include "PictureCompare.h"

#include "Platform/Image/Bitmap.h"
#include "Platform/Render/DrawList.h"
#include "Platform/Text/TextLayout.h"

#include <string>

namespace Platform::Render::Testing {

constexpr int kSceneWidth = 320;
constexpr int kSceneHeight = 240;

// Pictures (one through a PNG round trip, one scaled bilinearly, one flipped), a rotated and faded
// picture, wrapped text in two scripts with an outline and a clipped region with overflowing text.
[[nodiscard]] DrawList BuildReferenceScene(Text::TextLayout& layout);

[[nodiscard]] std::string ReferencePath();

}  // namespace Platform::Render::Testing
