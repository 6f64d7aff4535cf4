#pragma once
// The pending start or repeat delay of a media element (sprite-sheet and skeletal animation, audio,
// video): a tween sequence that waits its delay and then runs one callback.
//
// Contract: at most one delay of an element is alive. `Start` kills the pending one first (without
// completing it), so a second play or repeat never leaves an older timer behind that would restart
// the clip early; `Kill` ends it (the element's stop and its destruction). A killed timer never
// calls back, and neither does one whose MediaTimer was destroyed, so the callback may use the
// element that owns the timer. Main thread only; needs the running engine's tweens.
#include <functional>
#include <memory>

namespace Platform {
class Sequence;
}

namespace Render::Components::GameObjects {

class MediaTimer {
public:
    MediaTimer() = default;
    ~MediaTimer();
    MediaTimer(const MediaTimer&) = delete;
    MediaTimer& operator=(const MediaTimer&) = delete;

    // Kills the pending delay, then runs `callback` once `seconds` have passed (also for 0: at the
    // engine's next tween step). Without a running engine nothing is started (an error line).
    void Start(float seconds, std::function<void()> callback);
    // Kills the pending delay without running it; nothing when none is pending.
    void Kill();
    [[nodiscard]] bool IsPending() const;

private:
    std::shared_ptr<Platform::Sequence> m_sequence;
};

} // namespace Render::Components::GameObjects
