/*
 * Keeps timed input events in one vector ordered by time and releases them through Poll. The
 * builder calls all end in Add, the one place that inserts, so they may be made in any time order.
 * Events before m_next have already been handed out; those from m_next on are pending.
 */
#include "Platform/Input/InputSource.h"

#include <algorithm>

namespace Platform::Input {

// The search starts at m_next, so a late event never lands among those already returned: after
// Poll(100), one added for 50 becomes the first pending event, and the next Poll at 50 or later
// returns it.
ScriptedInputSource& ScriptedInputSource::Add(InputEvent event)
{
    // Insert after every event of the same or an earlier time, keeping the order of equal times.
    const auto at = std::upper_bound(m_events.begin() + static_cast<std::ptrdiff_t>(m_next), m_events.end(),
                                     event.timeMs, [](double t, const InputEvent& e) { return t < e.timeMs; });
    m_events.insert(at, std::move(event));
    return *this;
}

ScriptedInputSource& ScriptedInputSource::KeyDown(double timeMs, KeyCode key)
{
    return Add([&] { InputEvent e; e.timeMs = timeMs; e.type = InputEventType::KeyDown; e.key = key; return e; }());
}

ScriptedInputSource& ScriptedInputSource::KeyUp(double timeMs, KeyCode key)
{
    return Add([&] { InputEvent e; e.timeMs = timeMs; e.type = InputEventType::KeyUp; e.key = key; return e; }());
}

ScriptedInputSource& ScriptedInputSource::KeyPress(double timeMs, KeyCode key, double holdMs)
{
    KeyDown(timeMs, key);
    return KeyUp(timeMs + holdMs, key);
}

ScriptedInputSource& ScriptedInputSource::MoveTo(double timeMs, Scene::Vec2 position)
{
    return Add([&] { InputEvent e; e.timeMs = timeMs; e.type = InputEventType::PointerMove; e.position = position; return e; }());
}

ScriptedInputSource& ScriptedInputSource::ButtonDown(double timeMs, Scene::Vec2 position, int button)
{
    return Add([&] { InputEvent e; e.timeMs = timeMs; e.type = InputEventType::ButtonDown; e.button = button; e.position = position; return e; }());
}

ScriptedInputSource& ScriptedInputSource::ButtonUp(double timeMs, Scene::Vec2 position, int button)
{
    return Add([&] { InputEvent e; e.timeMs = timeMs; e.type = InputEventType::ButtonUp; e.button = button; e.position = position; return e; }());
}

ScriptedInputSource& ScriptedInputSource::Click(double timeMs, Scene::Vec2 position, double holdMs, int button)
{
    // All three share one time when holdMs is 0. Add keeps equal times in call order, so the
    // pointer still arrives before the press and the release comes last.
    MoveTo(timeMs, position);
    ButtonDown(timeMs, position, button);
    return ButtonUp(timeMs + holdMs, position, button);
}

ScriptedInputSource& ScriptedInputSource::Wheel(double timeMs, float notches)
{
    return Add([&] { InputEvent e; e.timeMs = timeMs; e.type = InputEventType::Wheel; e.wheel = notches; return e; }());
}

ScriptedInputSource& ScriptedInputSource::Text(double timeMs, std::string text)
{
    return Add([&] { InputEvent e; e.timeMs = timeMs; e.type = InputEventType::Text; e.text = std::move(text); return e; }());
}

std::vector<InputEvent> ScriptedInputSource::Poll(double nowMs)
{
    // An event at exactly nowMs is due. Events are copied out and stay in m_events; just m_next
    // advances, which Finished compares with the size.
    std::vector<InputEvent> due;
    while (m_next < m_events.size() && m_events[m_next].timeMs <= nowMs) due.push_back(m_events[m_next++]);
    return due;
}

}  // namespace Platform::Input
