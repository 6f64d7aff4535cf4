#pragma once

#include "Platform/Core/Result.h"
#include "Platform/Image/Bitmap.h"
#include "Platform/Render/DrawList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Executes draw lists with SDL2, into a window or into an offscreen software target. Both go through
// the same drawing code, so a headless picture is what a window shows: SDL_RenderGeometry for every
// batch, except that a software renderer copies upright single-colour quads as rectangles (the same
// pixels, drawn faster). The renderer keeps one texture per bitmap id and uploads again when the
// bitmap's version changed; textures of bitmaps nobody holds any more are freed at the next
// EndFrame(), so a texture lives no longer than its bitmap; up to two of them are kept for about
// two seconds of frames as spares, to take the pixels of a new bitmap of the same size (one
// background after another) instead of a fresh texture. A software renderer also keeps stretched
// copies of a bitmap at the sizes it is drawn at; a copy that a drawn frame (a Draw() before the
// EndFrame()) did not use is freed, while frames that draw nothing keep what the screen still shows.

namespace Platform::Render {

enum class Acceleration : std::uint8_t { Preferred, Software };

// Canvas pixels to target pixels: target = canvas * scale + offset.
struct View {
    float scale = 1.0f;
    Point offset;
};

class Renderer {
public:
    // A headless target of width x height pixels; needs no display.
    [[nodiscard]] static Result<std::unique_ptr<Renderer>> CreateOffscreen(int width, int height);
    // A window of width x height pixels, accelerated when Preferred and available, else SDL's
    // software renderer on the window. Fails (with SDL's reason) when no display can be opened;
    // the caller reports it, there is no silent headless fallback.
    [[nodiscard]] static Result<std::unique_ptr<Renderer>>
    OpenWindow(std::string_view title, int width, int height, Acceleration acceleration = Acceleration::Preferred);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    [[nodiscard]] int Width() const;  // target pixels
    [[nodiscard]] int Height() const;
    [[nodiscard]] bool IsWindow() const;
    [[nodiscard]] bool IsAccelerated() const;
    [[nodiscard]] std::string BackendName() const;  // SDL's renderer name ("software", "opengl", ...)
    [[nodiscard]] std::uint32_t WindowId() const;   // SDL window id, 0 when offscreen

    // Clears the target.
    void BeginFrame(const Color& clear = Color::Black());
    void Draw(const DrawList& drawList, const View& view = {});
    // The target's pixels now (for a window: the frame being drawn, read before EndFrame).
    [[nodiscard]] Image::BitmapPtr ReadPixels();
    // Shows the frame on a window when something was drawn since the last one (a window's back
    // buffer holds nothing defined after it was shown, so a frame with nothing drawn leaves the
    // last picture on the screen); frees textures of released bitmaps.
    void EndFrame();

    // Draws `drawList` into a width x height texture cleared to `clear` and reads it back (straight
    // alpha): one layer rendered on its own, for snapshots. The target being drawn is left as it was.
    [[nodiscard]] Image::BitmapPtr RenderToBitmap(const DrawList& drawList, int width, int height,
                                                  const Color& clear = Color::Transparent(),
                                                  const View& view = {});

    // The newest renderer that still lives (the one that draws the screen), or null.
    [[nodiscard]] static Renderer* Current();

    // Bitmaps that have textures here (stretched copies count with their bitmap).
    [[nodiscard]] std::size_t CachedTextureCount() const;
    // Pixel uploads into textures so far (a new or changed bitmap, a new stretched copy).
    [[nodiscard]] std::uint64_t TextureUploadCount() const;
    // Frames shown on the window so far.
    [[nodiscard]] std::uint64_t PresentCount() const;

private:
    struct State;
    explicit Renderer(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace Platform::Render
