#pragma once
// The size of the screen (window or headless target) in pixels, as the canvases see it. The shell
// sets it when the window opens or changes; headless runs keep the 1920 x 1080 default or set their own.
namespace Platform::Scene {

class Screen {
public:
    [[nodiscard]] static int Width();
    [[nodiscard]] static int Height();
    // Sizes below 1 become 1.
    static void SetSize(int width, int height);
};

}  // namespace Platform::Scene
