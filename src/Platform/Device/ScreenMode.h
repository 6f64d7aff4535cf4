#pragma once
// The window's screen mode: windowed or a full-screen window at a resolution. The story asks for a
// full-screen window at the display's own resolution (a setting of the game, or a scene's request).
//
// SdlScreenMode works on the window the renderer opened (by its SDL window id); a window id of 0
// (offscreen target) answers with an error. ScriptedScreenMode keeps the requests for tests and
// reports the display size the test gives.
#include "Platform/Core/Result.h"

#include <cstdint>
#include <vector>

namespace Platform::Device {

enum class WindowMode : std::uint8_t { Windowed, FullScreenWindow };

struct Resolution {
    int width = 0;
    int height = 0;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

class ScreenMode {
public:
    virtual ~ScreenMode() = default;
    // The display's own resolution (the screen the window is on), in pixels.
    [[nodiscard]] virtual Resolution CurrentResolution() const = 0;
    // Puts the window in the mode at the resolution (a full-screen window covers the display).
    virtual Status SetResolution(Resolution resolution, WindowMode mode) = 0;
};

class SdlScreenMode final : public ScreenMode {
public:
    explicit SdlScreenMode(std::uint32_t windowId) : m_windowId(windowId) {}
    [[nodiscard]] Resolution CurrentResolution() const override;
    Status SetResolution(Resolution resolution, WindowMode mode) override;

private:
    std::uint32_t m_windowId;
};

class ScriptedScreenMode final : public ScreenMode {
public:
    struct Change {
        Resolution resolution;
        WindowMode mode = WindowMode::Windowed;
        friend bool operator==(const Change&, const Change&) = default;
    };

    explicit ScriptedScreenMode(Resolution display = {1920, 1080}) : m_display(display) {}
    [[nodiscard]] Resolution CurrentResolution() const override { return m_display; }
    Status SetResolution(Resolution resolution, WindowMode mode) override
    {
        m_changes.push_back({resolution, mode});
        return {};
    }
    // Every request, in order.
    [[nodiscard]] const std::vector<Change>& Changes() const { return m_changes; }

private:
    Resolution m_display;
    std::vector<Change> m_changes;
};

} // namespace Platform::Device
