#pragma once
// Draws a draw list, or what the widgets show now, into an offscreen picture: what a headless
// player would put on the screen. A renderer that cannot be made fails the test and gives null.
#include "Platform/Image/Bitmap.h"
#include "Platform/Render/Color.h"
#include "Platform/Render/DrawList.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Widgets/CanvasTree.h"

#include <gtest/gtest.h>

namespace Platform::Render::Testing {

[[nodiscard]] inline Platform::Image::BitmapPtr DrawOffscreen(const DrawList& list, int width,
                                                              int height,
                                                              const Platform::Color& background = Platform::Color::Black())
{
    auto opened = Platform::Render::Renderer::CreateOffscreen(width, height);
    EXPECT_TRUE(opened.Ok()) << opened.Error();
    if (!opened)
        return nullptr;
    Platform::Render::Renderer& renderer = **opened;
    renderer.BeginFrame(background);
    renderer.Draw(list);
    auto picture = renderer.ReadPixels();
    renderer.EndFrame();
    return picture;
}

[[nodiscard]] inline Platform::Image::BitmapPtr DrawWidgetsOffscreen(int width, int height,
                                                                     const Platform::Color& background = Platform::Color::Black())
{
    Platform::Render::DrawList list;
    Platform::Widgets::BuildDrawList(list);
    return DrawOffscreen(list, width, height, background);
}

}  // namespace Platform::Render::Testing
