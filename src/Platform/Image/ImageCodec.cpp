// Picture codecs over SDL2_image. Supports decoding of every format SDL2_image was built with
// (PNG and JPEG are the ones the player uses) and encoding to PNG and JPEG. Does not keep colour
// profiles or metadata, and does not decode animations (the first frame only).
#include "Platform/Image/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <mutex>

namespace Platform::Image {

namespace {

void InitialiseCodecs()
{
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An SDL_RWops that appends everything written to a vector.
struct VectorSink {
    std::vector<std::uint8_t>* bytes;
    Sint64 position = 0;
};

Sint64 SinkSize(SDL_RWops* context)
{
    return static_cast<Sint64>(static_cast<VectorSink*>(context->hidden.unknown.data1)->bytes->size());
}

Sint64 SinkSeek(SDL_RWops* context, Sint64 offset, int whence)
{
    auto* sink = static_cast<VectorSink*>(context->hidden.unknown.data1);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = sink->position;
    } else if (whence == RW_SEEK_END) {
        base = static_cast<Sint64>(sink->bytes->size());
    }
    const Sint64 target = base + offset;
    if (target < 0) {
        return -1;
    }
    sink->position = target;
    return target;
}

size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SinkWrite(SDL_RWops* context, const void* data, size_t size, size_t count)
{
    auto* sink = static_cast<VectorSink*>(context->hidden.unknown.data1);
    const size_t length = size * count;
    const auto end = static_cast<size_t>(sink->position) + length;
    if (sink->bytes->size() < end) {
        sink->bytes->resize(end);
    }
    std::memcpy(sink->bytes->data() + sink->position, data, length);
    sink->position = static_cast<Sint64>(end);
    return count;
}

int SinkClose(SDL_RWops* context)
{
    SDL_FreeRW(context);
    return 0;
}

SDL_RWops* MakeSink(VectorSink& sink)
{
    SDL_RWops* context = SDL_AllocRW();
    if (context == nullptr) {
        return nullptr;
    }
    context->size = SinkSize;
    context->seek = SinkSeek;
    context->read = SinkRead;
    context->write = SinkWrite;
    context->close = SinkClose;
    context->type = SDL_RWOPS_UNKNOWN;
    context->hidden.unknown.data1 = &sink;
    return context;
}

// A surface viewing the bitmap's pixels (no copy); valid while the bitmap is.
SurfacePtr ViewOf(const Bitmap& bitmap)
{
    // SDL only reads the pixels when saving, so the const_cast does not lead to a write.
    auto* pixels = const_cast<std::uint8_t*>(bitmap.Pixels().data());
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels, bitmap.Width(), bitmap.Height(), 32,
                                                         bitmap.Width() * 4, SDL_PIXELFORMAT_RGBA32));
}

template <typename Save>
EncodeResult Encode(const Bitmap& bitmap, Save save)
{
    InitialiseCodecs();
    if (bitmap.Empty()) {
        return {{}, "cannot encode an empty picture"};
    }
    SurfacePtr surface = ViewOf(bitmap);
    if (!surface) {
        return {{}, SDL_GetError()};
    }
    EncodeResult result;
    VectorSink sink{&result.bytes};
    SDL_RWops* context = MakeSink(sink);
    if (context == nullptr) {
        return {{}, SDL_GetError()};
    }
    if (save(surface.get(), context) != 0) {
        return {{}, IMG_GetError()};
    }
    return result;
}

}  // namespace

DecodeResult Decode(std::span<const std::uint8_t> bytes)
{
    InitialiseCodecs();
    if (bytes.empty()) {
        return {nullptr, "no picture data (0 bytes)"};
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {nullptr, "picture data too large (" + std::to_string(bytes.size()) + " bytes)"};
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) {
        return {nullptr, SDL_GetError()};
    }
    SurfacePtr loaded(IMG_Load_RW(source, 1));
    if (!loaded) {
        return {nullptr, std::string("not a readable PNG or JPEG picture: ") + IMG_GetError()};
    }
    SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) {
        return {nullptr, SDL_GetError()};
    }
    const int width = converted->w;
    const int height = converted->h;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_LockSurface(converted.get());
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<const std::uint8_t*>(converted->pixels) + static_cast<ptrdiff_t>(y) * converted->pitch,
                    static_cast<size_t>(width) * 4);
    }
    SDL_UnlockSurface(converted.get());
    return {std::make_shared<Bitmap>(width, height, std::move(pixels)), {}};
}

EncodeResult EncodePng(const Bitmap& bitmap)
{
    return Encode(bitmap, [](SDL_Surface* surface, SDL_RWops* context) { return IMG_SavePNG_RW(surface, context, 1); });
}

EncodeResult EncodeJpeg(const Bitmap& bitmap, int quality)
{
    const int clamped = std::clamp(quality, 1, 100);
    return Encode(bitmap, [clamped](SDL_Surface* surface, SDL_RWops* context) {
        return IMG_SaveJPG_RW(surface, context, 1, clamped);
    });
}

BitmapPtr ScaleBilinear(const Bitmap& source, int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    auto result = std::make_shared<Bitmap>(width, height);
    if (source.Empty()) {
        return result;
    }
    const auto pixels = source.Pixels();
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    auto texel = [&](int x, int y, int channel) {
        return static_cast<float>(pixels[(static_cast<size_t>(y) * static_cast<size_t>(sourceWidth) + static_cast<size_t>(x)) * 4 +
                                         static_cast<size_t>(channel)]);
    };
    const float scaleX = static_cast<float>(sourceWidth) / static_cast<float>(width);
    const float scaleY = static_cast<float>(sourceHeight) / static_cast<float>(height);
    auto output = result->MutablePixels();
    for (int y = 0; y < height; ++y) {
        const float sy = std::clamp((static_cast<float>(y) + 0.5f) * scaleY - 0.5f, 0.0f, static_cast<float>(sourceHeight - 1));
        const int y0 = static_cast<int>(sy);
        const int y1 = std::min(y0 + 1, sourceHeight - 1);
        const float fy = sy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            const float sx = std::clamp((static_cast<float>(x) + 0.5f) * scaleX - 0.5f, 0.0f, static_cast<float>(sourceWidth - 1));
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, sourceWidth - 1);
            const float fx = sx - static_cast<float>(x0);
            const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const int xs[4] = {x0, x1, x0, x1};
            const int ys[4] = {y0, y0, y1, y1};
            float alpha = 0.0f;
            float colour[3] = {0.0f, 0.0f, 0.0f};
            for (int i = 0; i < 4; ++i) {
                const float a = texel(xs[i], ys[i], 3) * weights[i];
                alpha += a;
                for (int c = 0; c < 3; ++c) {
                    colour[c] += texel(xs[i], ys[i], c) * a;
                }
            }
            const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 3; ++c) {
                const float value = alpha > 0.0f ? colour[c] / alpha : 0.0f;
                output[offset + static_cast<size_t>(c)] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
            }
            output[offset + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 255.0f)));
        }
    }
    return result;
}

}  // namespace Platform::Image
