/*
 * Builds tweens for nodes and widgets from a getter and a setter that look the target up on each
 * call. Once the target is gone the getter returns a fixed fallback and the setter does nothing,
 * so a tween may outlive what it animates. Each tween is tagged with the node or component it
 * changes, and KillTweensOfTree finds tweens again by those tags.
 */
#include "Platform/Widgets/NodeTweens.h"

#include "Platform/Scene/Node.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Text.h"

namespace Platform::Widgets {

using Scene::ComponentRef;
using Scene::Node;
using Scene::NodeHandle;
using Scene::Vec2;

TweenTarget TweenTargetOf(const Node& node) { return TweenTarget(static_cast<const void*>(&node)); }
// The address of the Component base serves as identity, so a tag made from a CanvasGroup or
// Graphic equals the one made later from the node's component list. A component's tag is distinct
// from its node's.
TweenTarget TweenTargetOf(const Scene::Component& component) { return TweenTarget(static_cast<const void*>(&component)); }

std::shared_ptr<ValueTweener<float>> FadeGroup(TweenManager& tweens, CanvasGroup& group, float endAlpha, float duration)
{
    ComponentRef<CanvasGroup> ref(&group);
    auto tween = tweens.Alpha([ref] { return ref ? ref->Alpha() : 0.0f; },
                              [ref](const float& alpha) {
                                  // SetAlpha clamps to 0..1, so a tween value outside that range
                                  // is held at the edge.
                                  if (CanvasGroup* g = ref.Get()) g->SetAlpha(alpha);
                              },
                              endAlpha, duration);
    tween->SetTarget(TweenTargetOf(group));
    return tween;
}

std::shared_ptr<ValueTweener<Color>> TweenColour(TweenManager& tweens, Graphic& graphic, Color end, float duration)
{
    ComponentRef<Graphic> ref(&graphic);
    auto tween = tweens.Colour<Color>([ref] { return ref ? ref->GetColor() : Color{}; },
                                      [ref](const Color& c) {
                                          // SetColor ignores an equal colour, so a step that
                                          // changes nothing does not mark the tree as changed.
                                          if (Graphic* g = ref.Get()) g->SetColor(c);
                                      },
                                      end, duration);
    tween->SetTarget(TweenTargetOf(graphic));
    return tween;
}

// Sets the anchored position outright, as ShakeAnchored does. If both run on one node, whichever
// setter is called last decides where it stands.
std::shared_ptr<ValueTweener<Vec2>> MoveAnchored(TweenManager& tweens, Node& node, Vec2 end, float duration)
{
    const NodeHandle handle = node.Handle();
    auto tween = tweens.Move<Vec2>([handle] { return handle ? handle->Transform().AnchoredPosition() : Vec2{}; },
                                   [handle](const Vec2& p) {
                                       if (Node* n = handle.Get()) n->Transform().SetAnchoredPosition(p);
                                   },
                                   end, duration);
    tween->SetTarget(TweenTargetOf(node));
    return tween;
}

std::shared_ptr<ValueTweener<Vec2>> ScaleLocal(TweenManager& tweens, Node& node, Vec2 end, float duration)
{
    const NodeHandle handle = node.Handle();
    // The fallback is the neutral scale of 1, not 0 as in the other getters.
    auto tween = tweens.Scale<Vec2>([handle] { return handle ? handle->Transform().LocalScale() : Vec2{1, 1}; },
                                    [handle](const Vec2& s) {
                                        if (Node* n = handle.Get()) n->Transform().SetLocalScale(s);
                                    },
                                    end, duration);
    tween->SetTarget(TweenTargetOf(node));
    return tween;
}

std::shared_ptr<RotationTweener> RotateLocal(TweenManager& tweens, Node& node, float endDegrees, float duration)
{
    const NodeHandle handle = node.Handle();
    auto tween = tweens.Rotate([handle] { return handle ? handle->Transform().LocalRotation() : 0.0f; },
                               [handle](float degrees) {
                                   if (Node* n = handle.Get()) n->Transform().SetLocalRotation(degrees);
                               },
                               endDegrees, duration);
    tween->SetTarget(TweenTargetOf(node));
    return tween;
}

// Snapping is fixed to No; the other shake settings pass through as the caller gave them.
std::shared_ptr<ShakeTweener<Vec2>> ShakeAnchored(TweenManager& tweens, Node& node, float duration, Vec2 strength,
                                                  int vibrato, float randomness, FadeOut fadeOut)
{
    const NodeHandle handle = node.Handle();
    auto tween = tweens.ShakePosition<Vec2>(
        [handle] { return handle ? handle->Transform().AnchoredPosition() : Vec2{}; },
        [handle](const Vec2& p) {
            if (Node* n = handle.Get()) n->Transform().SetAnchoredPosition(p);
        },
        duration, strength, vibrato, randomness, Snapping::No, fadeOut);
    tween->SetTarget(TweenTargetOf(node));
    return tween;
}

std::shared_ptr<CountTweener> RevealText(TweenManager& tweens, Text& text, float duration)
{
    ComponentRef<Text> ref(&text);
    auto tween = tweens.TextReveal(
        [ref](int count) {
            // Compares with the text's present length, while the tween's end count is fixed when
            // it is created. With 12 graphemes, counts 0 to 11 are passed on and 12 becomes -1; if
            // the text shrinks to 8 meanwhile, 8 already becomes -1.
            if (Text* t = ref.Get()) t->SetRevealCount(count >= t->GraphemeCount() ? -1 : count);
        },
        text.GraphemeCount(), duration);
    tween->SetTarget(TweenTargetOf(text));
    return tween;
}

std::size_t KillTweensOfTree(TweenManager& tweens, const Node& node, Complete complete)
{
    std::size_t killed = tweens.Kill(TweenTargetOf(node), complete);
    // Fades, colour changes and text reveals are tagged with their component, so killing by the
    // node alone would miss them.
    for (const auto& component : node.Components()) killed += tweens.Kill(TweenTargetOf(*component), complete);
    // Inactive children are included, as their tweens are tagged in the same way. The result adds
    // up the counts of the whole subtree.
    for (std::size_t i = 0; i < node.ChildCount(); ++i) killed += KillTweensOfTree(tweens, *node.Child(i), complete);
    return killed;
}

}  // namespace Platform::Widgets
