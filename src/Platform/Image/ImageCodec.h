#pragma once

#include "Platform/Image/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Picture files in and out, through SDL2_image: PNG and JPEG decoding (anything else SDL2_image
// reads is decoded too), PNG and JPEG encoding. JPEG has no alpha: encoding drops it (the colour is
// written as is, not composed over a background). Callers log failures with the file they read.

namespace Platform::Image {

struct DecodeResult {
    BitmapPtr bitmap;   // null on failure
    std::string error;  // why, when bitmap is null
};

struct EncodeResult {
    std::vector<std::uint8_t> bytes;  // empty on failure
    std::string error;
};

[[nodiscard]] DecodeResult Decode(std::span<const std::uint8_t> bytes);
[[nodiscard]] EncodeResult EncodePng(const Bitmap& bitmap);
// `quality` 1..100 (clamped).
[[nodiscard]] EncodeResult EncodeJpeg(const Bitmap& bitmap, int quality = 90);

// Bilinear scaling to width x height (at least 1 x 1) with pixel centres aligned; colour is
// weighted by alpha so transparent pixels do not bleed their colour into the edges.
[[nodiscard]] BitmapPtr ScaleBilinear(const Bitmap& source, int width, int height);

}  // namespace Platform::Image
