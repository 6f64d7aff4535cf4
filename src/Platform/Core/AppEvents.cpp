/*
 * Keeps the pause and quit state of the app and calls the handlers subscribed to an event when it
 * is raised. Raise first drops events that do not change the state, then updates it, then runs the
 * handlers. Signals take another path: they set a process-wide flag that every AppEvents object
 * sees through QuitRequested.
 */
#include "Platform/Core/AppEvents.h"

#include "Platform/Core/Guard.h"

#include <algorithm>
#include <csignal>

namespace Platform {

namespace {

// A volatile sig_atomic_t is a type that a signal handler may portably write.
volatile std::sig_atomic_t g_signalled = 0;

extern "C" void OnQuitSignal(int) { g_signalled = 1; }

const char* EventName(AppEvent event)
{
    switch (event) {
    case AppEvent::Pause: return "pause handler";
    case AppEvent::Resume: return "resume handler";
    case AppEvent::Quit: return "quit handler";
    case AppEvent::LowMemory: return "low-memory handler";
    }
    return "application event handler";
}

} // namespace

AppEvents::Id AppEvents::Subscribe(AppEvent event, Handler handler)
{
    const Id id = m_nextId++;
    m_handlers.push_back({id, event, std::move(handler)});
    return id;
}

void AppEvents::Unsubscribe(Id id)
{
    std::erase_if(m_handlers, [id](const Entry& entry) { return entry.id == id; });
}

void AppEvents::Raise(AppEvent event)
{
    switch (event) {
    case AppEvent::Pause:
        if (m_paused || m_quit)
            return;
        // The state changes before the handlers run, so a handler that raises the same event again
        // returns at once.
        m_paused = true;
        break;
    case AppEvent::Resume:
        if (!m_paused || m_quit)
            return;
        m_paused = false;
        break;
    case AppEvent::Quit:
        if (m_quit)
            return;
        m_quit = true;
        m_quitRequested = false;
        break;
    case AppEvent::LowMemory: break;
    }
    // A snapshot: handlers may subscribe or unsubscribe.
    std::vector<Entry> snapshot = m_handlers;
    for (const Entry& entry : snapshot) {
        if (entry.event != event || !entry.handler)
            continue;
        // An earlier handler may have removed this one. Ids are not reused, so a match means the
        // same subscription. Handlers added meanwhile wait for the next raise.
        const bool stillSubscribed =
            std::any_of(m_handlers.begin(), m_handlers.end(), [&](const Entry& live) { return live.id == entry.id; });
        if (stillSubscribed)
            Guarded(EventName(event), entry.handler);
    }
}

// Once quit has been raised this stays false, even while the signal flag is still set.
bool AppEvents::QuitRequested() const { return !m_quit && (m_quitRequested || SignalReceived()); }

void AppEvents::InstallSignalHandlers()
{
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
}

bool AppEvents::SignalReceived() { return g_signalled != 0; }

void AppEvents::ClearSignal() { g_signalled = 0; }

} // namespace Platform
