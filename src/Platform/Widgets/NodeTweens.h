#pragma once
// Tweens of nodes and widgets over the tween manager (Platform/Tween).
//
// Target keys: a tween of a node's transform (move, scale, rotation, shake) targets the node's
// address (`TweenTargetOf(node)`); a tween of a component (a canvas group's alpha, a graphic's
// colour, a text's reveal count) targets the component's address. `KillTweensOfTree` kills both
// kinds for a node and everything below it. The tweens hold weak references: once their node or
// component is gone they stop writing.
#include "Platform/Render/Color.h"
#include "Platform/Scene/Geometry.h"
#include "Platform/Tween/TweenManager.h"

#include <memory>

namespace Platform::Scene {
class Node;
class Component;
}  // namespace Platform::Scene

namespace Platform::Widgets {

class CanvasGroup;
class Graphic;
class Text;

[[nodiscard]] TweenTarget TweenTargetOf(const Scene::Node& node);
[[nodiscard]] TweenTarget TweenTargetOf(const Scene::Component& component);

std::shared_ptr<ValueTweener<float>> FadeGroup(TweenManager& tweens, CanvasGroup& group, float endAlpha, float duration);
std::shared_ptr<ValueTweener<Color>> TweenColour(TweenManager& tweens, Graphic& graphic, Color end, float duration);
// The anchored position.
std::shared_ptr<ValueTweener<Scene::Vec2>> MoveAnchored(TweenManager& tweens, Scene::Node& node, Scene::Vec2 end,
                                                         float duration);
std::shared_ptr<ValueTweener<Scene::Vec2>> ScaleLocal(TweenManager& tweens, Scene::Node& node, Scene::Vec2 end,
                                                      float duration);
// About z, the shortest way, in degrees.
std::shared_ptr<RotationTweener> RotateLocal(TweenManager& tweens, Scene::Node& node, float endDegrees, float duration);
// Shakes the anchored position about where it was.
std::shared_ptr<ShakeTweener<Scene::Vec2>> ShakeAnchored(TweenManager& tweens, Scene::Node& node, float duration,
                                                         Scene::Vec2 strength, int vibrato = 10,
                                                         float randomness = 90.0f, FadeOut fadeOut = FadeOut::Yes);
// Reveals the text's grapheme clusters one by one, from none to all.
std::shared_ptr<CountTweener> RevealText(TweenManager& tweens, Text& text, float duration);

// Kills (without completing, unless asked) every tween that targets `node`, a node below it, or a
// component of one of them. Returns how many were killed.
std::size_t KillTweensOfTree(TweenManager& tweens, const Scene::Node& node, Complete complete = Complete::No);

}  // namespace Platform::Widgets
