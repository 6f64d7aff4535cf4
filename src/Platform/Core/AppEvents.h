#pragma once
// Application events: what the operating system or the window tells a running app. The engine owns
// one set (`Engine::GetAppEvents`); the shell subscribes, and the frame loop of the program raises
// them: pause and resume when the window is minimised or hidden and shown again (or from a script in
// headless runs), quit when the window closes, a headless run ends or a signal arrived, low memory
// from tests.
//
// Pause is raised only while not paused and resume only while paused; quit is raised once. Handlers
// run in subscription order, each guarded. SIGINT and SIGTERM only set a flag (nothing else is safe
// in a signal handler); the frame loop reads it through `QuitRequested`.
#include <cstdint>
#include <functional>
#include <vector>

namespace Platform {

enum class AppEvent : std::uint8_t { Pause, Resume, Quit, LowMemory };

class AppEvents {
public:
    using Handler = std::function<void()>;
    using Id = std::uint64_t;

    Id Subscribe(AppEvent event, Handler handler);
    void Unsubscribe(Id id);
    void Raise(AppEvent event);

    [[nodiscard]] bool IsPaused() const { return m_paused; }
    [[nodiscard]] bool HasQuit() const { return m_quit; }
    // Asks the frame loop to end the run; it raises Quit when it sees the request.
    void RequestQuit() { m_quitRequested = true; }
    // A quit was asked for (by `RequestQuit` or a signal) and not raised yet.
    [[nodiscard]] bool QuitRequested() const;

    // SIGINT and SIGTERM set the process-wide quit flag from now on.
    static void InstallSignalHandlers();
    [[nodiscard]] static bool SignalReceived();
    // Forgets a received signal (tests).
    static void ClearSignal();

private:
    struct Entry {
        Id id;
        AppEvent event;
        Handler handler;
    };
    std::vector<Entry> m_handlers;
    Id m_nextId = 1;
    bool m_paused = false;
    bool m_quit = false;
    bool m_quitRequested = false;
};

} // namespace Platform
