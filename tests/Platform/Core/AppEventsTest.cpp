/*
 * Drives AppEvents through raised events and a real signal, with handlers that record what reaches
 * them, so that dropped repeats and order show in one comparison. The signal flag is set and
 * cleared through static calls, so the second test clears it at both ends.
 */
#include "Platform/Core/AppEvents.h"
#include "Platform/Core/Console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Platform::AppEvent;
using Platform::AppEvents;

TEST(AppEvents, PauseAndResumeAlternateQuitRunsOnceAndAThrowingHandlerDoesNotStopTheOthers)
{
    Platform::ConsoleCapture capture;
    AppEvents events;
    std::vector<std::string> seen;
    events.Subscribe(AppEvent::Pause, [&] { throw std::runtime_error("broken"); });
    events.Subscribe(AppEvent::Pause, [&] { seen.push_back("pause"); });
    events.Subscribe(AppEvent::Resume, [&] { seen.push_back("resume"); });
    const auto quit = events.Subscribe(AppEvent::Quit, [&] { seen.push_back("quit"); });
    events.Subscribe(AppEvent::LowMemory, [&] { seen.push_back("low"); });

    events.Raise(AppEvent::Resume); // not paused: nothing
    events.Raise(AppEvent::Pause);
    events.Raise(AppEvent::Pause);
    events.Raise(AppEvent::Resume);
    events.Raise(AppEvent::LowMemory);
    events.RequestQuit();
    EXPECT_TRUE(events.QuitRequested());
    events.Raise(AppEvent::Quit);
    events.Raise(AppEvent::Quit);
    // Raising Quit has used up the request made by RequestQuit.
    EXPECT_FALSE(events.QuitRequested());
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "low", "quit"}));
    // The repeated Pause was dropped, so the throwing handler ran once and left this single line.
    EXPECT_EQ(capture.Lines().size(), 1u);
    events.Unsubscribe(quit);
}

TEST(AppEvents, SignalOnlySetsTheFlagTheLoopReads)
{
    AppEvents::ClearSignal();
    AppEvents::InstallSignalHandlers();
    AppEvents events;
    int quits = 0;
    events.Subscribe(AppEvent::Quit, [&] { ++quits; });
    std::raise(SIGTERM);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(events.QuitRequested());
    AppEvents::ClearSignal();
    // Signal handlers belong to the whole process; the defaults go back so that later tests can be
    // terminated normally.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace
