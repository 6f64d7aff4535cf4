/*
 * Moves tweens along their passes and lets a sequence do the same to the tweens it holds. `Update`
 * waits out the delay, calls `Start` once and then `Seek`, which splits the move into `PlayLoop`
 * calls that reach the virtual `Render`; a sequence's `Render` passes the move on through
 * `SeekNested`. The playhead is the pair `m_loopIndex` and `m_loopPosition`. User callbacks may
 * end the tween at many points, so state is written before they run and `IsActive()` is checked
 * again after them.
 */
#include "Platform/Tween/Tween.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Guard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {

namespace {

// Passes shorter than this are zero-length: they advance once per update.
constexpr double ZeroLengthSeconds = 1e-6;
// Times closer than this are the same time. Durations arrive as 32-bit floats (0.1f and the 1/60 s
// floor of timed jobs are not exact) and frame deltas are sums of sixtieths; 10 microseconds is far
// above both errors and far below a frame.
constexpr double TimeTolerance = 1e-5;
// Stands for a count that is not reached; `Seek` tests for it and uses an infinite total instead
// of multiplying.
constexpr std::int64_t EndlessLoops = std::numeric_limits<std::int64_t>::max();

} // namespace

// ---- Tween: settings -----------------------------------------------------------------------

Tween::~Tween() = default;

Tween& Tween::SetDelay(float seconds)
{
    // Written so that NaN, which fails the comparison, becomes 0 along with negative delays.
    m_delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    m_loops = loops;
    m_loopType = type;
    return *this;
}

Tween& Tween::SetEase(Ease ease)
{
    m_ease = ease;
    return *this;
}

Tween& Tween::SetTarget(TweenTarget target)
{
    m_target = target;
    return *this;
}

Tween& Tween::OnStart(Callback callback)
{
    m_onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(Callback callback)
{
    m_onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(Callback callback)
{
    m_onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(Callback callback)
{
    m_onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(Callback callback)
{
    m_onKill = std::move(callback);
    return *this;
}

// ---- Tween: playing ------------------------------------------------------------------------

std::int64_t Tween::PlayedLoops() const
{
    // A nested endless tween counts as one pass, which keeps `Item::End` and the sequence's
    // duration finite.
    if (m_loops < 0)
        return m_parent ? 1 : EndlessLoops;
    return m_loops == 0 ? 1 : m_loops;
}

bool Tween::ZeroLength() const { return LoopDuration() < ZeroLengthSeconds; }

bool Tween::AtEnd() const
{
    if (!m_started || m_loopIndex != PlayedLoops() - 1)
        return false;
    // A zero-length pass has position 0 both before and after it is played, so only
    // `m_loopEntered` can tell whether it has run.
    return ZeroLength() ? m_loopEntered : m_loopPosition >= LoopDuration();
}

// A pass without duration counts as finished: 1.0 shows the end values and avoids dividing 0 by 0.
double Tween::ProgressEase(double position) const
{
    double duration = LoopDuration();
    return duration > 0.0 ? Evaluate(m_ease, position / duration) : 1.0;
}

void Tween::Fire(const Callback& callback, const char* what)
{
    if (!callback)
        return;
    Callback copy = callback; // the callback may replace itself
    // The callback may drop the last outside reference to this tween. For a tween not held by a
    // shared_ptr the lock is null and the call goes ahead without it.
    std::shared_ptr<Tween> keepAlive = weak_from_this().lock();
    Guarded(what, copy);
}

// `m_started` is set first, so a `Complete()` from the start callback does not start the tween a
// second time. Start values are read before that callback runs, so what it changes is not part of
// them.
void Tween::Start()
{
    m_started = true;
    m_delayElapsed = m_delay;
    m_loopIndex = 0;
    m_loopPosition = 0.0;
    m_loopEntered = false;
    Guarded("Tween start values", [this] { CaptureStartValues(); });
    Fire(m_onStart, "Tween OnStart callback");
}

// `m_loopPosition` always grows in playing order; only the times given to `Render` are mirrored on
// odd yoyo passes. With a duration of 2, a move from 0.5 to 0.8 in pass 1 renders 1.5 to 1.2.
void Tween::PlayLoop(double toPosition, bool fire)
{
    const double duration = LoopDuration();
    const bool reversed = m_loopType == LoopType::Yoyo && m_loopIndex % 2 == 1;
    const double from = m_loopPosition;
    const bool entering = !m_loopEntered;
    // State first: a callback inside `Render` may complete or kill this tween.
    m_loopEntered = true;
    m_loopPosition = toPosition;
    if (reversed)
        Render(duration - from, duration - toPosition, entering, fire);
    else
        Render(from, toPosition, entering, fire);
}

// Steps to the following pass; callers make sure that there is one. Restart content is rewound so
// that it can play again, while a yoyo pass begins where the last one stopped and needs no rewind.
void Tween::NextLoop(bool fire)
{
    if (fire) {
        Fire(m_onStepComplete, "Tween OnStepComplete callback");
        if (!IsActive())
            return;
    }
    ++m_loopIndex;
    m_loopPosition = 0.0;
    m_loopEntered = false;
    if (m_loopType == LoopType::Restart)
        RewindContent();
}

// Moves the playhead to a time counted over all passes, without the delay. The duration must not
// be zero, since it divides by it. With passes of 1 second, 3 loops and a playhead at 0.4, a seek
// to 2.5 plays pass 0 to its end, pass 1 whole, and pass 2 to 0.5.
void Tween::Seek(double toElapsed, bool fire)
{
    const double duration = LoopDuration();
    const std::int64_t loops = PlayedLoops();
    const double total = loops == EndlessLoops ? std::numeric_limits<double>::infinity()
                                               : duration * static_cast<double>(loops);
    const double to = std::clamp(toElapsed, 0.0, total);
    std::int64_t targetLoop = loops - 1;
    double targetPosition = duration;
    // A time within the tolerance of a pass boundary is on it, so a pass of one second ends on
    // frame 60 and not on frame 61.
    if (to < total - TimeTolerance) {
        double whole = std::floor((to + TimeTolerance) / duration);
        if (whole < static_cast<double>(loops)) {
            targetLoop = static_cast<std::int64_t>(whole);
            // Rounding up to a boundary can make the remainder slightly negative: 0.999995 with a
            // duration of 1 gives whole = 1 and -0.000005, which becomes position 0 of pass 1.
            targetPosition = std::clamp(to - whole * duration, 0.0, duration);
        }
    }

    // An equal position counts as forwards, so a move of zero seconds still renders.
    if (targetLoop > m_loopIndex || (targetLoop == m_loopIndex && targetPosition >= m_loopPosition)) {
        while (m_loopIndex < targetLoop) {
            // From pass 0 to pass 5 this jumps to pass 4 and plays it whole, so a silent seek
            // costs the same for a huge loop count. Playing the pass before the target leaves the
            // content where that pass ends.
            if (!fire && targetLoop - m_loopIndex > 1) {
                // Nothing is observed between here and the target pass: skip the passes between.
                m_loopIndex = targetLoop - 1;
                m_loopPosition = 0.0;
                m_loopEntered = false;
                if (m_loopType == LoopType::Restart)
                    RewindContent();
            }
            PlayLoop(duration, fire);
            if (!IsActive())
                return;
            NextLoop(fire);
            if (!IsActive())
                return;
        }
        PlayLoop(targetPosition, fire);
        return;
    }
    // Backwards: a nested tween inside a yoyo pass of its sequence.
    while (m_loopIndex > targetLoop) {
        PlayLoop(0.0, fire);
        if (!IsActive())
            return;
        // The earlier pass is entered from its end. It counts as already entered, so `Render` does
        // not treat the move as the first of a new pass.
        --m_loopIndex;
        m_loopPosition = duration;
        m_loopEntered = true;
    }
    PlayLoop(targetPosition, fire);
}

// Plays silently to the end of the last pass. Zero-length tweens cannot go through `Seek`, so the
// last pass is selected directly and rendered once, unless it has already run. The loop count must
// be finite, which `Complete` checks.
void Tween::SeekToEnd()
{
    if (!ZeroLength()) {
        Seek(std::numeric_limits<double>::infinity(), false);
        return;
    }
    const std::int64_t last = PlayedLoops() - 1;
    if (m_loopIndex != last || !m_loopEntered) {
        m_loopIndex = last;
        m_loopPosition = 0.0;
        m_loopEntered = false;
        if (last > 0 && m_loopType == LoopType::Restart)
            RewindContent();
        PlayLoop(0.0, false);
    }
}

void Tween::Update(double deltaSeconds)
{
    if (!IsActive() || m_parent)
        return;
    if (!m_started) {
        m_delayElapsed += deltaSeconds;
        if (m_delayElapsed < m_delay - TimeTolerance)
            return;
        // Time beyond the delay goes into the first pass: a delay of 0.5 with 0.6 elapsed starts
        // the tween 0.1 seconds in. The lower limit of 0 covers a start slightly early, within the
        // tolerance.
        deltaSeconds = std::max(0.0, m_delayElapsed - m_delay);
        Start();
        if (!IsActive())
            return;
    }
    if (ZeroLength()) {
        // One pass per update at most: an endless zero-length tween must not hang the frame.
        PlayLoop(0.0, true);
        if (!IsActive())
            return;
        if (AtEnd()) {
            FinishPlaying();
            return;
        }
        Fire(m_onUpdate, "Tween OnUpdate callback");
        if (IsActive())
            NextLoop(true);
        return;
    }
    // Elapsed time is rebuilt from the playhead on each update, so there is no separate clock to
    // keep in step with it.
    const double elapsed = static_cast<double>(m_loopIndex) * LoopDuration() + m_loopPosition;
    Seek(elapsed + deltaSeconds, true);
    if (!IsActive())
        return;
    Fire(m_onUpdate, "Tween OnUpdate callback");
    if (IsActive() && AtEnd())
        FinishPlaying();
}

// Places a nested tween at the sequence's playhead. It stays active after reaching its end,
// because a later pass or a yoyo turn may play it again; only the end of the sequence or its own
// `Kill` ends it. `m_nestedEndReported` keeps the complete callback to one call per arrival at the
// end and is cleared when the playhead moves back before it.
void Tween::SeekNested(double local, bool fire)
{
    if (!IsActive())
        return;
    double time = local - m_delay;
    if (std::abs(time) < TimeTolerance)
        time = 0.0;
    if (!m_started) {
        // Untouched until the playhead first reaches it, so its start values include what earlier
        // items have changed by then.
        if (time < 0.0)
            return;
        Start();
        if (!IsActive())
            return;
    }
    if (ZeroLength()) {
        if (time < 0.0) {
            m_loopEntered = false; // played again when the timeline comes back
            m_nestedEndReported = false;
            return;
        }
        if (!m_loopEntered)
            PlayLoop(0.0, fire);
    } else {
        const double total = LoopDuration() * static_cast<double>(PlayedLoops());
        Seek(std::clamp(time, 0.0, total), fire);
        if (time < total - TimeTolerance) {
            m_nestedEndReported = false;
            return;
        }
    }
    if (IsActive() && !m_nestedEndReported) {
        // A silent arrival is marked as reported too, so a later move that stays at the end does
        // not fire the callback belatedly.
        m_nestedEndReported = true;
        if (fire)
            Fire(m_onComplete, "Tween OnComplete callback");
    }
}

// ---- Tween: ending -------------------------------------------------------------------------

void Tween::Complete()
{
    if (!IsActive() || IsEndless())
        return;
    if (m_parent) {
        Console::Error("Tween::Complete: a tween inside a sequence ends with its sequence; ignored");
        return;
    }
    // `Fire` holds the tween only during one callback; this reference also covers the steps that
    // follow it.
    std::shared_ptr<Tween> keepAlive = weak_from_this().lock();
    if (!m_started) {
        Start();
        if (!IsActive())
            return;
    }
    SeekToEnd();
    if (IsActive())
        Finish(TweenEnd::Completed);
}

void Tween::Kill(Platform::Complete complete)
{
    if (!IsActive())
        return;
    std::shared_ptr<Tween> keepAlive = weak_from_this().lock();
    if (complete == Platform::Complete::Yes && !m_parent) {
        // Does nothing on an endless tween, which then falls through to the kill below. When
        // completing succeeds, the tween has ended and the kill callback does not run.
        Complete();
        if (!IsActive())
            return;
    }
    Finish(TweenEnd::Killed);
}

void Tween::FinishPlaying()
{
    // The last pass does not go through `NextLoop`, so its step callback is fired here.
    Fire(m_onStepComplete, "Tween OnStepComplete callback");
    if (IsActive())
        Finish(TweenEnd::Completed);
}

// The order matters. The state changes first, so a `Kill` or `Complete` from a callback returns at
// once; nested tweens end before the callback sees the result; callbacks are released only after
// the last one has run, and the completion task resolves after that.
void Tween::Finish(TweenEnd end)
{
    m_state = end == TweenEnd::Completed ? State::Completed : State::Killed;
    EndNested(end);
    if (end == TweenEnd::Completed)
        Fire(m_onComplete, "Tween OnComplete callback");
    else
        Fire(m_onKill, "Tween OnKill callback");
    ReleaseCallbacks();
    Resolve(end);
}

// The end of a nested tween along with its sequence: no complete or kill callback runs, but its
// `Finished()` task still resolves. A tween killed earlier keeps its own result.
void Tween::EndQuietly(TweenEnd end)
{
    if (!IsActive())
        return;
    m_state = end == TweenEnd::Completed ? State::Completed : State::Killed;
    EndNested(end);
    ReleaseCallbacks();
    Resolve(end);
}

void Tween::ReleaseCallbacks()
{
    // An ended tween runs nothing more; dropping the callbacks also breaks cycles through captures.
    m_onStart = nullptr;
    m_onUpdate = nullptr;
    m_onStepComplete = nullptr;
    m_onComplete = nullptr;
    m_onKill = nullptr;
}

void Tween::Resolve(TweenEnd end)
{
    if (!m_finished)
        return;
    // Moved out before the result is set, so whatever `SetResult` sets off finds `m_finished`
    // empty and the promise no longer depends on this object.
    Promise<TweenEnd> promise = std::move(*m_finished);
    m_finished.reset();
    promise.SetResult(end);
}

Task<TweenEnd> Tween::Finished()
{
    if (m_state == State::Completed)
        return Task<TweenEnd>::FromResult(TweenEnd::Completed);
    if (m_state == State::Killed)
        return Task<TweenEnd>::FromResult(TweenEnd::Killed);
    // The promise is made on first request; a tween that nobody waits for has none to resolve.
    if (!m_finished)
        m_finished.emplace();
    return m_finished->GetTask();
}

// ---- Sequence ------------------------------------------------------------------------------

double Sequence::Item::End() const
{
    if (!tween)
        return start;
    // A start of 1, a delay of 0.5 and two passes of 1 second end at 3.5. `Place` uses this once
    // to extend the sequence, so delay and loops set after placing do not lengthen it.
    return start + tween->m_delay + tween->LoopDuration() * static_cast<double>(tween->PlayedLoops());
}

bool Sequence::Accept(const std::shared_ptr<Tween>& tween, const char* operation)
{
    const char* problem = nullptr;
    if (IsStarted())
        problem = "the sequence has already started";
    else if (!tween)
        problem = "no tween";
    else if (tween.get() == this)
        problem = "a sequence cannot hold itself";
    else if (tween->m_parent)
        problem = "the tween is already in a sequence";
    else if (tween->IsStarted() || !tween->IsActive())
        problem = "the tween has already started or ended";
    if (problem) {
        Console::Error(std::string("Sequence::") + operation + ": " + problem + "; ignored");
        return false;
    }
    return true;
}

// Takes a tween that `Accept` has passed. After appending tweens of 1 and 2 seconds the starts are
// 0 and 1, the duration is 3 and `m_lastStart` is 1, where `Join` puts the next. Comparing with
// the last item is enough to notice a list out of order.
void Sequence::Place(double start, std::shared_ptr<Tween> tween)
{
    tween->m_parent = this;
    if (!m_items.empty() && start < m_items.back().start)
        m_sorted = false;
    Item item{start, std::move(tween), {}};
    m_duration = std::max(m_duration, item.End());
    m_lastStart = start;
    m_items.push_back(std::move(item));
}

Sequence& Sequence::Append(std::shared_ptr<Tween> tween)
{
    if (Accept(tween, "Append"))
        Place(m_duration, std::move(tween));
    return *this;
}

Sequence& Sequence::Join(std::shared_ptr<Tween> tween)
{
    if (Accept(tween, "Join"))
        Place(m_lastStart, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, std::shared_ptr<Tween> tween)
{
    if (Accept(tween, "Insert"))
        Place(std::max(0.0, static_cast<double>(atSeconds)), std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    if (!IsStarted() && seconds > 0.0f)
        m_duration += seconds;
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds)
{
    if (IsStarted() || seconds <= 0.0f)
        return *this;
    // Moving every start by the same amount keeps the order, so `m_sorted` stays valid;
    // `m_lastStart` moves too, so a later `Join` still lines up.
    for (Item& item : m_items)
        item.start += seconds;
    m_duration += seconds;
    m_lastStart += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(Callback callback)
{
    return InsertCallback(static_cast<float>(m_duration), std::move(callback));
}

Sequence& Sequence::InsertCallback(float atSeconds, Callback callback)
{
    if (IsStarted()) {
        Console::Error("Sequence::InsertCallback: the sequence has already started; ignored");
        return *this;
    }
    double start = std::max(0.0, static_cast<double>(atSeconds));
    if (!m_items.empty() && start < m_items.back().start)
        m_sorted = false;
    // `m_lastStart` is left alone, so a `Join` after a callback lines up with the last placed
    // tween.
    m_items.push_back({start, nullptr, std::move(callback)});
    m_duration = std::max(m_duration, start);
    return *this;
}

void Sequence::Sort()
{
    if (m_sorted)
        return;
    // Stable, so items with the same start keep the order they were added in: a callback appended
    // after a zero-length tween runs after it.
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a.start < b.start; });
    m_sorted = true;
}

bool Sequence::Targets(TweenTarget target) const
{
    if (Tween::Targets(target))
        return true;
    for (const Item& item : m_items)
        if (item.tween && item.tween->Targets(target))
            return true;
    return false;
}

// Passes a move of the playhead on to the items it touches. Items cannot be added once the
// sequence has started, so the references held here stay valid while callbacks run.
void Sequence::Render(double from, double to, bool entering, bool fire)
{
    Sort();
    if (to >= from) {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const Item& item = m_items[i];
            if (item.start > to + TimeTolerance)
                break;
            if (!item.tween) {
                // A callback at the starting point runs only on the first move of a pass. One at
                // 1.0 runs in the move from 0.9 to 1.0 and is not repeated from 1.0 to 1.1.
                bool reached = entering ? item.start >= from - TimeTolerance : item.start > from + TimeTolerance;
                if (reached && fire)
                    Fire(item.callback, "Sequence callback");
            } else if (item.End() >= from) {
                // A tween lasting from 1 to 2 is still included in a move from 1.9 to 2.5, and
                // `SeekNested` limits it to its end; the next move from 2.5 skips it.
                item.tween->SeekNested(to - item.start, fire);
            }
            if (!IsActive())
                return;
        }
        return;
    }
    // Backwards, items are visited last to first, so changes are undone in reverse order. Later
    // starts come first here, hence `continue` where the forward loop breaks.
    for (std::size_t i = m_items.size(); i-- > 0;) {
        const Item& item = m_items[i];
        if (item.start > from + TimeTolerance)
            continue;
        if (!item.tween) {
            // A callback at 2.0 is passed over when moving back from 2.0, but one at the point of
            // arrival runs.
            if (fire && item.start >= to - TimeTolerance && item.start < from - TimeTolerance)
                Fire(item.callback, "Sequence callback");
        } else if (item.End() >= to) {
            item.tween->SeekNested(to - item.start, fire);
        }
        if (!IsActive())
            return;
    }
}

// Returns started tweens to their beginning, last to first, so where two change the same value the
// earlier one's start is written last. Tweens not yet started are skipped, as seeking them could
// capture their start values too soon. Clearing the two flags lets the next pass enter them afresh
// and report their end again.
void Sequence::RewindContent()
{
    Sort();
    for (std::size_t i = m_items.size(); i-- > 0;) {
        const std::shared_ptr<Tween>& tween = m_items[i].tween;
        if (!tween || !tween->IsStarted())
            continue;
        tween->SeekNested(0.0, false);
        tween->m_loopEntered = false;
        tween->m_nestedEndReported = false;
    }
}

// Reaches every depth, since `EndQuietly` calls `EndNested` on a nested sequence in turn.
void Sequence::EndNested(TweenEnd end)
{
    for (Item& item : m_items)
        if (item.tween)
            item.tween->EndQuietly(end);
}

} // namespace Platform
