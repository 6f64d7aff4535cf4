#include "Platform/Image/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Platform::Image {
namespace {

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
    EXPECT_TRUE(Bitmap(-3, 5).Empty());
}

TEST(ImageCodecTest, PngKeepsEveryPixelAndItsAlpha)
{
    const auto original = Sample();
    const EncodeResult encoded = EncodePng(*original);
    ASSERT_TRUE(encoded.error.empty()) << encoded.error;
    ASSERT_GT(encoded.bytes.size(), 8u);
    EXPECT_EQ(encoded.bytes[1], 'P');
    const DecodeResult decoded = Decode(encoded.bytes);
    ASSERT_NE(decoded.bitmap, nullptr) << decoded.error;
    ASSERT_EQ(decoded.bitmap->Width(), 3);
    ASSERT_EQ(decoded.bitmap->Height(), 2);
    EXPECT_TRUE(std::equal(original->Pixels().begin(), original->Pixels().end(), decoded.bitmap->Pixels().begin()));
}

TEST(ImageCodecTest, JpegKeepsTheColoursCloselyAndDropsAlpha)
{
    auto original = MakeBitmap(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            original->Set(x, y, {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 128, 100});
        }
    }
    const EncodeResult encoded = EncodeJpeg(*original, 95);
    ASSERT_TRUE(encoded.error.empty()) << encoded.error;
    EXPECT_EQ(encoded.bytes[0], 0xFF);
    EXPECT_EQ(encoded.bytes[1], 0xD8);
    const DecodeResult decoded = Decode(encoded.bytes);
    ASSERT_NE(decoded.bitmap, nullptr) << decoded.error;
    ASSERT_EQ(decoded.bitmap->Width(), 32);
    int worst = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Pixel a = original->At(x, y);
            const Pixel b = decoded.bitmap->At(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            EXPECT_EQ(b.a, 255);
        }
    }
    EXPECT_LE(worst, 12);
}

TEST(ImageCodecTest, UnreadableDataIsAnErrorNotACrash)
{
    const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    for (const auto& bytes : {garbage, std::vector<std::uint8_t>{}}) {
        const DecodeResult decoded = Decode(bytes);
        EXPECT_EQ(decoded.bitmap, nullptr);
        EXPECT_FALSE(decoded.error.empty());
    }
    EXPECT_FALSE(EncodePng(Bitmap(0, 0)).error.empty());
}

TEST(ImageCodecTest, BilinearScalingInterpolatesWithoutBleedingTransparentColour)
{
    auto ramp = MakeBitmap(2, 1);
    ramp->Set(0, 0, {0, 0, 0, 255});
    ramp->Set(1, 0, {255, 255, 255, 255});
    const auto wide = ScaleBilinear(*ramp, 4, 1);
    const std::uint8_t expected[4] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(wide->At(x, 0).r, expected[x]) << "x " << x;
    }

    auto edge = MakeBitmap(2, 1);
    edge->Set(0, 0, {255, 0, 0, 255});
    edge->Set(1, 0, {0, 255, 0, 0});  // invisible green must not tint the red
    const auto scaled = ScaleBilinear(*edge, 4, 1);
    EXPECT_EQ(scaled->At(1, 0), (Pixel{255, 0, 0, 191}));

    const auto down = ScaleBilinear(*Sample(), 0, -2);
    EXPECT_EQ(down->Width(), 1);
    EXPECT_EQ(down->Height(), 1);
}

}  // namespace
}  // namespace Platform::Image
