/*
 * Checks that a window can be made full screen and turned back, and that an id of 0, which has no
 * window, gives an error. The result is read from SDL's own window flags and not from the object
 * under test. The window test needs a display and skips itself where it has none.
 */
#include "Platform/Device/ScreenMode.h"
#include "Platform/Render/Renderer.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Platform::Device::Resolution;
using Platform::Device::SdlScreenMode;
using Platform::Device::WindowMode;

TEST(ScreenMode, AnOffscreenTargetHasNoWindowToChange)
{
    SdlScreenMode mode(0);
    const Platform::Status changed = mode.SetResolution({1920, 1080}, WindowMode::FullScreenWindow);
    EXPECT_FALSE(changed.Ok());
    EXPECT_NE(changed.Error().find("no window"), std::string::npos);
}

TEST(ScreenMode, TheWindowBecomesAFullScreenWindowAndBack)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display; scripts/test runs the tests under xvfb-run";
    // Kept open to the end of the process, as the renderer's window tests do.
    static const bool displayHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)displayHeld;
    auto opened = Platform::Render::Renderer::OpenWindow("screen mode", 320, 200);
    if (!opened)
        GTEST_SKIP() << "no window could be opened: " << opened.Error();
    // The mode is given only the window's id, so opened must stay alive as long as mode is used.
    const std::uint32_t id = (*opened)->WindowId();
    SdlScreenMode mode(id);
    const Resolution display = mode.CurrentResolution();
    EXPECT_GT(display.width, 0);
    EXPECT_GT(display.height, 0);
    ASSERT_TRUE(mode.SetResolution(display, WindowMode::FullScreenWindow).Ok());
    // This mask contains the plain full-screen bit as well, so the zero expected further down
    // rules out both kinds of full screen.
    EXPECT_NE(SDL_GetWindowFlags(SDL_GetWindowFromID(id)) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    ASSERT_TRUE(mode.SetResolution({400, 300}, WindowMode::Windowed).Ok());
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GetWindowFromID(id)) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

} // namespace
