#include "Platform/Render/Renderer.h"

#include <gtest/gtest.h>

namespace Platform::Render {
namespace {

using Image::Pixel;

Image::BitmapPtr Solid(int width, int height, Pixel pixel)
{
    auto bitmap = Image::MakeBitmap(width, height);
    bitmap->Fill(pixel);
    return bitmap;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = Renderer::CreateOffscreen(40, 30);
        ASSERT_NE(opened.renderer, nullptr) << opened.error;
        renderer = std::move(opened.renderer);
        renderer->BeginFrame(Color::Black());
    }

    Pixel At(int x, int y) { return renderer->ReadPixels()->At(x, y); }

    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, OffscreenTargetNeedsAPositiveSize)
{
    EXPECT_EQ(Renderer::CreateOffscreen(0, 10).renderer, nullptr);
    EXPECT_FALSE(Renderer::CreateOffscreen(0, 10).error.empty());
    EXPECT_FALSE(renderer->IsWindow());
    EXPECT_EQ(renderer->Width(), 40);
    EXPECT_EQ(renderer->Height(), 30);
}

TEST_F(RendererTest, DrawsSolidAndTintedTexturedQuadsWithAlphaBlending)
{
    DrawList list;
    list.AddRect(QuadOf({0, 0, 10, 10}), Color{0, 1, 0, 1});
    list.AddImage(Solid(4, 4, {255, 255, 255, 255}), QuadOf({20, 0, 10, 10}), {}, Color{1, 0, 0, 0.5f});
    list.AddImage(Solid(4, 4, {0, 0, 255, 128}), QuadOf({0, 20, 10, 10}), {}, Color::White());
    renderer->Draw(list);
    const auto pixels = renderer->ReadPixels();
    EXPECT_EQ(pixels->At(5, 5), (Pixel{0, 255, 0, 255}));
    EXPECT_NEAR(pixels->At(25, 5).r, 128, 2);
    EXPECT_EQ(pixels->At(25, 5).g, 0);
    EXPECT_NEAR(pixels->At(5, 25).b, 128, 2);
    EXPECT_EQ(pixels->At(35, 25), (Pixel{0, 0, 0, 255}));
}

TEST_F(RendererTest, ClipsFlipsAndRotates)
{
    auto redBlue = Image::MakeBitmap(2, 1);
    redBlue->Set(0, 0, {255, 0, 0, 255});
    redBlue->Set(1, 0, {0, 0, 255, 255});
    DrawList list;
    list.AddImage(redBlue, QuadOf({0, 0, 20, 10}), UvRect{}.Flipped(FlipX::Yes, FlipY::No), Color::White());
    list.AddRect(QuadOf({0, 12, 40, 6}), Color::White(), ClipRect{10, 0, 5, 30});
    // A 30 x 4 bar turned by 90 degrees about its centre stands 4 wide and 30 high at x 33..37.
    list.AddRect(RotatedQuad({20, 13, 30, 4}, 90.0f), Color{1, 1, 0, 1});
    renderer->Draw(list);
    const auto pixels = renderer->ReadPixels();
    EXPECT_EQ(pixels->At(2, 5).b, 255);   // flipped: blue on the left
    EXPECT_EQ(pixels->At(17, 5).r, 255);  // red on the right
    EXPECT_EQ(pixels->At(12, 15), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixels->At(5, 15), (Pixel{0, 0, 0, 255}));  // outside the clip
    EXPECT_EQ(pixels->At(20, 15), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixels->At(35, 2), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(pixels->At(35, 27), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(pixels->At(25, 2), (Pixel{0, 0, 0, 255}));
}

TEST_F(RendererTest, EmptyClipDrawsNothingAndTheViewScalesCanvasToTarget)
{
    DrawList list;
    list.AddRect(QuadOf({0, 0, 40, 30}), Color::White(), ClipRect{50, 50, 10, 10}.Intersect({0, 0, 40, 30}));
    list.AddRect(QuadOf({0, 0, 10, 10}), Color{1, 0, 0, 1});
    renderer->Draw(list, View{2.0f, {0, 0}});
    EXPECT_EQ(At(15, 15), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(25, 25), (Pixel{0, 0, 0, 255}));
}

TEST_F(RendererTest, ChangedBitmapsAreUploadedAgainAndReleasedOnesAreFreed)
{
    auto bitmap = Solid(2, 2, {255, 0, 0, 255});
    DrawList list;
    list.AddImage(bitmap, QuadOf({0, 0, 10, 10}), {}, Color::White());
    renderer->Draw(list);
    EXPECT_EQ(At(5, 5).r, 255);
    bitmap->Fill({0, 255, 0, 255});
    renderer->Draw(list);
    EXPECT_EQ(At(5, 5), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(renderer->CachedTextureCount(), 1u);
    list.Clear();
    bitmap.reset();
    renderer->EndFrame();
    EXPECT_EQ(renderer->CachedTextureCount(), 0u);
}

TEST_F(RendererTest, RendersALayerIntoABitmapWithStraightAlphaAndLeavesTheTargetAlone)
{
    DrawList layer;
    layer.AddRect(QuadOf({0, 0, 8, 8}), Color{1, 0.5f, 0, 0.5f});
    const auto bitmap = renderer->RenderToBitmap(layer, 8, 4);
    ASSERT_EQ(bitmap->Width(), 8);
    ASSERT_EQ(bitmap->Height(), 4);
    const Pixel pixel = bitmap->At(3, 2);
    EXPECT_NEAR(pixel.a, 128, 2);
    EXPECT_NEAR(pixel.r, 255, 3);
    EXPECT_NEAR(pixel.g, 128, 3);
    EXPECT_EQ(At(3, 2), (Pixel{0, 0, 0, 255}));
}

TEST(DrawListTest, JoinsQuadsOfTheSameTextureAndClipIntoOneBatch)
{
    auto texture = Image::MakeBitmap(1, 1);
    DrawList list;
    list.AddImage(texture, QuadOf({0, 0, 1, 1}), {}, Color::White());
    list.AddImage(texture, QuadOf({1, 0, 1, 1}), {}, Color::White());
    list.AddImage(texture, QuadOf({2, 0, 1, 1}), {}, Color::White(), ClipRect{0, 0, 1, 1});
    list.AddRect(QuadOf({3, 0, 1, 1}), Color::White(), ClipRect{0, 0, 1, 1});
    ASSERT_EQ(list.Batches().size(), 3u);
    EXPECT_EQ(list.Batches()[0].indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    DrawList copy;
    copy.Append(list);
    copy.Append(list);
    EXPECT_EQ(copy.Batches().size(), 6u);
    DrawList single;
    single.AddRect(QuadOf({0, 0, 1, 1}), Color::White());
    DrawList joined;
    joined.Append(single);
    joined.Append(single);
    ASSERT_EQ(joined.Batches().size(), 1u);
    EXPECT_EQ(joined.Batches()[0].indices.back(), 7);
}

}  // namespace
}  // namespace Platform::Render
