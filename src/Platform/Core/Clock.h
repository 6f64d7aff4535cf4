#pragma once
// The frame clock. Time is in milliseconds as double and stays constant during a frame: it moves only
// when the engine calls `Advance` at the start of a frame.
//  - Headless mode: every frame is exactly 1000/60 ms later than the one before, so a run is the
//    same on every machine. Frame n (counted from 1) is at n * 1000/60 ms; before the first frame
//    the time is 0.
//  - Window mode: the time of a frame is read from a monotonic source (steady clock by default, or
//    the source a test gives) at `Advance`, counted from the clock's construction.
// `NowMs` and `UnscaledDeltaMs` are real time; `DeltaMs` is the frame delta times the time scale
// (what tweens advance by).
#include <cstdint>
#include <functional>

namespace Platform {

enum class ClockMode { Headless, Window };

class Clock {
public:
    static constexpr double HeadlessFrameMs = 1000.0 / 60.0;

    // A monotonic time source in milliseconds (window mode).
    using TimeSource = std::function<double()>;

    explicit Clock(ClockMode mode = ClockMode::Headless);
    Clock(ClockMode mode, TimeSource source);

    // Starts a new frame: moves the time and computes the deltas.
    void Advance();

    [[nodiscard]] ClockMode Mode() const { return m_mode; }
    [[nodiscard]] double NowMs() const { return m_nowMs; }
    [[nodiscard]] double DeltaMs() const { return m_unscaledDeltaMs * m_timeScale; }
    [[nodiscard]] double UnscaledDeltaMs() const { return m_unscaledDeltaMs; }
    // Frames begun so far (0 before the first `Advance`).
    [[nodiscard]] std::uint64_t FrameCount() const { return m_frameCount; }

    // Scale of `DeltaMs` (1 by default); negative values read as 0.
    void SetTimeScale(double scale) { m_timeScale = scale < 0.0 ? 0.0 : scale; }
    [[nodiscard]] double TimeScale() const { return m_timeScale; }

private:
    ClockMode m_mode;
    TimeSource m_source;
    double m_originMs = 0.0;
    double m_nowMs = 0.0;
    double m_unscaledDeltaMs = 0.0;
    double m_timeScale = 1.0;
    std::uint64_t m_frameCount = 0;
};

} // namespace Platform
