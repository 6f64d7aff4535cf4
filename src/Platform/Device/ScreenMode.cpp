/*
 * Reads the display mode and switches the window between windowed and full-screen through SDL.
 * Both methods look the window up by id on each call instead of keeping a pointer, so a window
 * that has since been closed is found to be missing.
 */
#include "Platform/Device/ScreenMode.h"

#include <SDL.h>

#include <string>

namespace Platform::Device {

Resolution SdlScreenMode::CurrentResolution() const
{
    SDL_Window* window = m_windowId == 0 ? nullptr : SDL_GetWindowFromID(m_windowId);
    // Without a window, or when its display is unknown (a negative index), display 0 answers.
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0)
        return {};
    return {mode.w, mode.h};
}

Status SdlScreenMode::SetResolution(Resolution resolution, WindowMode mode)
{
    SDL_Window* window = m_windowId == 0 ? nullptr : SDL_GetWindowFromID(m_windowId);
    if (!window)
        return Failure("screen mode: no window to change");
    if (mode == WindowMode::FullScreenWindow) {
        // This mode keeps the desktop's resolution, so the requested one is not used.
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return Failure(std::string("screen mode: no full-screen window: ") + SDL_GetError());
        return {};
    }
    // Full-screen is left before resizing, as the size applies to the windowed state. A zero or
    // negative size keeps the present one.
    if (SDL_SetWindowFullscreen(window, 0) != 0)
        return Failure(std::string("screen mode: the window stays full-screen: ") + SDL_GetError());
    if (resolution.width > 0 && resolution.height > 0)
        SDL_SetWindowSize(window, resolution.width, resolution.height);
    return {};
}

} // namespace Platform::Device
