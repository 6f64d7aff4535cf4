#include "Platform/Core/Engine.h"

#include "Platform/Core/Console.h"
#include "Platform/Core/Guard.h"
#include "Platform/Tween/TweenManager.h"

#include <algorithm>

namespace Platform {

namespace {

// Live engines, oldest first; the newest is the current one.
std::vector<Engine*>& LiveEngines()
{
    static std::vector<Engine*> engines;
    return engines;
}

const char* StepName(FrameStep step)
{
    switch (step) {
    case FrameStep::AdvanceClock: return "AdvanceClock hook";
    case FrameStep::Input: return "Input hook";
    case FrameStep::Update: return "Update hook";
    case FrameStep::PointerDispatch: return "PointerDispatch hook";
    case FrameStep::TimersAndQueue: return "TimersAndQueue hook";
    case FrameStep::Tweens: return "Tweens hook";
    case FrameStep::Render: return "Render hook";
    }
    return "Frame hook";
}

} // namespace

Engine::Engine(ClockMode mode)
    : Engine(mode, Clock::TimeSource())
{
}

Engine::Engine(ClockMode mode, Clock::TimeSource source)
    : m_clock(mode, std::move(source))
    , m_timers(m_clock)
    , m_tweens(std::make_unique<TweenManager>())
{
    m_timers.MakeCurrent();
    LiveEngines().push_back(this);
}

Engine::~Engine()
{
    // Pending timers and queue items hold suspended coroutines; they are released first, while the
    // rest of the engine still exists, since their locals may use it as they die.
    m_timers.Clear();
    m_queue.Clear();
    // Running tweens are killed while the engine is whole, so their waiters hear of it.
    m_tweens->KillAll(Complete::No);
    m_timers.Clear();
    m_queue.Clear();
    std::erase(LiveEngines(), this);
    if (!LiveEngines().empty())
        LiveEngines().back()->m_timers.MakeCurrent();
}

Engine* Engine::Current() { return LiveEngines().empty() ? nullptr : LiveEngines().back(); }

Engine::HookId Engine::AddHook(FrameStep step, Hook hook)
{
    HookId id = m_nextHookId++;
    auto slot = std::make_shared<HookSlot>();
    slot->hook = std::move(hook);
    m_hooks[static_cast<std::size_t>(step)].push_back({id, std::move(slot)});
    return id;
}

void Engine::RemoveHook(HookId id)
{
    for (auto& list : m_hooks) {
        auto found = std::find_if(list.begin(), list.end(), [id](const HookEntry& entry) { return entry.id == id; });
        if (found != list.end()) {
            found->slot->removed = true; // a running snapshot skips it
            list.erase(found);
            return;
        }
    }
}

void Engine::RunStep(FrameStep step)
{
    switch (step) {
    case FrameStep::AdvanceClock:
        m_clock.Advance();
        break;
    case FrameStep::TimersAndQueue:
        m_timers.RunDue();
        m_queue.Drain();
        break;
    case FrameStep::Tweens:
        m_tweens->Update(m_clock.DeltaMs() / 1000.0);
        break;
    default:
        break;
    }
    // A snapshot: hooks may add or remove hooks.
    std::vector<std::shared_ptr<HookSlot>> slots;
    for (const HookEntry& entry : m_hooks[static_cast<std::size_t>(step)])
        slots.push_back(entry.slot);
    for (const std::shared_ptr<HookSlot>& slot : slots)
        if (!slot->removed && slot->hook)
            Guarded(StepName(step), slot->hook);
}

void Engine::RunFrame()
{
    if (m_inFrame) {
        Console::Error("Engine::RunFrame called from inside a frame; ignored");
        return;
    }
    m_inFrame = true;
    for (std::size_t step = 0; step < FrameStepCount; ++step)
        RunStep(static_cast<FrameStep>(step));
    m_inFrame = false;
}

void Engine::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        RunFrame();
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        RunFrame();
    }
    return done();
}

} // namespace Platform
