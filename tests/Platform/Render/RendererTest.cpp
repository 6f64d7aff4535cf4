/*
 * Checks the renderer by drawing small lists offscreen and reading the pixels back, and checks its
 * texture cache through the upload and cache counters. The fixture tests share a set-up of a 40 x
 * 30 target with a black frame already begun; pixels are read before EndFrame, which is also the
 * point where textures no longer needed are let go. The upright-quad tests open their own targets
 * and compare axis-aligned quads with SDL's triangle drawing or with edges computed by hand. The
 * last test needs no renderer and covers how a draw list joins quads into batches.
 */
#include "Platform/Render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace Platform::Render {
namespace {

using Image::Pixel;

// One colour throughout, so the expected pixel does not depend on which texel is sampled or how
// the picture is filtered.
Image::BitmapPtr Solid(int width, int height, Pixel pixel)
{
    auto bitmap = Image::MakeBitmap(width, height);
    bitmap->Fill(pixel);
    return bitmap;
}

// GoogleTest builds a new fixture for each test, so cached textures and counters do not carry over
// from one test to the next.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = Renderer::CreateOffscreen(40, 30);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // `renderer` without checking it.
        ASSERT_TRUE(opened) << opened.Error();
        renderer = std::move(opened).Value();
        // The frame is left open for tests that draw once. Tests that walk through several frames
        // begin their own.
        renderer->BeginFrame(Color::Black());
    }

    // Reads back the whole target for one pixel; tests that look at many pixels keep one
    // ReadPixels() result instead.
    Pixel At(int x, int y) { return renderer->ReadPixels()->At(x, y); }

    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, OffscreenTargetNeedsAPositiveSize)
{
    const auto refused = Renderer::CreateOffscreen(0, 10);
    EXPECT_FALSE(refused);
    // The message has to name the refused size, so that a bad width or height can be found from
    // the log.
    EXPECT_NE(refused.Error().find("0 x 10"), std::string::npos) << refused.Error();
    EXPECT_FALSE(renderer->IsWindow());
    EXPECT_EQ(renderer->Width(), 40);
    EXPECT_EQ(renderer->Height(), 30);
}

TEST_F(RendererTest, DrawsSolidAndTintedTexturedQuadsWithAlphaBlending)
{
    DrawList list;
    list.AddRect(QuadOf({0, 0, 10, 10}), Color{0, 1, 0, 1});
    // White times a half-transparent red tint over black gives 255 * 0.5, about 128 in red and
    // nothing in green.
    list.AddImage(Solid(4, 4, {255, 255, 255, 255}), QuadOf({20, 0, 10, 10}), {}, Color{1, 0, 0, 0.5f});
    // Here the alpha comes from the texels: 255 * 128 / 255 gives a blue of 128. The tolerance of
    // 2 allows for rounding in the blend.
    list.AddImage(Solid(4, 4, {0, 0, 255, 128}), QuadOf({0, 20, 10, 10}), {}, Color::White());
    renderer->Draw(list);
    const auto pixels = renderer->ReadPixels();
    EXPECT_EQ(pixels->At(5, 5), (Pixel{0, 255, 0, 255}));
    EXPECT_NEAR(pixels->At(25, 5).r, 128, 2);
    EXPECT_EQ(pixels->At(25, 5).g, 0);
    EXPECT_NEAR(pixels->At(5, 25).b, 128, 2);
    // No quad reaches this pixel, so it must still be the opaque background.
    EXPECT_EQ(pixels->At(35, 25), (Pixel{0, 0, 0, 255}));
}

TEST_F(RendererTest, ClipsFlipsAndRotates)
{
    auto redBlue = Image::MakeBitmap(2, 1);
    redBlue->Set(0, 0, {255, 0, 0, 255});
    redBlue->Set(1, 0, {0, 0, 255, 255});
    DrawList list;
    list.AddImage(redBlue, QuadOf({0, 0, 20, 10}), UvRect{}.Flipped(FlipX::Yes, FlipY::No), Color::White());
    // The bar spans the full width, but the clip leaves only columns 10 to 14 of it.
    list.AddRect(QuadOf({0, 12, 40, 6}), Color::White(), ClipRect{10, 0, 5, 30});
    // A 30 x 4 bar turned by 90 degrees about its centre stands 4 wide and 30 high at x 33..37.
    list.AddRect(RotatedQuad({20, 13, 30, 4}, 90.0f), Color{1, 1, 0, 1});
    renderer->Draw(list);
    const auto pixels = renderer->ReadPixels();
    // Columns 2 and 17 lie outside the two texel centres, at x 5 and 15 once stretched, so a
    // linear filter cannot mix red and blue there.
    EXPECT_EQ(pixels->At(2, 5).b, 255);   // flipped: blue on the left
    EXPECT_EQ(pixels->At(17, 5).r, 255);  // red on the right
    EXPECT_EQ(pixels->At(12, 15), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixels->At(5, 15), (Pixel{0, 0, 0, 255}));  // outside the clip
    // This pixel is right of the clip, and it is also where the yellow bar would lie if it had not
    // been turned.
    EXPECT_EQ(pixels->At(20, 15), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixels->At(35, 2), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(pixels->At(35, 27), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(pixels->At(25, 2), (Pixel{0, 0, 0, 255}));
}

TEST_F(RendererTest, EmptyClipDrawsNothingAndTheViewScalesCanvasToTarget)
{
    DrawList list;
    // The two rectangles do not overlap. The empty result must mean "draw nothing" and not "no
    // clip", which would paint the target white.
    list.AddRect(QuadOf({0, 0, 40, 30}), Color::White(), ClipRect{50, 50, 10, 10}.Intersect({0, 0, 40, 30}));
    list.AddRect(QuadOf({0, 0, 10, 10}), Color{1, 0, 0, 1});
    renderer->Draw(list, View{2.0f, {0, 0}});
    // At scale 2 the 10 x 10 quad covers 20 x 20 pixels; drawn unscaled it would not reach (15,
    // 15).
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
    // The bitmap is changed in place and the list still points to it, so the renderer must notice
    // new content behind the same pointer.
    bitmap->Fill({0, 255, 0, 255});
    renderer->Draw(list);
    EXPECT_EQ(At(5, 5), (Pixel{0, 255, 0, 255}));
    // The new upload replaces the old texture and does not add a second one.
    EXPECT_EQ(renderer->CachedTextureCount(), 1u);
    // Both the list and the local pointer refer to the bitmap, so both must let go before EndFrame
    // can drop its texture.
    list.Clear();
    bitmap.reset();
    renderer->EndFrame();
    EXPECT_EQ(renderer->CachedTextureCount(), 0u);
}

// A long story: one new picture per frame, each let go once the next is shown, while one picture
// (a frame, a text page) stays on screen the whole time.
TEST_F(RendererTest, TexturesOfPicturesLetGoAreFreedWhileOneStillShownIsUploadedOnce)
{
    // Drawn at its own size of 3 x 3 below, so it needs no stretched copy and accounts for a
    // single upload.
    const auto kept = Solid(3, 3, {0, 0, 255, 255});
    // Counts are compared as a difference, so uploads made before the walk do not matter.
    const std::uint64_t before = renderer->TextureUploadCount();
    Image::BitmapPtr shown;
    for (int scene = 0; scene < 60; ++scene) {
        // Widths run from 8 to 12 and then repeat, so later pictures have the size of ones already
        // let go. The red value names the scene and fits a byte: 59 * 4 is 236.
        shown = Solid(8 + scene % 5, 6, {static_cast<std::uint8_t>(scene * 4), 200, 0, 255});
        DrawList list;
        list.AddImage(shown, QuadOf({0, 0, 40, 30}), {}, Color::White());
        list.AddImage(kept, QuadOf({2, 2, 3, 3}), {}, Color::White());
        renderer->BeginFrame(Color::Black());
        renderer->Draw(list);
        // Away from the small kept picture, which covers 2 to 4 in both directions. A stale
        // texture would show the red of another scene.
        ASSERT_EQ(At(20, 20).r, scene * 4) << "scene " << scene;
        list.Clear();
        renderer->EndFrame();
        // Frames that draw nothing in between, as a window shows an unchanged scene.
        renderer->EndFrame();
        // At most the current picture and the kept one; a larger count would mean that earlier
        // scenes pile up.
        EXPECT_LE(renderer->CachedTextureCount(), 2u) << "scene " << scene;
    }
    shown.reset();
    renderer->EndFrame();
    EXPECT_EQ(renderer->CachedTextureCount(), 1u);
    // Each new picture once, and its stretched copy once; the kept one once for the whole walk.
    EXPECT_EQ(renderer->TextureUploadCount() - before, 60u * 2u + 1u);
}

// The texture of a picture let go serves the next picture of its size: it must show that one.
TEST_F(RendererTest, ANewPictureOfTheSizeOfOneLetGoShowsItsOwnPixels)
{
    // Draws one bitmap in a frame of its own and returns the pixel one step inside the box's
    // corner. The list dies with the call, so afterwards only the caller can still hold the
    // bitmap.
    const auto drawFrame = [&](const Image::BitmapPtr& bitmap, const Rect& box) {
        DrawList list;
        list.AddImage(bitmap, QuadOf(box), {}, Color::White());
        renderer->BeginFrame(Color::Black());
        renderer->Draw(list);
        const Pixel pixel = At(static_cast<int>(box.x) + 1, static_cast<int>(box.y) + 1);
        renderer->EndFrame();
        return pixel;
    };
    auto red = Solid(4, 4, {255, 0, 0, 255});
    EXPECT_EQ(drawFrame(red, {0, 0, 4, 4}), (Pixel{255, 0, 0, 255}));
    red.reset();
    renderer->EndFrame();
    // The temporary bitmap is gone once this statement ends, so the EndFrame that follows is the
    // first to see it released.
    EXPECT_EQ(drawFrame(Solid(4, 4, {0, 255, 0, 255}), {0, 0, 4, 4}), (Pixel{0, 255, 0, 255}));
    renderer->EndFrame();
    // Same bitmap size again, but stretched, so the enlarged copy must not show an earlier picture
    // either.
    EXPECT_EQ(drawFrame(Solid(4, 4, {0, 0, 255, 255}), {0, 0, 20, 20}), (Pixel{0, 0, 255, 255}));
    renderer->EndFrame();
    EXPECT_EQ(renderer->CachedTextureCount(), 0u);
}

// The software renderer's stretched copies live as long as the screen shows them: frames that draw
// nothing (and snapshot layers) keep them, a drawn frame without them frees them.
TEST_F(RendererTest, StretchedCopiesLiveWhileTheScreenShowsThem)
{
    const auto picture = Solid(4, 4, {255, 0, 0, 255});
    DrawList stretched;
    stretched.AddImage(picture, QuadOf({0, 0, 20, 20}), {}, Color::White());
    DrawList other;
    other.AddRect(QuadOf({0, 0, 5, 5}), Color::White());
    const auto drawFrame = [&](const DrawList& list) {
        renderer->BeginFrame(Color::Black());
        renderer->Draw(list);
        renderer->EndFrame();
    };
    drawFrame(stretched);
    // Taken after the first drawn frame, so the picture and its stretched copy are already
    // counted.
    const std::uint64_t once = renderer->TextureUploadCount();
    for (int idle = 0; idle < 5; ++idle)
        renderer->EndFrame();
    (void)renderer->RenderToBitmap(other, 8, 8);
    renderer->EndFrame();
    drawFrame(stretched);
    EXPECT_EQ(renderer->TextureUploadCount(), once) << "the shown copy was made again";
    // A drawn frame without the picture ends the life of the stretched copy.
    drawFrame(other);
    drawFrame(stretched);
    // `picture` is still held, so only the stretched copy is made again: one more upload, not two.
    EXPECT_EQ(renderer->TextureUploadCount(), once + 1) << "a copy no drawn frame used was kept";
}

TEST_F(RendererTest, RendersALayerIntoABitmapWithStraightAlphaAndLeavesTheTargetAlone)
{
    DrawList layer;
    layer.AddRect(QuadOf({0, 0, 8, 8}), Color{1, 0.5f, 0, 0.5f});
    // The layer is half as tall as its quad; the bitmap takes the size asked for and the rest is
    // cut off.
    const auto bitmap = renderer->RenderToBitmap(layer, 8, 4);
    ASSERT_EQ(bitmap->Width(), 8);
    ASSERT_EQ(bitmap->Height(), 4);
    const Pixel pixel = bitmap->At(3, 2);
    EXPECT_NEAR(pixel.a, 128, 2);
    // Straight alpha keeps the colour at full strength beside the alpha. Premultiplied pixels
    // would have a red of about 128 and a green of about 64.
    EXPECT_NEAR(pixel.r, 255, 3);
    EXPECT_NEAR(pixel.g, 128, 3);
    // The frame that was open before the layer was drawn must still show its own black background.
    EXPECT_EQ(At(3, 2), (Pixel{0, 0, 0, 255}));
}

TEST_F(RendererTest, TrianglesWithIndicesPastTheirVerticesAreRefusedWithoutReadingThere)
{
    const std::vector<Vertex> vertices = {{{0, 0}, Color::White(), {}}, {{10, 0}, Color::White(), {}},
                                          {{10, 10}, Color::White(), {}}};
    DrawList list;
    // Only indices 0 to 2 are valid. One triangle reaches past the end with 7, the other below the
    // start with -3.
    list.AddTriangles(nullptr, vertices, {0, 1, 7, 0, 1, -3});
    // Comes after the refused triangles to show that the rest of the list is still drawn.
    list.AddRect(QuadOf({20, 0, 10, 10}), Color{0, 0, 1, 1});
    renderer->Draw(list);
    // Lies inside the triangle that the three real vertices span, so a repaired or guessed index
    // would be likely to show here.
    EXPECT_EQ(At(8, 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(25, 5), (Pixel{0, 0, 255, 255}));
}

// The quad drawn by SDL's software renderer from its two triangles, with nothing of ours between.
Image::BitmapPtr DrawnBySdl(const Image::ConstBitmapPtr& texture, const Quad& corners, const UvRect& uv,
                            const Color& tint, const std::optional<ClipRect>& clip, const Color& clear, int width,
                            int height)
{
    auto result = Image::MakeBitmap(width, height);
    // RGBA32 means the byte order R, G, B, A on every platform, which lets texture and result be
    // copied as plain rows of width * 4 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->Width(),
                                       texture->Height());
        SDL_UpdateTexture(sdlTexture, nullptr, texture->Pixels().data(), texture->Width() * 4);
        SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);
    }
    // There is no clamping here, so the colours passed in must lie within 0 to 1.
    const auto byte = [](float channel) { return static_cast<Uint8>(std::lround(channel * 255.0f)); };
    const SDL_Color color{byte(tint.r), byte(tint.g), byte(tint.b), byte(tint.a)};
    // Corners run clockwise from the picture's top left, each paired with its texture coordinate.
    // Swapping corner positions therefore mirrors the picture.
    const SDL_Vertex vertices[4] = {{{corners[0].x, corners[0].y}, color, {uv.u0, uv.v0}},
                                    {{corners[1].x, corners[1].y}, color, {uv.u1, uv.v0}},
                                    {{corners[2].x, corners[2].y}, color, {uv.u1, uv.v1}},
                                    {{corners[3].x, corners[3].y}, color, {uv.u0, uv.v1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawColor(renderer, byte(clear.r), byte(clear.g), byte(clear.b), byte(clear.a));
    SDL_RenderClear(renderer);
    // Quads without a texture blend by the renderer's own mode, so setting it on the texture alone
    // would leave faded solid quads opaque.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (clip) {
        const SDL_Rect rect{clip->x, clip->y, clip->width, clip->height};
        SDL_RenderSetClipRect(renderer, &rect);
    }
    SDL_RenderGeometry(renderer, sdlTexture, vertices, 4, indices, 6);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, result->MutablePixels().data(), width * 4);
    // SDL destroys a renderer's textures along with it, so the texture has to go first. The
    // surface goes last because the renderer draws into it.
    if (sdlTexture != nullptr) {
        SDL_DestroyTexture(sdlTexture);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return result;
}

TEST(RendererUprightQuadTest, DrawsWhatSdlDrawsFromTheTriangles)
{
    // An 8 x 6 picture: hue across, brightness down, a transparent column and a half-transparent row.
    auto picture = Image::MakeBitmap(8, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The transparent column wins where it crosses the half-transparent row: the texel at
            // (6, 4) has alpha 0.
            const auto alpha = static_cast<std::uint8_t>(x == 6 ? 0 : y == 4 ? 128 : 255);
            picture->Set(x, y, {static_cast<std::uint8_t>(x * 32), static_cast<std::uint8_t>(200 - y * 30),
                                static_cast<std::uint8_t>(255 - x * 30), alpha});
        }
    }
    auto opaque = Image::MakeBitmap(8, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            opaque->Set(x, y, {static_cast<std::uint8_t>(x * 32), static_cast<std::uint8_t>(y * 40), 90, 255});
        }
    }
    const Rect box{5, 4, 40, 30};
    // The same area as `box`, with left and right corners exchanged, so the picture's left edge
    // lands at x 45.
    const Quad mirrored{Point{45, 4}, Point{5, 4}, Point{5, 34}, Point{45, 34}};
    // Corner 0 sits at the bottom left here, which turns the picture over without touching its
    // texture coordinates.
    const Quad upsideDown{Point{5, 34}, Point{45, 34}, Point{45, 4}, Point{5, 4}};
    struct Case {
        const char* name;
        Image::ConstBitmapPtr texture;
        Quad corners;
        UvRect uv;
        Color tint;
        std::optional<ClipRect> clip;
        // SDL draws a quad mirrored by its corners from triangles with the nearest texel, which puts
        // edges a texel off; the copy is compared with SDL's copy of the same picture, flipped instead.
        std::optional<std::pair<Quad, UvRect>> drawnBySdlAs = std::nullopt;
    };
    // The cases vary one thing at a time: opaque or blended texels, tint, fade, flips, part of a
    // picture, fractional corners, target edges, clip and no texture. The region case shows texel
    // columns 2 to 5 and rows 3 to 5, so it includes the half-transparent row.
    const Case cases[] = {
        {"opaque, stretched", opaque, QuadOf(box), {}, Color::White(), std::nullopt},
        {"opaque, one to one, tinted", opaque, QuadOf({7, 9, 8, 6}), {}, Color{0.5f, 1, 0.25f, 1}, std::nullopt},
        {"opaque, faded", opaque, QuadOf(box), {}, Color{1, 1, 1, 0.4f}, std::nullopt},
        {"transparent texels, stretched", picture, QuadOf(box), {}, Color::White(), std::nullopt},
        {"transparent texels, tinted and faded", picture, QuadOf(box), {}, Color{1, 0.5f, 0.5f, 0.7f}, std::nullopt},
        {"flipped by texture coordinates", picture, QuadOf(box), UvRect{}.Flipped(FlipX::Yes, FlipY::Yes),
         Color::White(), std::nullopt},
        {"mirrored by corners", picture, mirrored, {}, Color::White(), std::nullopt,
         std::pair{QuadOf(box), UvRect{}.Flipped(FlipX::Yes, FlipY::No)}},
        {"upside down by corners and flipped back", opaque, upsideDown, UvRect{}.Flipped(FlipX::No, FlipY::Yes),
         Color::White(), std::nullopt, std::pair{QuadOf(box), UvRect{}}},
        {"a region of the picture", picture, QuadOf(box), UvRect{0.25f, 0.5f, 0.75f, 1.0f}, Color::White(),
         std::nullopt},
        {"between pixels", opaque, QuadOf({5.5f, 4.25f, 33.5f, 20.75f}), {}, Color::White(), std::nullopt},
        {"past the target's edges", picture, QuadOf({-10, -6, 70, 50}), {}, Color::White(), std::nullopt},
        {"clipped", opaque, QuadOf({5, 4, 8, 6}), {}, Color::White(), ClipRect{7, 5, 4, 3}},
        {"solid", nullptr, QuadOf(box), {}, Color{0.2f, 0.9f, 0.4f, 1}, std::nullopt},
        {"solid, faded", nullptr, QuadOf(box), {}, Color{0.2f, 0.9f, 0.4f, 0.3f}, std::nullopt},
    };
    // Neither black nor grey, so a wrong blend or an uncovered pixel shows up in at least one
    // channel.
    const Color clear{0.1f, 0.2f, 0.6f, 1};
    auto opened = Renderer::CreateOffscreen(50, 40);
    ASSERT_TRUE(opened) << opened.Error();
    Renderer& renderer = **opened;
    for (const Case& c : cases) {
        DrawList list;
        list.AddImage(c.texture, c.corners, c.uv, c.tint, c.clip);
        renderer.BeginFrame(clear);
        renderer.Draw(list);
        const auto copied = renderer.ReadPixels();
        renderer.EndFrame();
        const auto [sdlCorners, sdlUv] = c.drawnBySdlAs.value_or(std::pair{c.corners, c.uv});
        const auto bySdl = DrawnBySdl(c.texture, sdlCorners, sdlUv, c.tint, c.clip, clear, 50, 40);
        int worst = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 50; ++x) {
                const Pixel a = copied->At(x, y);
                const Pixel b = bySdl->At(x, y);
                // Keeps the largest difference of a colour channel over the whole target, so
                // pixels around the quad count as well. Alpha is left out.
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        // Two steps of 255 leave room for different rounding; an edge shifted by a texel would
        // differ by far more.
        EXPECT_LE(worst, 2) << c.name;
    }
}

// A picture stretched to twice its size keeps its vertical edge at one x on every row, and at twice
// the texel's x: the copy of an upright quad must not shear, whatever the quad's position and size.
TEST(RendererUprightQuadTest, StretchedTwiceKeepsAVerticalEdgeStraight)
{
    constexpr Pixel kRed{230, 40, 30, 255};
    constexpr Pixel kGreen{30, 200, 60, 255};
    // Sizes, `region` and `edge` are in texels of the whole texture, while `at` is in target
    // pixels.
    struct Case {
        const char* name;
        int textureWidth, textureHeight;
        Rect region;  // in texels; left of `edge` red, from it on green
        int edge;
        bool transparentOutside;  // texels outside the region are transparent (the picture is blended)
        Point at;                 // top-left corner on the target
        Point hairOff{};          // moves the top corners left and up by this much, as transforms leave them
    };
    // Even and odd sizes meet even and odd positions. Each quad must leave at least one pixel free
    // on every side of the 48 x 48 target, since the checks read just outside it.
    const Case cases[] = {
        {"whole, even, at even", 8, 8, {0, 0, 8, 8}, 4, false, {6, 4}},
        {"whole, even, at odd", 8, 8, {0, 0, 8, 8}, 4, false, {7, 5}},
        {"whole, odd sizes", 7, 5, {0, 0, 7, 5}, 3, false, {3, 9}},
        {"whole, tall", 6, 13, {0, 0, 6, 13}, 1, false, {11, 2}},
        {"region of a blended atlas", 32, 32, {0, 0, 16, 16}, 8, true, {5, 3}},
        {"odd region inside a blended atlas", 32, 32, {5, 3, 9, 11}, 9, true, {10, 7}},
        {"region, corners a hair off", 32, 32, {0, 0, 16, 16}, 8, true, {4, 6}, {8e-6f, 0}},
        {"whole, corners a hair off", 9, 10, {0, 0, 9, 10}, 5, false, {9, 1}, {8e-6f, 0}},
        {"odd region, corners a hair off both ways", 32, 32, {5, 3, 9, 11}, 9, true, {13, 8}, {8e-6f, 1.5e-5f}},
    };
    constexpr int kSize = 48;
    auto opened = Renderer::CreateOffscreen(kSize, kSize);
    ASSERT_TRUE(opened) << opened.Error();
    Renderer& renderer = **opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = Image::MakeBitmap(c.textureWidth, c.textureHeight);
        for (int y = 0; y < c.textureHeight; ++y) {
            for (int x = 0; x < c.textureWidth; ++x) {
                const bool inside = x >= c.region.x && x < c.region.x + c.region.width && y >= c.region.y &&
                                    y < c.region.y + c.region.height;
                const Pixel texel = x < c.edge ? kRed : kGreen;
                // Texels outside the region are white with alpha 0. Sampling past the region would
                // thin out or lighten the quad's outer pixels.
                texture->Set(x, y, c.transparentOutside && !inside ? Pixel{255, 255, 255, 0} : texel);
            }
        }
        const auto width = static_cast<float>(c.textureWidth);
        const auto height = static_cast<float>(c.textureHeight);
        // Texture coordinates are fractions of the whole texture: texels 5 to 14 of 32 become
        // 0.15625 to 0.4375.
        const UvRect uv{c.region.x / width, c.region.y / height, (c.region.x + c.region.width) / width,
                        (c.region.y + c.region.height) / height};
        Quad corners = QuadOf({c.at.x, c.at.y, 2 * c.region.width, 2 * c.region.height});
        // Only the two top corners move, so the quad is no longer an exact rectangle. Code that
        // asks for exactly equal coordinates would not recognise it as upright.
        for (const std::size_t corner : {0u, 1u}) {
            corners[corner].x -= c.hairOff.x;
            corners[corner].y -= c.hairOff.y;
        }
        DrawList list;
        list.AddImage(texture, corners, uv, Color::White());
        renderer.BeginFrame(Color::Black());
        renderer.Draw(list);
        const auto drawn = renderer.ReadPixels();
        renderer.EndFrame();

        const int left = static_cast<int>(c.at.x);
        const int top = static_cast<int>(c.at.y);
        const int right = left + 2 * static_cast<int>(c.region.width);  // past the last column
        const int bottom = top + 2 * static_cast<int>(c.region.height);
        // First green column on the target. For the odd region at x 10 with the edge at texel 9 it
        // is 10 + 2 * (9 - 5) = 18, and the quad ends before 10 + 2 * 9 = 28.
        const int edge = left + 2 * (c.edge - static_cast<int>(c.region.x));
        // A threshold of 128 accepts slight filtering but still tells the two colours apart: red
        // has 230 against 40, green 200 against 30.
        const auto red = [](Pixel p) { return p.r > 128 && p.g < 128; };
        const auto green = [](Pixel p) { return p.g > 128 && p.r < 128; };
        const auto black = [](Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; };
        // Runs from one row above the quad to one row below it, so a quad that is too tall is
        // caught as well.
        for (int y = top - 1; y <= bottom; ++y) {
            const std::string row = "row " + std::to_string(y);
            if (y < top || y == bottom) {
                EXPECT_TRUE(black(drawn->At(edge, y))) << row << " is past the quad";
                continue;
            }
            // Six pixels fix the row: the background on both sides, the outermost columns, and the
            // two columns where red meets green. A shear of one pixel on any row breaks at least
            // one of them.
            EXPECT_TRUE(black(drawn->At(left - 1, y))) << row;
            EXPECT_TRUE(red(drawn->At(left, y))) << row;
            EXPECT_TRUE(red(drawn->At(edge - 1, y))) << row;
            EXPECT_TRUE(green(drawn->At(edge, y))) << row;
            EXPECT_TRUE(green(drawn->At(right - 1, y))) << row;
            EXPECT_TRUE(black(drawn->At(right, y))) << row;
        }
    }
}

// A solid quad whose corners are a rounding error off whole pixels covers exactly those pixels.
TEST(RendererUprightQuadTest, SolidQuadWithCornersAHairOffCoversItsPixels)
{
    auto opened = Renderer::CreateOffscreen(48, 48);
    ASSERT_TRUE(opened) << opened.Error();
    Renderer& renderer = **opened;
    Quad corners = QuadOf({4, 6, 32, 32});
    // Plain truncation would turn 4 - 8e-6 into 3 and add a column, and would turn 36 - 8e-6 into
    // 35 and lose one. The bottom corners stay exact.
    corners[0] = {4 - 8e-6f, 6 - 8e-6f};
    corners[1] = {36 - 8e-6f, 6 - 8e-6f};
    DrawList list;
    list.AddRect(corners, Color::White());
    renderer.BeginFrame(Color::Black());
    renderer.Draw(list);
    const auto drawn = renderer.ReadPixels();
    renderer.EndFrame();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= 4 && x < 36 && y >= 6 && y < 38;
            // Stops at the first wrong pixel; otherwise a shifted quad could report many of the
            // 2304 pixels one by one.
            ASSERT_EQ(drawn->At(x, y), inside ? (Pixel{255, 255, 255, 255}) : (Pixel{0, 0, 0, 255})) << x << ", " << y;
        }
    }
}

TEST(DrawListTest, JoinsQuadsOfTheSameTextureAndClipIntoOneBatch)
{
    auto texture = Image::MakeBitmap(1, 1);
    DrawList list;
    list.AddImage(texture, QuadOf({0, 0, 1, 1}), {}, Color::White());
    list.AddImage(texture, QuadOf({1, 0, 1, 1}), {}, Color::White());
    // The same texture with a clip has to start a new batch, and the solid quad after it another,
    // since it shares the clip but not the texture.
    list.AddImage(texture, QuadOf({2, 0, 1, 1}), {}, Color::White(), ClipRect{0, 0, 1, 1});
    list.AddRect(QuadOf({3, 0, 1, 1}), Color::White(), ClipRect{0, 0, 1, 1});
    ASSERT_EQ(list.Batches().size(), 3u);
    // Each quad adds four vertices and six indices, so the second quad's indices are the first's
    // plus 4.
    EXPECT_EQ(list.Batches()[0].indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    DrawList copy;
    copy.Append(list);
    copy.Append(list);
    // Nothing joins where the copies meet: the first ends with a clipped solid quad and the second
    // begins with an unclipped textured one.
    EXPECT_EQ(copy.Batches().size(), 6u);
    DrawList single;
    single.AddRect(QuadOf({0, 0, 1, 1}), Color::White());
    DrawList joined;
    joined.Append(single);
    joined.Append(single);
    ASSERT_EQ(joined.Batches().size(), 1u);
    // Two equal solid quads do join across Append. The last index is 3 + 4 = 7, which shows that
    // the appended indices were moved past the vertices already there.
    EXPECT_EQ(joined.Batches()[0].indices.back(), 7);
}

}  // namespace
}  // namespace Platform::Render
