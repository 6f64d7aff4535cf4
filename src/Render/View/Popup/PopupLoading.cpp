/*
 * Runs the busy indicator as a chain that rearms itself: Display starts RunStep, which launches
 * the coroutine Step and sets a timer that calls RunStep again. Step hides the node, waits, then
 * shows it and lets Animate start the tweens of the squares. Timer and coroutine both carry the
 * value m_repetition had when they began. Display changes that value before anything else starts,
 * so leftovers of an earlier show or hide end without effect.
 */
#include "Render/View/Popup/PopupLoading.h"

#include "Render/LogLog.h"
#include "Render/View/Popup/ActiveObjects.h"

#include "Platform/Core/Engine.h"
#include "Platform/Tween/TweenManager.h"
#include "Platform/Widgets/NodeTweens.h"

#include <algorithm>

namespace Render::View::Popup {

using Platform::Scene::Node;
using Platform::Scene::NodeHandle;
namespace Widgets = Platform::Widgets;

namespace {

constexpr double PauseMs = 100.0;
constexpr float StepDelay = 0.1f;

// A tween of the node's world x to `end`.
std::shared_ptr<Platform::ValueTweener<float>> MoveWorldX(Platform::TweenManager& tweens, Node& node, float end,
                                                          float duration)
{
    // The tween may outlive the node, so both callbacks keep a handle and look the node up on each
    // call; once it is gone the getter gives 0 and the setter does nothing. The y is read afresh
    // at each update, so a vertical move made meanwhile is kept.
    const NodeHandle handle = node.Handle();
    auto tween = tweens.To<float>([handle] { return handle ? handle->Transform().WorldPosition().x : 0.0f; },
                                  [handle](const float& x) {
                                      if (Node* n = handle.Get())
                                          n->Transform().SetWorldPosition({x, n->Transform().WorldPosition().y});
                                  },
                                  end, duration);
    tween->SetTarget(Widgets::TweenTargetOf(node));
    return tween;
}

} // namespace

PopupLoading* PopupLoading::Singleton()
{
    return FindAndKeep(_singleton, [](PopupLoading& found) { found.SetUp(); });
}

void PopupLoading::SetUp() { squares = {Square1, Square2, Square3}; }

void PopupLoading::Display(bool show)
{
    _display = show;
    // Comes before either branch, so that a second Display(true) replaces the running chain
    // instead of adding another beside it.
    StopRepetition();
    if (!show) {
        GetNode().SetActive(false);
        return;
    }
    if (!Platform::Engine::Current()) {
        LogLog::Error("PopupLoading: the busy indicator needs a running engine");
        return;
    }
    RunStep();
}

void PopupLoading::StopRepetition()
{
    m_next.Cancel();
    // Cancel covers only the pending timer; a Step still waiting in its delay finds this new
    // number when it wakes and gives up.
    ++m_repetition;
}

void PopupLoading::RunStep()
{
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine)
        return;
    const Ref<PopupLoading> self(this);
    const std::uint64_t repetition = m_repetition;
    Step(self, repetition).Detach();
    // The default repeatTime of 1 s gives 1000 ms; zero or a negative value is raised to 1 ms.
    // Each run reads repeatTime again, so a change takes effect when the next timer is set.
    m_next = engine->GetTimers().After(std::max(repeatTime * 1000.0, 1.0), [self, repetition] {
        PopupLoading* popup = self.Get();
        if (popup && popup->m_repetition == repetition)
            popup->RunStep();
    });
}

Platform::Task<void> PopupLoading::Step(Ref<PopupLoading> self, std::uint64_t repetition)
{
    if (PopupLoading* popup = self.Get())
        popup->GetNode().SetActive(false);
    co_await Platform::Delay(PauseMs);
    // Looked up again because the component can be destroyed, hidden or restarted during the wait.
    PopupLoading* popup = self.Get();
    if (!popup || !popup->_display || popup->m_repetition != repetition)
        co_return;
    popup->GetNode().SetActive(true);
    popup->Animate();
}

void PopupLoading::Animate()
{
    Platform::Engine* engine = Platform::Engine::Current();
    if (!engine)
        return;
    Platform::TweenManager& tweens = engine->GetTweens();
    const size_t count = squares.size();
    const float halfBounce = bounceTime / 2;
    const float width = bounceWidth;
    for (size_t i = 0; i < count; ++i) {
        Widgets::RawImage* square = squares[i].Get();
        if (!square)
            continue;
        const Platform::Color colour = square->GetColor();
        // The stagger counts back from the last square: with three squares, later is 2, 1 and 0,
        // which gives starting alphas of 2/3, 1/3 and 0 and delays of 0.2, 0.1 and 0 s.
        const float later = static_cast<float>(count - 1 - i);
        square->SetColor(colour.WithAlpha(later / static_cast<float>(count)));
        const float delay = later * StepDelay;
        Node& node = square->GetNode();
        const NodeHandle handle = node.Handle();

        auto out = MoveWorldX(tweens, node, node.Transform().WorldPosition().x + width, halfBounce);
        out->SetDelay(delay).SetEase(Platform::Ease::OutQuad);
        // The way back is measured from where the square stands when the first half ends, not from
        // a stored start. With the defaults that is 50 units out in 0.05 s and 50 back in 0.05 s.
        out->OnComplete([handle, width, halfBounce] {
            Node* n = handle.Get();
            if (Platform::Engine* current = Platform::Engine::Current(); n && current)
                MoveWorldX(current->GetTweens(), *n, n->Transform().WorldPosition().x - width, halfBounce)
                    ->SetEase(Platform::Ease::InQuad);
        });

        auto lightUp = Widgets::TweenColour(tweens, *square, colour.WithAlpha(1), 0.8f);
        lightUp->SetDelay(delay).SetEase(Platform::Ease::OutQuad);
        const Ref<Widgets::RawImage> squareRef(square);
        lightUp->OnComplete([squareRef, colour] {
            Widgets::RawImage* s = squareRef.Get();
            if (Platform::Engine* current = Platform::Engine::Current(); s && current)
                Widgets::TweenColour(current->GetTweens(), *s, colour.WithAlpha(0), 0.2f)->SetEase(Platform::Ease::InQuad);
        });

        auto sequence = tweens.CreateSequence();
        sequence->Append(out);
        sequence->Join(lightUp);
    }
}

} // namespace Render::View::Popup
