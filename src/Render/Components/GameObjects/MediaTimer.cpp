/*
 * Runs one callback after a delay by appending it to a delayed tween sequence, of which the timer
 * holds at most one.
 */
#include "Render/Components/GameObjects/MediaTimer.h"

#include "Render/LogLog.h"

#include "Platform/Core/Engine.h"
#include "Platform/Tween/TweenManager.h"

namespace Render::Components::GameObjects {

MediaTimer::~MediaTimer() { Kill(); }

void MediaTimer::Start(float seconds, std::function<void()> callback)
{
    // Comes before the engine test, so the old delay ends even when no new one can start.
    Kill();
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine) {
        LogLog::Error("a media delay needs a running engine; the delayed start is dropped");
        return;
    }
    m_sequence = engine->GetTweens().CreateSequence();
    m_sequence->SetDelay(seconds);
    m_sequence->AppendCallback(std::move(callback));
}

void MediaTimer::Kill()
{
    // Moved out first, so m_sequence is already empty while the sequence is being killed.
    std::shared_ptr<Platform::Sequence> pending = std::move(m_sequence);
    if (pending && pending->IsActive())
        pending->Kill(Platform::Complete::No);
}

bool MediaTimer::IsPending() const { return m_sequence && m_sequence->IsActive(); }

} // namespace Render::Components::GameObjects
