/*
 * Starts the effects that tween an element's node or its canvas group. Each Start takes a handle
 * to its target and completes at once when there is none; otherwise it gives StartTweenEffect a
 * function that makes the tween. That function runs when the sequence is built, possibly after a
 * delay, so it looks the target up again and returns null if it has gone, which also completes the
 * effect.
 */
#include "Render/Components/Effects/TweenEffects.h"

#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Engine.h"
#include "Platform/Scene/Node.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/NodeTweens.h"

namespace Render::Components::Effects {

namespace {

using Platform::Scene::Node;
using Platform::Scene::NodeHandle;
using Platform::Scene::Vec2;

// Dereferences the current engine unchecked. It is called only from the tween makers, which
// BuildSequence runs after it has found an engine.
Platform::TweenManager& Tweens() { return Platform::Engine::Current()->GetTweens(); }

} // namespace

std::shared_ptr<Platform::Sequence> FadeIn::Start(GameObjects::ZoGameObject& element, TweenCallback callback)
{
    Node* node = element.GetGameObject().Get();
    Platform::Widgets::CanvasGroup* group = node ? node->GetComponent<Platform::Widgets::CanvasGroup>() : nullptr;
    if (!group)
        return CompleteAtOnce();
    const Platform::Scene::ComponentRef<Platform::Widgets::CanvasGroup> ref(group);
    const float from = Utils::Float::FromString(config.fromAlpha.value_or(""));
    return StartTweenEffect(
        std::move(callback),
        [this, ref]() -> std::shared_ptr<Platform::Tween> {
            Platform::Widgets::CanvasGroup* target = ref.Get();
            return target ? Platform::Widgets::FadeGroup(Tweens(), *target, toAlpha, duration) : nullptr;
        },
        [ref, from] {
            if (Platform::Widgets::CanvasGroup* target = ref.Get(); target && from >= 0)
                target->SetAlpha(from);
        });
}

std::shared_ptr<Platform::Sequence> Move::Start(GameObjects::ZoGameObject& element, TweenCallback callback)
{
    const NodeHandle handle = element.GetGameObject();
    if (!handle)
        return CompleteAtOnce();
    return StartTweenEffect(std::move(callback), [this, handle]() -> std::shared_ptr<Platform::Tween> {
        Node* node = handle.Get();
        if (!node)
            return nullptr;
        const Vec2 at = node->Transform().AnchoredPosition();
        // The offset counts from the position at build time: from (100, 50), an offset of (30,
        // -20) ends at (130, 30).
        const Vec2 end {at.x + static_cast<float>(x), at.y + static_cast<float>(y)};
        return Platform::Widgets::MoveAnchored(Tweens(), *node, end, duration);
    });
}

std::shared_ptr<Platform::Sequence> Rotate::Start(GameObjects::ZoGameObject& element, TweenCallback callback)
{
    const NodeHandle handle = element.GetGameObject();
    if (!handle)
        return CompleteAtOnce();
    // The angle text is read again, taking the first number written in it.
    const float degrees = Utils::Float::FromString(config.tweenConfig.props.angle.value_or(""));
    return StartTweenEffect(std::move(callback), [this, handle, degrees]() -> std::shared_ptr<Platform::Tween> {
        Node* node = handle.Get();
        // The sign is turned here because `degrees` comes from the record's text, not from the
        // already negated `angle` field: "90" gives -90.
        return node ? Platform::Widgets::RotateLocal(Tweens(), *node, -degrees, duration) : nullptr;
    });
}

std::shared_ptr<Platform::Sequence> Scale::Start(GameObjects::ZoGameObject& element, TweenCallback callback)
{
    const NodeHandle handle = element.GetGameObject();
    if (!handle) {
        // Raised here too, so that a listener sees the start before the completion even without a
        // node.
        RaiseEffectStart();
        return CompleteAtOnce();
    }
    return StartTweenEffect(std::move(callback), [this, handle]() -> std::shared_ptr<Platform::Tween> {
        // Must precede the reading of the scale: the listener may replace a zero scale, which
        // would stay zero under any factor.
        RaiseEffectStart();
        Node* node = handle.Get();
        if (!node)
            return nullptr;
        const Vec2 scale = node->Transform().LocalScale();
        // The factors multiply the current scale: 0.5 with a factor of 2 ends at 1.
        return Platform::Widgets::ScaleLocal(Tweens(), *node, {scale.x * scaleX, scale.y * scaleY}, duration);
    });
}

std::shared_ptr<Platform::Sequence> Shake::Start(GameObjects::ZoGameObject& element, TweenCallback callback)
{
    const NodeHandle handle = element.GetGameObject();
    if (!handle)
        return CompleteAtOnce();
    return StartTweenEffect(std::move(callback), [this, handle]() -> std::shared_ptr<Platform::Tween> {
        Node* node = handle.Get();
        // The zero second component keeps the shake horizontal. SetConfig has already scaled
        // `intensity`, so a record's 0.01 arrives as 20.
        return node ? Platform::Widgets::ShakeAnchored(Tweens(), *node, duration, {intensity, 0}, 100, 80.0f,
                                                      Platform::FadeOut::Yes)
                    : nullptr;
    });
}

} // namespace Render::Components::Effects
