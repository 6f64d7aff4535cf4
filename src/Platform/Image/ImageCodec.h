#pragma once

#include "Platform/Core/Result.h"
#include "Platform/Image/Bitmap.h"

#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Picture files in and out: PNG (libpng) and JPEG (libjpeg-turbo) decoding, PNG and JPEG encoding
// (through SDL2_image). JPEG has no alpha: encoding drops it (the colour is written as is, not
// composed over a background). Callers log failures with the file they read.
//
// Decoding reads the picture's size from its header first and refuses a picture of more pixels than
// the pixel budget before anything of its size is allocated; data that ends early or is damaged is
// an error, never a wait.

namespace Platform::Image {

// The most pixels (width x height) a decoded picture may have; larger ones are refused. A
// process-wide setting, 16384 x 16384 unless changed.
inline constexpr std::uint64_t DefaultPixelBudget = std::uint64_t{16384} * 16384;
void SetPixelBudget(std::uint64_t pixels);
[[nodiscard]] std::uint64_t PixelBudget();

// By the file's signature.
[[nodiscard]] bool IsPng(std::span<const std::uint8_t> bytes);
[[nodiscard]] bool IsJpeg(std::span<const std::uint8_t> bytes);

// A PNG or JPEG picture (by its signature); a failure reads "not a readable PNG or JPEG picture: "
// and why.
[[nodiscard]] Result<BitmapPtr> Decode(std::span<const std::uint8_t> bytes);
// Decode on a worker thread of its own, for pictures wanted soon: the main thread goes on and later
// takes the result from the future (waiting only if the decode is not done yet). `bytes` belong to
// `owner`, which the worker holds until it is done. Dropping the future does not wait for the worker.
[[nodiscard]] std::shared_future<Result<BitmapPtr>> DecodeOnWorker(std::shared_ptr<const void> owner,
                                                                   std::span<const std::uint8_t> bytes);
[[nodiscard]] Result<std::vector<std::uint8_t>> EncodePng(const Bitmap& bitmap);
// `quality` 1..100 (clamped). A picture wider or higher than 65500 pixels is refused.
[[nodiscard]] Result<std::vector<std::uint8_t>> EncodeJpeg(const Bitmap& bitmap, int quality = 90);

// Bilinear scaling to width x height (at least 1 x 1) with pixel centres aligned; colour is
// weighted by alpha so transparent pixels do not bleed their colour into the edges.
[[nodiscard]] BitmapPtr ScaleBilinear(const Bitmap& source, int width, int height);

}  // namespace Platform::Image
