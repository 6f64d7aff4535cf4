#pragma once
// The window side of a run: its size on the screen, how the design canvas is fitted into it, and the
// window's events (input, minimise and restore, resize, close) handed on to the input source and the
// application events. Headless runs use none of this.
//
// Supports one window. Not supported: several displays chosen by the user, full screen.
#include "Platform/Core/AppEvents.h"
#include "Platform/Core/Result.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/Geometry.h"

namespace Platform::Input {
class SdlInputSource;
}

namespace Platform::Render {

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The design size when the usable area of the first display holds it, else the largest size of the
// design's shape that fits. Fails when no display can be opened, also when SDL would fall back to
// its offscreen or dummy driver without being asked for it.
[[nodiscard]] Result<WindowSize> FitWindowSize(int designWidth, int designHeight);

// How a design canvas of designWidth x designHeight is fitted into a target: scaled to fit whole,
// centred, with bars on the sides that are left over.
[[nodiscard]] View FitView(int designWidth, int designHeight, int targetWidth, int targetHeight);
// A target pixel (y down) back to design pixels (y up from the bottom), through `view`.
[[nodiscard]] Scene::Vec2 TargetToDesign(const View& view, int designHeight, float x, float y);
// Design pixels (origin top left, y down) to target pixels (y down), through `view`.
[[nodiscard]] Scene::Vec2 DesignToTarget(const View& view, float x, float y);

void MakeResizable(Renderer& window);

struct PumpResult {
    bool resized = false; // the window's size changed: fit the view again
    bool exposed = false; // the window must be drawn again
};

// Takes every pending window event: input goes to `input`; minimised or hidden raises Pause, restored
// or shown raises Resume, a close asks for a quit (`AppEvents::RequestQuit`).
PumpResult PumpWindowEvents(Input::SdlInputSource& input, AppEvents& events);

} // namespace Platform::Render
