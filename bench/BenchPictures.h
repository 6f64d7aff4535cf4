#pragma once
// Shared by the benchmark programs that draw generated pictures.
#include "Platform/Image/Bitmap.h"

#include <cstdint>

namespace Bench {

// An opaque square picture: red `shade`, green rising to the right, blue rising downwards.
inline Platform::Image::BitmapPtr GradientPicture(int size, std::uint8_t shade)
{
    auto bitmap = Platform::Image::MakeBitmap(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            bitmap->Set(x, y,
                        {shade, static_cast<std::uint8_t>(x * 255 / size), static_cast<std::uint8_t>(y * 255 / size),
                         255});
    bitmap->MarkChanged();
    return bitmap;
}

} // namespace Bench
