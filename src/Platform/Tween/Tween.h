#pragma once
// Tweens: timed changes of values, advanced by the engine once per frame (`TweenManager`).
//
// Contents:
//   1. Words of the API (Complete, LoopType, TweenEnd, TweenTarget)
//   2. Tween: the base of every tween (delay, loops, ease, callbacks, complete, kill, completion)
//   3. Sequence: a timeline of tweens, intervals and callbacks
//
// Time is in seconds. A tween waits its delay once, then plays its loops: a loop ("pass") lasts
// `LoopDuration()`; restart loops start again from the beginning, yoyo loops alternate forwards and
// backwards. Loops of 0 or 1 are one pass; a negative count plays without end.
//
// Ending. A tween ends once: completed (its last pass reached its end, or `Complete()`), or killed
// (`Kill`). Either way its completion task (`Finished()`) resolves, with `TweenEnd::Completed` or
// `TweenEnd::Killed`, so whoever waits is never left waiting. `Complete()` jumps to the end state
// (every value at the end of the last pass) and fires the start callback when the tween had not
// started, then the complete callback; the callbacks placed inside a sequence that were still
// pending do not run. `Complete()` does nothing on an endless tween; only `Kill` stops it.
// `Kill(Complete::Yes)` completes first (when it can) and then kills.
//
// A pass of (nearly) zero length advances at most once per update, so an endless zero-length
// sequence runs its callbacks once per frame instead of hanging the frame.
//
// Callbacks are guarded: what they throw is logged and the tween goes on. Callbacks may create,
// complete or kill any tween, their own included.
//
// Tweens are shared objects (`std::shared_ptr`); the manager keeps every running top-level tween
// alive until it ends. A tween placed in a sequence belongs to it and is driven by it.
#include "Platform/Core/Task.h"
#include "Platform/Tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// ---- 1. Words of the API ---------------------------------------------------------------------

enum class Complete { No, Yes };
enum class LoopType { Restart, Yoyo };
enum class TweenEnd { Completed, Killed };

// What a tween acts on, as an opaque key for `TweenManager::Kill` and friends: a pointer to the
// object (a node, a transform, a canvas group) or a numeric id. Use one kind of key per kind of
// target. The empty key matches nothing.
class TweenTarget {
public:
    constexpr TweenTarget() = default;
    TweenTarget(const void* object)
        : m_key(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)))
    {
    }
    [[nodiscard]] static constexpr TweenTarget FromId(std::uint64_t id)
    {
        TweenTarget target;
        target.m_key = id;
        return target;
    }
    [[nodiscard]] constexpr bool IsSet() const { return m_key != 0; }
    friend constexpr bool operator==(TweenTarget, TweenTarget) = default;

private:
    std::uint64_t m_key = 0;
};

class Sequence;
class TweenManager;

// ---- 2. Tween --------------------------------------------------------------------------------

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween();

    // Settings; made before the tween starts (they are read as it plays).
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetEase(Ease ease);
    Tween& SetTarget(TweenTarget target);

    // Callbacks (one of each kind; setting again replaces it).
    Tween& OnStart(Callback callback);        // once, when the delay has passed (or at `Complete`)
    Tween& OnUpdate(Callback callback);       // after every update that moved the tween
    Tween& OnStepComplete(Callback callback); // after every pass that played to its end
    Tween& OnComplete(Callback callback);     // once, when it ends completed
    Tween& OnKill(Callback callback);         // once, when it is killed

    void Complete();
    void Kill(Platform::Complete complete = Platform::Complete::No);

    // Resolves when the tween ends (at once when it already has).
    [[nodiscard]] Task<TweenEnd> Finished();

    [[nodiscard]] bool IsActive() const { return m_state == State::Active; }
    [[nodiscard]] bool IsStarted() const { return m_started; }
    [[nodiscard]] bool IsCompleted() const { return m_state == State::Completed; }
    [[nodiscard]] bool IsKilled() const { return m_state == State::Killed; }
    [[nodiscard]] bool IsNested() const { return m_parent != nullptr; }
    [[nodiscard]] bool IsEndless() const { return m_loops < 0; }

    [[nodiscard]] float Delay() const { return m_delay; }
    [[nodiscard]] int Loops() const { return m_loops; }
    [[nodiscard]] LoopType GetLoopType() const { return m_loopType; }
    [[nodiscard]] Ease GetEase() const { return m_ease; }
    [[nodiscard]] TweenTarget Target() const { return m_target; }
    // Length of one pass, in seconds.
    [[nodiscard]] virtual double LoopDuration() const = 0;
    // Passes played to their end so far.
    [[nodiscard]] std::int64_t CompletedLoops() const { return m_loopIndex + (AtEnd() ? 1 : 0); }

    // Whether this tween, or a tween inside it, acts on `target`.
    [[nodiscard]] virtual bool Targets(TweenTarget target) const { return target.IsSet() && m_target == target; }

    // Advances a top-level tween; the manager calls it once per frame.
    void Update(double deltaSeconds);

protected:
    Tween() = default;

    // Reads the values a pass starts from; called once, when the tween starts.
    virtual void CaptureStartValues() {}
    // Shows the timeline moving from `from` to `to` (both within 0..LoopDuration(); `to` < `from`
    // when a yoyo pass goes backwards). `entering` is true for the first move of a pass; `fire` is
    // false while completing (timeline callbacks do not run then).
    virtual void Render(double from, double to, bool entering, bool fire) = 0;
    // A restart loop begins: the content goes back to its start.
    virtual void RewindContent() {}
    // The parent sequence ended; the nested tweens end with it.
    virtual void EndNested(TweenEnd) {}

    // Runs a callback under the guard, keeping this tween alive meanwhile.
    void Fire(const Callback& callback, const char* what);
    [[nodiscard]] double ProgressEase(double position) const;

private:
    friend class Sequence;

    enum class State { Active, Completed, Killed };

    [[nodiscard]] std::int64_t PlayedLoops() const; // endless -> huge; nested endless -> 1
    [[nodiscard]] bool AtEnd() const;
    [[nodiscard]] bool ZeroLength() const;
    void Start();
    void PlayLoop(double toPosition, bool fire);
    void NextLoop(bool fire);
    void Seek(double toElapsed, bool fire);
    void SeekToEnd();
    void FinishPlaying();
    void Finish(TweenEnd end);
    void EndQuietly(TweenEnd end);
    void ReleaseCallbacks();
    void Resolve(TweenEnd end);
    // Driven by a parent sequence: `local` is the time since the item's place on the timeline.
    void SeekNested(double local, bool fire);

    float m_delay = 0.0f;
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;
    Ease m_ease = Ease::OutQuad;
    TweenTarget m_target;
    Callback m_onStart, m_onUpdate, m_onStepComplete, m_onComplete, m_onKill;

    State m_state = State::Active;
    bool m_started = false;
    bool m_loopEntered = false;
    bool m_nestedEndReported = false;
    double m_delayElapsed = 0.0;
    std::int64_t m_loopIndex = 0;
    double m_loopPosition = 0.0;
    const Sequence* m_parent = nullptr;
    std::optional<Promise<TweenEnd>> m_finished;
};

// ---- 3. Sequence -----------------------------------------------------------------------------

// A timeline. `Append` places an item at the end, `Join` at the start of the item placed last,
// `Insert` at a given time; intervals lengthen the timeline; callbacks run when the playhead
// reaches their time (in both directions of a yoyo pass). Items are added before the sequence starts;
// a tween can belong to one sequence only, and must not have started on its own.
// Nested tweens that loop without end play one pass. A sequence plays its timeline linearly (its
// ease is not used); each nested tween applies its own ease.
class Sequence final : public Tween {
public:
    Sequence() = default;

    Sequence& Append(std::shared_ptr<Tween> tween);
    Sequence& Join(std::shared_ptr<Tween> tween);
    Sequence& Insert(float atSeconds, std::shared_ptr<Tween> tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(Callback callback);
    Sequence& InsertCallback(float atSeconds, Callback callback);

    [[nodiscard]] double LoopDuration() const override { return m_duration; }
    [[nodiscard]] bool Targets(TweenTarget target) const override;

protected:
    void Render(double from, double to, bool entering, bool fire) override;
    void RewindContent() override;
    void EndNested(TweenEnd end) override;

private:
    struct Item {
        double start = 0.0;
        std::shared_ptr<Tween> tween; // or
        Callback callback;
        [[nodiscard]] double End() const;
    };

    bool Accept(const std::shared_ptr<Tween>& tween, const char* operation);
    void Place(double start, std::shared_ptr<Tween> tween);
    void Sort();

    std::vector<Item> m_items;
    double m_duration = 0.0;
    double m_lastStart = 0.0;
    bool m_sorted = true;
};

} // namespace Platform
