/*
 * Sizes a window to the display, maps points between a design-sized canvas and the target, and
 * sorts SDL's event queue into app events, redraw flags and input. FitWindowSize runs before a
 * window exists and hands back plain numbers; FitView then derives the View that both point
 * conversions take, so it has to be computed again when the target's size changes. Nothing here
 * keeps state between calls.
 */
#include "Platform/Render/Window.h"

#include "Platform/Input/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace Platform::Render {

Result<WindowSize> FitWindowSize(int designWidth, int designHeight)
{
    // SDL counts initialisations per subsystem, so each path after this success must quit video
    // exactly once; a renderer already using it is then undisturbed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Failure(std::string("cannot open the display: ") + SDL_GetError());
    // Without a display SDL falls back to its offscreen or dummy driver; that is no window unless
    // the user asked for that driver by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(chosen && driver == chosen)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Failure("no display is available (DISPLAY and WAYLAND_DISPLAY name none that opens)");
    }
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Unknown bounds are no failure: the design size is used unscaled.
    if (!known || usable.w <= 0 || usable.h <= 0)
        return WindowSize{designWidth, designHeight};
    if (usable.w >= designWidth && usable.h >= designHeight)
        return WindowSize{designWidth, designHeight};
    // The tighter axis decides, keeping the aspect ratio: a 1600x1200 design on 1200x600 usable
    // gives min(0.75, 0.5) = 0.5, so 800x600.
    const double scale =
        std::min(static_cast<double>(usable.w) / designWidth, static_cast<double>(usable.h) / designHeight);
    return WindowSize{std::max(1, static_cast<int>(designWidth * scale)),
                      std::max(1, static_cast<int>(designHeight * scale))};
}

View FitView(int designWidth, int designHeight, int targetWidth, int targetHeight)
{
    View view;
    if (designWidth <= 0 || designHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return view;
    // Fits the whole design and centres it: 800x600 in a 1000x600 target gives scale 1 and offset
    // (100, 0), leaving a 100 pixel bar on either side.
    view.scale = std::min(static_cast<float>(targetWidth) / static_cast<float>(designWidth),
                          static_cast<float>(targetHeight) / static_cast<float>(designHeight));
    view.offset.x = (static_cast<float>(targetWidth) - static_cast<float>(designWidth) * view.scale) / 2.0f;
    view.offset.y = (static_cast<float>(targetHeight) - static_cast<float>(designHeight) * view.scale) / 2.0f;
    return view;
}

// Undoes the view, then flips y to count upwards from the design's bottom edge: with scale 1,
// offset (100, 0) and height 600, target (100, 0) becomes (0, 600).
Scene::Vec2 TargetToDesign(const View& view, int designHeight, float x, float y)
{
    const float scale = view.scale > 0.0f ? view.scale : 1.0f;
    return {(x - view.offset.x) / scale, static_cast<float>(designHeight) - (y - view.offset.y) / scale};
}

// Applies the view without a flip, so y here counts downwards from the top.
Scene::Vec2 DesignToTarget(const View& view, float x, float y)
{
    return {x * view.scale + view.offset.x, y * view.scale + view.offset.y};
}

void MakeResizable(Renderer& window)
{
    // An offscreen renderer has id 0, for which SDL finds no window, so the call does nothing.
    if (SDL_Window* handle = SDL_GetWindowFromID(window.WindowId()))
        SDL_SetWindowResizable(handle, SDL_TRUE);
}

// Drains the queue without waiting; flags add up over all the events, while quit and window events
// never reach `input`.
PumpResult PumpWindowEvents(Input::SdlInputSource& input, AppEvents& events)
{
    PumpResult result;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            events.RequestQuit();
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: events.Raise(AppEvent::Pause); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                events.Raise(AppEvent::Resume);
                result.exposed = true;
                break;
            // A new size also needs a redraw, hence both flags.
            case SDL_WINDOWEVENT_SIZE_CHANGED: result.resized = result.exposed = true; break;
            case SDL_WINDOWEVENT_EXPOSED: result.exposed = true; break;
            case SDL_WINDOWEVENT_CLOSE: events.RequestQuit(); break;
            default: break;
            }
            continue;
        }
        input.Feed(event);
    }
    return result;
}

} // namespace Platform::Render
