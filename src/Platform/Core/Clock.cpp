#include "Platform/Core/Clock.h"

#include <chrono>

namespace Platform {

namespace {

double SteadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Clock::Clock(ClockMode mode)
    : Clock(mode, mode == ClockMode::Window ? TimeSource(SteadyMs) : TimeSource())
{
}

Clock::Clock(ClockMode mode, TimeSource source)
    : m_mode(mode)
    , m_source(std::move(source))
{
    if (m_mode == ClockMode::Window && !m_source)
        m_source = SteadyMs;
    if (m_mode == ClockMode::Window)
        m_originMs = m_source();
}

void Clock::Advance()
{
    ++m_frameCount;
    double previous = m_nowMs;
    if (m_mode == ClockMode::Headless) {
        // Multiplying instead of summing keeps frame n exactly at n steps, with no drift.
        m_nowMs = static_cast<double>(m_frameCount) * HeadlessFrameMs;
    } else {
        double now = m_source() - m_originMs;
        m_nowMs = now > previous ? now : previous; // a monotonic source never goes back; be safe anyway
    }
    m_unscaledDeltaMs = m_mode == ClockMode::Headless ? HeadlessFrameMs : m_nowMs - previous;
}

} // namespace Platform
