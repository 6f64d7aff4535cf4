// Picture codecs. Decoding: PNG through libpng's memory reader and JPEG through libjpeg-turbo, both
// of which stop with an error at the end of the data (SDL2_image's stream reader ignores short reads,
// so libpng would read stale bytes for ever). Encoding: PNG and JPEG through SDL2_image. Does not keep
// colour profiles or metadata.
#include "Platform/Image/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <string>
#include <mutex>
#include <thread>

namespace Platform::Image {

namespace {

// Encoders may run on several threads; call_once makes later callers wait until the first IMG_Init
// has finished.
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
    // Borrowed from Encode, which keeps both the vector and the sink on its stack for as long as
    // the stream is in use.
    std::vector<std::uint8_t>* bytes;
    // May lie beyond the end of the vector after a seek; the next write then fills the gap with
    // zeros.
    Sint64 position = 0;
};

Sint64 SinkSize(SDL_RWops* context)
{
    return static_cast<Sint64>(static_cast<VectorSink*>(context->hidden.unknown.data1)->bytes->size());
}

// Any whence other than RW_SEEK_CUR and RW_SEEK_END counts from the start. With 100 bytes written,
// an offset of -10 from the end moves to 90. A target below 0 fails and leaves the position where
// it was.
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

// The sink is write-only, so a read reports that nothing was transferred.
size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SinkWrite(SDL_RWops* context, const void* data, size_t size, size_t count)
{
    auto* sink = static_cast<VectorSink*>(context->hidden.unknown.data1);
    const size_t length = size * count;
    // A write may overwrite, append or do both: with 100 bytes stored and the position at 90, 20
    // bytes end at 110, so 10 are replaced and 10 added. The vector grows only when the end lies
    // past its size, so rewriting an earlier part never shortens it.
    const auto end = static_cast<size_t>(sink->position) + length;
    if (sink->bytes->size() < end) {
        sink->bytes->resize(end);
    }
    std::memcpy(sink->bytes->data() + sink->position, data, length);
    sink->position = static_cast<Sint64>(end);
    // SDL expects the number of objects written, not the number of bytes.
    return count;
}

// Frees only the stream object. The vector stays with Encode, which returns it after the stream
// has been closed.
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
    // SDL does not take ownership of pixels passed in this way, so SurfacePtr frees the surface
    // and leaves the bitmap's memory alone. RGBA32 names the byte order in memory, which matches
    // the bitmap on both little-endian and big-endian machines.
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels, bitmap.Width(), bitmap.Height(), 32,
                                                         bitmap.Width() * 4, SDL_PIXELFORMAT_RGBA32));
}

// Shared frame for both encoders: it wraps the bitmap in a surface, collects the output in a
// vector and turns SDL errors into a Failure. The save callable must return 0 on success and must
// close the stream it is given, because nothing here closes it afterwards.
template <typename Save>
Result<std::vector<std::uint8_t>> Encode(const Bitmap& bitmap, Save save)
{
    InitialiseCodecs();
    if (bitmap.Empty()) {
        return Failure("cannot encode an empty picture");
    }
    SurfacePtr surface = ViewOf(bitmap);
    if (!surface) {
        return Failure(SDL_GetError());
    }
    std::vector<std::uint8_t> bytes;
    VectorSink sink{&bytes};
    SDL_RWops* context = MakeSink(sink);
    if (context == nullptr) {
        return Failure(SDL_GetError());
    }
    if (save(surface.get(), context) != 0) {
        return Failure(IMG_GetError());
    }
    return bytes;
}

// Atomic because decodes on worker threads read it while another thread may set it. A new value
// affects only the size checks made after it.
std::atomic<std::uint64_t> g_pixelBudget{DefaultPixelBudget};

Failure Unreadable(const std::string& why)
{
    return Failure("not a readable PNG or JPEG picture: " + why);
}

// Empty when a picture of this size may be decoded, else why not.
std::string CheckSize(std::uint64_t width, std::uint64_t height)
{
    // Read once, so that the comparison and the message use the same number even if the budget
    // changes meanwhile. With the default of 268435456 pixels, 16384 x 16384 just passes and 20000
    // x 20000 (400000000) is refused.
    const std::uint64_t budget = PixelBudget();
    if (width == 0 || height == 0) {
        return "it has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    }
    // Each side fits an int; then the product cannot overflow.
    if (width > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) || width * height > budget) {
        return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, more than the budget of " + std::to_string(budget) + " pixels";
    }
    return {};
}

Result<BitmapPtr> DecodePng(std::span<const std::uint8_t> bytes)
{
    // libpng's simplified interface requires a zeroed structure with the version set before the
    // first call. Reading then goes in two stages: the header gives the size for CheckSize, and
    // only afterwards are the pixels allocated and decoded.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        std::string why = image.message;
        png_image_free(&image);
        return Unreadable(why);
    }
    if (std::string tooLarge = CheckSize(image.width, image.height); !tooLarge.empty()) {
        png_image_free(&image);
        return Failure(tooLarge);
    }
    // Set after the header has been read, since that call stores the file's own format here. It
    // asks libpng to convert palette, grey and 16-bit pictures to four 8-bit channels, which is
    // what the buffer size below assumes.
    image.format = PNG_FORMAT_RGBA;
    // Colours as stored, as for 8-bit files: 16-bit files without gamma information would
    // otherwise be taken as linear and brightened.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width) * image.height * 4);
    // A row stride of 0 means tightly packed rows, as Bitmap needs. No background is given because
    // alpha is kept, and no colour map because the output is not indexed. On success libpng
    // releases its own state, so only the failure path frees it.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        std::string why = image.message;
        png_image_free(&image);
        return Unreadable(why);
    }
    return std::make_shared<Bitmap>(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// ReadJpeg with the message kept.
struct JpegReader {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};

    // The error handlers are connected before jpeg_create_decompress, because libjpeg reports
    // through them from its first call on. client_data leads the static callbacks back to this
    // object.
    JpegReader()
    {
        std::memset(&info, 0, sizeof info);
        info.err = jpeg_std_error(&errors);
        errors.error_exit = OnError;
        errors.emit_message = OnMessage;
        jpeg_create_decompress(&info);
        info.client_data = this;
    }
    // Runs when DecodeJpeg's frame ends, so libjpeg's memory is released after a success, a
    // refused size and a jump alike.
    ~JpegReader() { jpeg_destroy_decompress(&info); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    static JpegReader& Of(j_common_ptr info)
    {
        return *static_cast<JpegReader*>(info->client_data);
    }
    [[noreturn]] static void OnError(j_common_ptr info)
    {
        JpegReader& reader = Of(info);
        (*info->err->format_message)(info, reader.message);
        std::longjmp(reader.jump, 1);
    }
    // Warnings are not printed; data that ends before the picture does is an error, not a picture
    // made up of grey blocks.
    static void OnMessage(j_common_ptr info, int level)
    {
        // Negative levels are warnings and the others are trace messages. Any other warning is
        // dropped and decoding goes on, so a slightly damaged picture can still give a result.
        if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
            JpegReader& reader = Of(info);
            std::snprintf(reader.message, sizeof reader.message, "the data ends before the picture does");
            std::longjmp(reader.jump, 1);
        }
    }
};

// Fills `pixels` (RGBA rows) and the size, or gives the reason in `why`. Only C objects live in
// this frame, so leaving it by longjmp skips no destructor.
bool ReadJpeg(JpegReader& reader, std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& pixels, int& width,
              int& height, std::string& why)
{
    // Must come before the first libjpeg call in this function, as an error there jumps to this
    // point. setjmp returns 0 when first reached and 1 after a jump. The reader, pixels and
    // strings belong to DecodeJpeg, which is still active then and destroys them normally.
    if (setjmp(reader.jump) != 0) {
        why = reader.message;
        return false;
    }
    jpeg_mem_src(&reader.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&reader.info, TRUE);
    // The header is enough to know the size, so an oversized picture is refused before
    // jpeg_start_decompress and the resize allocate for it.
    why = CheckSize(reader.info.image_width, reader.info.image_height);
    if (!why.empty()) {
        return false;
    }
    // Has to be set between reading the header and starting the decompression. This libjpeg-turbo
    // extension writes four bytes per pixel with alpha 255, so the rows go straight into the
    // bitmap layout.
    reader.info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&reader.info);
    width = static_cast<int>(reader.info.output_width);
    height = static_cast<int>(reader.info.output_height);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    while (reader.info.output_scanline < reader.info.output_height) {
        // jpeg_read_scanlines advances output_scanline itself, which moves the target row and ends
        // the loop. At width 100, scanline 3 is written from byte 3 * 100 * 4 = 1200.
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(reader.info.output_scanline) * static_cast<std::size_t>(width) * 4;
        jpeg_read_scanlines(&reader.info, &row, 1);
    }
    jpeg_finish_decompress(&reader.info);
    return true;
}

Result<BitmapPtr> DecodeJpeg(std::span<const std::uint8_t> bytes)
{
    JpegReader reader;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::string why;
    if (!ReadJpeg(reader, bytes, pixels, width, height, why)) {
        // Depends on the opening words of CheckSize's message: an exceeded budget is reported as
        // it stands, and other reasons get the unreadable prefix. Change both places together.
        return why.starts_with("picture too large") ? Failure(why) : Unreadable(why);
    }
    return std::make_shared<Bitmap>(width, height, std::move(pixels));
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length is tested first, so memcmp never reads past a short input.
    return bytes.size() >= sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

// Looks at three bytes only, so a true answer selects the decoder but does not promise that the
// picture decodes.
bool IsJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::shared_future<Result<BitmapPtr>> DecodeOnWorker(std::shared_ptr<const void> owner,
                                                     std::span<const std::uint8_t> bytes)
{
    std::promise<Result<BitmapPtr>> promise;
    // The future is taken before the promise moves into the thread. Unlike a future from
    // std::async, it does not block when destroyed, so the caller can drop it at any time.
    std::shared_future<Result<BitmapPtr>> decoded = promise.get_future().share();
    std::thread([promise = std::move(promise), owner = std::move(owner), bytes]() mutable {
        // An exception leaving a thread function ends the process. Failures such as running out of
        // memory for the pixels therefore become an ordinary Failure in the future.
        try {
            promise.set_value(Decode(bytes));
        } catch (const std::exception& error) {
            promise.set_value(Failure(std::string("the picture could not be decoded: ") + error.what()));
        }
        // Released only after Decode has finished reading the bytes. A waiting thread may wake
        // before this line runs, so the owner can briefly outlive the arrival of the result.
        owner.reset();
    }).detach();
    return decoded;
}

void SetPixelBudget(std::uint64_t pixels)
{
    g_pixelBudget = pixels;
}

std::uint64_t PixelBudget()
{
    return g_pixelBudget;
}

// The content alone picks the decoder; no file name or extension is involved. The size limit is
// applied inside each decoder once it knows the dimensions.
Result<BitmapPtr> Decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return Unreadable("no picture data (0 bytes)");
    }
    if (IsPng(bytes)) {
        return DecodePng(bytes);
    }
    if (IsJpeg(bytes)) {
        return DecodeJpeg(bytes);
    }
    return Unreadable("neither PNG nor JPEG data");
}

Result<std::vector<std::uint8_t>> EncodePng(const Bitmap& bitmap)
{
    // The final 1 tells SDL2_image to close the stream, as Encode requires; EncodeJpeg passes the
    // same.
    return Encode(bitmap, [](SDL_Surface* surface, SDL_RWops* context) { return IMG_SavePNG_RW(surface, context, 1); });
}

Result<std::vector<std::uint8_t>> EncodeJpeg(const Bitmap& bitmap, int quality)
{
    // Refused here: the encoder's own refusal of a larger picture ends in a long jump that brings
    // the process down.
    constexpr int MaxJpegSide = 65500;
    if (bitmap.Width() > MaxJpegSide || bitmap.Height() > MaxJpegSide) {
        return Failure("a JPEG picture is at most " + std::to_string(MaxJpegSide) + " pixels wide and high, got " +
                       std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()));
    }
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
    // An empty source has no texel to sample, and the clamps below would get an upper bound of -1.
    // The result stays transparent at the requested size.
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
    // Written without MarkChanged, as nobody else holds the new bitmap before it is returned.
    auto output = result->MutablePixels();
    for (int y = 0; y < height; ++y) {
        // Maps the centre of an output row to a source row. Shrinking 4 rows to 2 gives scale 2,
        // so row 0 lands at 0.5 * 2 - 0.5 = 0.5, halfway between source rows 0 and 1. Enlarging 2
        // rows to 4 gives -0.25 for row 0 and 1.25 for row 3, which the clamp moves to 0 and 1.
        const float sy = std::clamp((static_cast<float>(y) + 0.5f) * scaleY - 0.5f, 0.0f, static_cast<float>(sourceHeight - 1));
        const int y0 = static_cast<int>(sy);
        // On the last source row both indexes are equal and fy is 0, so nothing outside the
        // picture is read.
        const int y1 = std::min(y0 + 1, sourceHeight - 1);
        const float fy = sy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            const float sx = std::clamp((static_cast<float>(x) + 0.5f) * scaleX - 0.5f, 0.0f, static_cast<float>(sourceWidth - 1));
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, sourceWidth - 1);
            const float fx = sx - static_cast<float>(x0);
            // The four weights add up to 1 and follow the same corner order as xs and ys.
            const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const int xs[4] = {x0, x1, x0, x1};
            const int ys[4] = {y0, y0, y1, y1};
            float alpha = 0.0f;
            float colour[3] = {0.0f, 0.0f, 0.0f};
            for (int i = 0; i < 4; ++i) {
                // Colour is summed multiplied by alpha and divided by the total later. An opaque
                // red texel and a transparent green one at weight 0.5 each give alpha 127.5 and
                // red 255 * 127.5 / 127.5 = 255, with no green; the stored alpha rounds to 128.
                const float a = texel(xs[i], ys[i], 3) * weights[i];
                alpha += a;
                for (int c = 0; c < 3; ++c) {
                    colour[c] += texel(xs[i], ys[i], c) * a;
                }
            }
            const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 3; ++c) {
                // If all four texels are transparent there is no colour to recover, and the test
                // avoids dividing by zero.
                const float value = alpha > 0.0f ? colour[c] / alpha : 0.0f;
                output[offset + static_cast<size_t>(c)] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
            }
            output[offset + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 255.0f)));
        }
    }
    return result;
}

}  // namespace Platform::Image
