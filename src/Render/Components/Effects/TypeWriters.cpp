#include "Render/Components/Effects/TypeWriters.h"

#include "Render/Components/GameObjects/ZoText.h"
#include "Render/LogLog.h"

#include "Platform/Core/Engine.h"
#include "Platform/Scene/Node.h"
#include "Platform/Text/TextLayout.h"
#include "Platform/Tween/TweenManager.h"
#include "Platform/Widgets/NodeTweens.h"
#include "Platform/Widgets/Text.h"

#include <algorithm>
#include <cmath>

namespace Render::Components::Effects {

namespace {

using Platform::Widgets::Text;

enum class Pace { PerCharacter, WholeText };

// Reveals a text element's grapheme clusters from none to all, linearly. It follows the text: when
// it changes while the tween plays, the count and (per character) the length follow the new text,
// and the clusters already shown stay shown. Ends with the whole text shown; killed, it shows the
// whole text too. Once the element is destroyed its widget belongs to the pool and is left alone.
// The element outlives the tween (its runner holds it and kills the tween when dropped).
class TypingTween final : public Platform::Tween {
public:
    TypingTween(const GameObjects::ZoText& element, Text& widget, Pace pace, float seconds)
        : m_element(element), m_widget(&widget), m_target(element.GetPrevText()),
          m_count(Platform::Text::GraphemeCount(m_target)), m_pace(pace), m_seconds(seconds > 0 ? seconds : 0)
    {
        SetEase(Platform::Ease::Linear);
        OnKill([this] {
            if (Text* shown = Widget())
                shown->SetRevealCount(-1);
        });
    }

    [[nodiscard]] double LoopDuration() const override
    {
        return m_pace == Pace::PerCharacter ? static_cast<double>(m_seconds) * m_count : m_seconds;
    }

protected:
    void Render(double, double to, bool, bool) override
    {
        Text* widget = Widget();
        if (!widget)
            return;
        if (widget->GetText() != m_target) {
            m_target = widget->GetText();
            m_count = Platform::Text::GraphemeCount(m_target);
        }
        // A small tolerance, so that k characters' time shows exactly k characters.
        int shown = m_count;
        const double length = LoopDuration();
        if (length > 0)
            shown = static_cast<int>(std::floor(to / length * m_count + 1e-6));
        shown = std::clamp(shown, 0, m_count);
        widget->SetRevealCount(shown >= m_count ? -1 : shown);
    }

private:
    [[nodiscard]] Text* Widget() const { return m_element.IsDestroyed() ? nullptr : m_widget.Get(); }

    const GameObjects::ZoText& m_element;
    Platform::Scene::ComponentRef<Text> m_widget;
    std::string m_target;
    int m_count;
    Pace m_pace;
    float m_seconds;
};

GameObjects::ZoText* AsText(GameObjects::ZoGameObject& element) { return dynamic_cast<GameObjects::ZoText*>(&element); }

void HideText(GameObjects::ZoGameObject& element)
{
    if (GameObjects::ZoText* text = AsText(element))
        if (Text* widget = text->GetText())
            widget->SetRevealCount(0);
}

// The start of both typewriters; `seconds` per character or for the whole text.
std::shared_ptr<Platform::Sequence> StartTyping(ZoEffect& effect, GameObjects::ZoGameObject& element,
                                                       const IEffect::TweenCallback& callback, Pace pace,
                                                       float seconds)
{
    GameObjects::ZoText* text = AsText(element);
    Text* widget = text ? text->GetText() : nullptr;
    Platform::Engine* engine = Platform::Engine::Current();
    if (!widget || !engine) {
        if (widget)
            LogLog::Error("effect " + effect.GetZoType() + " needs a running engine");
        effect.OnEffectCompleted().Invoke();
        return nullptr;
    }
    widget->SetRevealCount(0);
    auto tween = engine->GetTweens().Play(std::make_shared<TypingTween>(*text, *widget, pace, seconds));
    tween->SetTarget(Platform::Widgets::TweenTargetOf(*widget));
    tween->OnComplete([self = effect.shared_from_this()] { self->OnEffectCompleted().Invoke(); });
    if (callback)
        callback(tween);
    return nullptr;
}

} // namespace

void TypeWriter1::Prepare(GameObjects::ZoGameObject& element) { HideText(element); }

std::shared_ptr<Platform::Sequence> TypeWriter1::Start(GameObjects::ZoGameObject& element, TweenCallback callback)
{
    return StartTyping(*this, element, callback, Pace::PerCharacter, delay);
}

void TypeWriter2::Prepare(GameObjects::ZoGameObject& element) { HideText(element); }

std::shared_ptr<Platform::Sequence> TypeWriter2::Start(GameObjects::ZoGameObject& element, TweenCallback callback)
{
    return StartTyping(*this, element, callback, Pace::WholeText, duration);
}

} // namespace Render::Components::Effects
