/*
 * Checks the bitmap class, the PNG and JPEG codec, decoding on a worker, the pixel budget and
 * bilinear scaling. Most tests encode a small picture, decode it again and compare pixels: exactly
 * for PNG, within a tolerance for JPEG. Broken input is built by hand from PNG chunks or by
 * patching the header of a real JPEG, and must come back as an error with a text. The pixel budget
 * is a shared setting, so the test that changes it puts the default back.
 */
#include "Platform/Image/ImageCodec.h"
#include "Platform/LargestAllocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <zlib.h>

namespace Platform::Image {
namespace {

// The pixel at (2, 0) is blue but fully transparent, so a codec that clears or premultiplies
// hidden colour fails the exact comparison.
BitmapPtr Sample()
{
    auto bitmap = MakeBitmap(3, 2);
    bitmap->Set(0, 0, {255, 0, 0, 255});
    bitmap->Set(1, 0, {0, 255, 0, 128});
    bitmap->Set(2, 0, {0, 0, 255, 0});
    bitmap->Set(0, 1, {10, 20, 30, 40});
    bitmap->Set(1, 1, {255, 255, 255, 255});
    bitmap->Set(2, 1, {1, 2, 3, 254});
    return bitmap;
}

TEST(BitmapTest, CopiesGetTheirOwnIdAndChangesRaiseTheVersion)
{
    auto bitmap = Sample();
    const Bitmap copy(*bitmap);
    EXPECT_NE(copy.Id(), bitmap->Id());
    EXPECT_EQ(copy.At(1, 0), bitmap->At(1, 0));
    const auto version = bitmap->Version();
    bitmap->Fill({9, 9, 9, 9});
    EXPECT_GT(bitmap->Version(), version);
    // One negative side is enough to make the bitmap empty.
    EXPECT_TRUE(Bitmap(-3, 5).Empty());
}

TEST(ImageCodecTest, PngKeepsEveryPixelAndItsAlpha)
{
    const auto original = Sample();
    const auto encoded = EncodePng(*original);
    ASSERT_TRUE(encoded) << encoded.Error();
    ASSERT_GT(encoded->size(), 8u);
    EXPECT_EQ((*encoded)[1], 'P');
    const auto decoded = Decode(*encoded);
    ASSERT_TRUE(decoded) << decoded.Error();
    ASSERT_EQ((*decoded)->Width(), 3);
    ASSERT_EQ((*decoded)->Height(), 2);
    // std::equal takes its length from the first range alone, so the size checks above must come
    // first.
    EXPECT_TRUE(std::equal(original->Pixels().begin(), original->Pixels().end(), (*decoded)->Pixels().begin()));
}

TEST(ImageCodecTest, JpegRefusesPicturesBeyondItsSideLimitWithoutCrashing)
{
    // The limit applies to each side and not to the area, so both orientations are tried at 65500
    // and then one pixel beyond it.
    for (const auto& [width, height] : {std::pair{65500, 1}, std::pair{1, 65500}})
        EXPECT_TRUE(EncodeJpeg(*MakeBitmap(width, height)).Ok()) << width << " x " << height;
    for (const auto& [width, height] : {std::pair{65501, 1}, std::pair{1, 65501}}) {
        const auto refused = EncodeJpeg(*MakeBitmap(width, height));
        ASSERT_FALSE(refused.Ok()) << width << " x " << height;
        EXPECT_NE(refused.Error().find("at most 65500 pixels"), std::string::npos) << refused.Error();
    }
}

TEST(ImageCodecTest, JpegKeepsTheColoursCloselyAndDropsAlpha)
{
    auto original = MakeBitmap(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The largest value is 31 * 8 = 248, so the ramps fit a byte without wrapping. The
            // alpha of 100 must come back as 255.
            original->Set(x, y, {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 128, 100});
        }
    }
    const auto encoded = EncodeJpeg(*original, 95);
    ASSERT_TRUE(encoded) << encoded.Error();
    // A JPEG stream starts with the marker bytes FF D8.
    EXPECT_EQ((*encoded)[0], 0xFF);
    EXPECT_EQ((*encoded)[1], 0xD8);
    const auto decoded = Decode(*encoded);
    ASSERT_TRUE(decoded) << decoded.Error();
    ASSERT_EQ((*decoded)->Width(), 32);
    int worst = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Pixel a = original->At(x, y);
            const Pixel b = (*decoded)->At(x, y);
            // The bytes are promoted to int before the subtraction, so a negative difference
            // reaches std::abs intact.
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            EXPECT_EQ(b.a, 255);
        }
    }
    EXPECT_LE(worst, 12);
}

TEST(ImageCodecTest, UnreadableDataIsAnErrorNotACrash)
{
    // Matches the PNG signature for four bytes and departs from it at the fifth.
    const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    for (const auto& bytes : {garbage, std::vector<std::uint8_t>{}}) {
        const auto decoded = Decode(bytes);
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(decoded.Error().empty());
    }
    EXPECT_FALSE(EncodePng(Bitmap(0, 0)));
}

// A decode on a worker gives what the decode on the caller's thread gives, errors included, and
// keeps the bytes' owner alive until it is done: the caller hands its only hold on them over.
TEST(ImageCodecTest, DecodeOnWorkerGivesTheSameResultAndHoldsItsBytes)
{
    Bitmap picture(5, 3);
    picture.Set(4, 2, {1, 2, 3, 4});
    auto png = std::make_shared<const std::vector<std::uint8_t>>(EncodePng(picture).Value());
    auto garbage = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1});
    // The view must be taken before the pointer is moved into the call, because png is null
    // afterwards.
    const std::span<const std::uint8_t> pngView(*png);
    auto good = DecodeOnWorker(std::move(png), pngView);
    const std::span<const std::uint8_t> garbageView(*garbage);
    auto bad = DecodeOnWorker(std::move(garbage), garbageView);
    const Result<BitmapPtr>& decoded = good.get();
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)->Width(), 5);
    EXPECT_EQ((*decoded)->At(4, 2), (Pixel{1, 2, 3, 4}));
    // get is called on the same future more than once, which a plain std::future would not allow.
    ASSERT_FALSE(bad.get());
    EXPECT_EQ(bad.get().Error(), Decode(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1}).Error());
}

// Appends the most significant byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    // The counter must be signed: it ends the loop by reaching -8, which an unsigned one never
    // would.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A PNG signature and a 1 x 1 header, then `tail`.
std::vector<std::uint8_t> PngHead(const std::vector<std::uint8_t>& tail)
{
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // After the type come width 1, height 1, a depth of 8 bits and colour type 6, which is RGBA.
    const std::vector<std::uint8_t> header = {'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
    // The length counts the 13 data bytes only, while the checksum further down covers the type as
    // well, 17 bytes in all.
    PutBigEndian(bytes, 13);
    bytes.insert(bytes.end(), header.begin(), header.end());
    PutBigEndian(bytes, static_cast<std::uint32_t>(crc32(0, header.data(), static_cast<uInt>(header.size()))));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

void PutChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    // Takes exactly four characters, so type must have at least that many; its terminating zero is
    // not copied.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    png.insert(png.end(), body.begin(), body.end());
    PutBigEndian(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

TEST(ImageCodecTest, SixteenBitPngKeepsItsColoursAsStored)
{
    // One RGBA pixel of 16-bit samples 0x8000 0x4000 0x2000 0xFFFF, no gamma chunk.
    const std::vector<std::uint8_t> row = {0, 0x80, 0x00, 0x40, 0x00, 0x20, 0x00, 0xFF, 0xFF};
    std::vector<std::uint8_t> packed(64);
    // Goes in as the room available and comes back as the length written, to which the buffer is
    // then cut.
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedSize, row.data(), row.size()), Z_OK);
    packed.resize(packedSize);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    PutChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 16, 6, 0, 0, 0});
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    const auto decoded = Decode(png);
    ASSERT_TRUE(decoded) << decoded.Error();
    // Each sample is reduced to its high byte: 0x8000 gives 128, 0x4000 gives 64 and 0x2000 gives
    // 32. A gamma correction would shift these values.
    EXPECT_EQ((*decoded)->At(0, 0), (Pixel{128, 64, 32, 255}));
}

TEST(ImageCodecTest, DataThatEndsEarlyIsAnErrorNotAWait)
{
    // A chunk whose length runs past the end of the data (libpng once re-read its header for ever).
    std::vector<std::uint8_t> chunk;
    // Announces 16 data bytes, but only the seven letters after the type follow, and no checksum.
    PutBigEndian(chunk, 16);
    for (char c : std::string("tEXtabcdefg")) {
        chunk.push_back(static_cast<std::uint8_t>(c));
    }
    const auto longChunk = PngHead(chunk);
    // Signature 8, header chunk 4 + 17 + 4 = 25, then a length of 4 and 11 characters: 48.
    ASSERT_EQ(longChunk.size(), 48u);

    const auto jpeg = EncodeJpeg(*MakeBitmap(64, 64), 90);
    ASSERT_TRUE(jpeg) << jpeg.Error();
    const auto png = EncodePng(*MakeBitmap(64, 64));
    ASSERT_TRUE(png) << png.Error();
    const std::vector<std::uint8_t> halfJpeg(jpeg->begin(), jpeg->begin() + static_cast<std::ptrdiff_t>(jpeg->size() / 2));
    const std::vector<std::uint8_t> halfPng(png->begin(), png->begin() + static_cast<std::ptrdiff_t>(png->size() / 2));
    // A format that is not supported must fail with the same opening words as a damaged picture.
    const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};

    for (const auto* bytes : {&longChunk, &halfJpeg, &halfPng, &gif}) {
        const auto decoded = Decode(*bytes);
        EXPECT_FALSE(decoded);
        EXPECT_TRUE(decoded.Error().starts_with("not a readable PNG or JPEG picture: ")) << decoded.Error();
    }
}

// A JPEG whose frame header claims `width` x `height`, with the data of a small picture behind it.
std::vector<std::uint8_t> JpegClaiming(std::uint16_t width, std::uint16_t height)
{
    auto bytes = EncodeJpeg(*MakeBitmap(8, 8), 90).Value();
    // Starts behind the two bytes of the opening marker. The bound keeps the last byte written, at
    // + 8, inside the data.
    for (std::size_t at = 2; at + 9 < bytes.size(); ++at) {
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xC0) {  // baseline frame: length, precision, height, width
            // Height comes before width, each with its high byte first: a width of 29793 is stored
            // as 116 and 97.
            bytes[at + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[at + 6] = static_cast<std::uint8_t>(height);
            bytes[at + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[at + 8] = static_cast<std::uint8_t>(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

TEST(ImageCodecTest, PicturesBeyondThePixelBudgetAreRefusedFromTheirHeader)
{
    EXPECT_EQ(PixelBudget(), DefaultPixelBudget);
    const auto claiming = JpegClaiming(29793, 25697);
    // Created after the JPEG is built, so the encoder's own buffers are not measured.
    Testing::LargestAllocation largest;
    const auto huge = Decode(claiming);
    // The claimed size is about 766 million pixels, some 3 GB at four bytes each. Staying below 1
    // MiB shows that the refusal comes before memory for the pixels is taken.
    EXPECT_LT(largest.Bytes(), 1u << 20);
    EXPECT_FALSE(huge);
    EXPECT_NE(huge.Error().find("29793 x 25697"), std::string::npos) << huge.Error();

    // The budget is a setting; pictures at the budget still decode.
    const auto png = EncodePng(*MakeBitmap(20, 10)).Value();
    const auto jpeg = EncodeJpeg(*MakeBitmap(20, 10)).Value();
    // The pictures have 20 x 10 = 200 pixels, so 200 is the smallest budget that admits them and
    // 199 the largest that does not.
    SetPixelBudget(200);
    EXPECT_TRUE(Decode(png)) << Decode(png).Error();
    EXPECT_TRUE(Decode(jpeg)) << Decode(jpeg).Error();
    SetPixelBudget(199);
    for (const auto* bytes : {&png, &jpeg}) {
        const auto refused = Decode(*bytes);
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.Error().find("20 x 10 pixels"), std::string::npos) << refused.Error();
    }
    SetPixelBudget(DefaultPixelBudget);
}

TEST(ImageCodecTest, BilinearScalingInterpolatesWithoutBleedingTransparentColour)
{
    auto ramp = MakeBitmap(2, 1);
    ramp->Set(0, 0, {0, 0, 0, 255});
    ramp->Set(1, 0, {255, 255, 255, 255});
    const auto wide = ScaleBilinear(*ramp, 4, 1);
    // Pixel centres are mapped: x = 1 lies at (1 + 0.5) * 2 / 4 - 0.5 = 0.25, which gives 63.75,
    // rounded to 64, and x = 2 gives 191.25. The outer two fall beyond the ends and are clamped to
    // 0 and 255.
    const std::uint8_t expected[4] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(wide->At(x, 0).r, expected[x]) << "x " << x;
    }

    auto edge = MakeBitmap(2, 1);
    edge->Set(0, 0, {255, 0, 0, 255});
    edge->Set(1, 0, {0, 255, 0, 0});  // invisible green must not tint the red
    const auto scaled = ScaleBilinear(*edge, 4, 1);
    // A quarter of the weight falls on the transparent pixel, so alpha becomes 0.75 * 255 = 191.
    // Colour is weighted by alpha, so red stays at 255 and green adds nothing.
    EXPECT_EQ(scaled->At(1, 0), (Pixel{255, 0, 0, 191}));

    // Target sides below 1 are raised to 1, so 0 by -2 still gives a picture.
    const auto down = ScaleBilinear(*Sample(), 0, -2);
    EXPECT_EQ(down->Width(), 1);
    EXPECT_EQ(down->Height(), 1);
}

}  // namespace
}  // namespace Platform::Image
