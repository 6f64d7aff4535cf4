#include "Platform/Render/Window.h"

#include <gtest/gtest.h>

namespace {

using Platform::Render::DesignToTarget;
using Platform::Render::FitView;
using Platform::Render::TargetToDesign;

TEST(WindowFit, DesignCanvasIsScaledWholeWithBarsAndPointsMapBack)
{
    struct Case {
        int width, height;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {1920, 1080, 1.0f, 0.0f, 0.0f},   // the design size
        {960, 540, 0.5f, 0.0f, 0.0f},     // same shape, smaller
        {1920, 1440, 1.0f, 0.0f, 180.0f}, // taller: bars above and below
        {2560, 1080, 1.0f, 320.0f, 0.0f}, // wider: bars at the sides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const auto view = FitView(1920, 1080, c.width, c.height);
        EXPECT_FLOAT_EQ(view.scale, c.scale);
        EXPECT_FLOAT_EQ(view.offset.x, c.offsetX);
        EXPECT_FLOAT_EQ(view.offset.y, c.offsetY);
        // The design's top left corner and centre go through the window and back (y up).
        const auto corner = DesignToTarget(view, 0, 0);
        EXPECT_FLOAT_EQ(corner.x, c.offsetX);
        EXPECT_FLOAT_EQ(corner.y, c.offsetY);
        const auto centre = DesignToTarget(view, 960, 270);
        const auto back = TargetToDesign(view, 1080, centre.x, centre.y);
        EXPECT_FLOAT_EQ(back.x, 960.0f);
        EXPECT_FLOAT_EQ(back.y, 810.0f);
    }
    const auto degenerate = FitView(1920, 1080, 0, 0);
    EXPECT_FLOAT_EQ(degenerate.scale, 1.0f);
}

} // namespace
