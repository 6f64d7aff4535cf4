#include "ReferencePicture.h"
#include "ReferenceScene.h"

#include "Platform/Image/ImageCodec.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Text/FontLibrary.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace Platform::Render {
namespace {

using namespace Testing;

Image::BitmapPtr DrawScene(Renderer& renderer)
{
    Text::TextLayout layout(std::make_shared<Text::FontLibrary>());
    const DrawList scene = BuildReferenceScene(layout);
    renderer.BeginFrame(Color::Black());
    renderer.Draw(scene);
    auto pixels = renderer.ReadPixels();
    renderer.EndFrame();
    return pixels;
}

void ExpectMatchesReference(const Image::Bitmap& picture, const std::string& what)
{
    const auto reference = ReadReferencePicture(ReferencePath());
    ASSERT_TRUE(reference) << what << ": " << reference.Error();
    const Difference difference = Compare(picture, **reference);
    std::printf("%s: %.3f%% of the pixels differ by more than %d (worst channel difference %d)\n", what.c_str(),
                difference.differingFraction * 100, kChannelTolerance, difference.worstChannel);
    ExpectWithinTolerance(difference, what);
}

TEST(ReferenceImageTest, HeadlessPictureMatchesTheReference)
{
    auto opened = Renderer::CreateOffscreen(kSceneWidth, kSceneHeight);
    ASSERT_TRUE(opened) << opened.Error();
    const auto picture = DrawScene(**opened);

    // The picture also survives the PNG encoder, as a screenshot would.
    const auto png = Image::EncodePng(*picture);
    ASSERT_TRUE(png) << png.Error();
    const auto decoded = Image::Decode(*png).ValueOr(nullptr);
    ASSERT_NE(decoded, nullptr);
    // The window pictures are compared with the reference that this test writes when asked to.
    Testing::ExpectMatchesReference(*decoded, ReferencePath(), "headless picture");
}

TEST(ReferenceImageTest, WindowPictureMatchesTheReference)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display (DISPLAY is not set); scripts/test runs the tests under xvfb-run";
    }
    // The GL driver leaks its one-time state when the display is closed and the driver unloaded;
    // holding the display open until the process ends keeps that state reachable.
    static const bool displayHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)displayHeld;
    auto opened = Renderer::OpenWindow("reference", kSceneWidth, kSceneHeight);
    if (!opened) {
        GTEST_SKIP() << "no window could be opened: " << opened.Error();
    }
    Renderer& renderer = **opened;
    ASSERT_TRUE(renderer.IsWindow());
    ASSERT_EQ(renderer.Width(), kSceneWidth) << "window backend " << renderer.BackendName();
    const auto picture = DrawScene(renderer);
    ExpectMatchesReference(*picture, "window picture (" + renderer.BackendName() + ")");

    // The same scene as a layer rendered into a texture of the window's renderer.
    Text::TextLayout layout(std::make_shared<Text::FontLibrary>());
    const auto layer = renderer.RenderToBitmap(BuildReferenceScene(layout), kSceneWidth, kSceneHeight);
    ExpectMatchesReference(*layer, "layer of the window renderer");

    // A frame is shown only when something was drawn into it: the back buffer holds nothing
    // defined after a frame was shown, so an idle frame must not show it.
    renderer.EndFrame();
    const std::uint64_t shown = renderer.PresentCount();
    renderer.EndFrame();
    renderer.BeginFrame();
    renderer.EndFrame();
    EXPECT_EQ(renderer.PresentCount(), shown) << "frames with nothing drawn were shown";
    renderer.BeginFrame();
    renderer.Draw(BuildReferenceScene(layout));
    renderer.EndFrame();
    EXPECT_EQ(renderer.PresentCount(), shown + 1);
}

}  // namespace
}  // namespace Platform::Render
