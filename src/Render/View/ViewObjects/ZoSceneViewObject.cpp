/*
 * Builds the canvas of one scene, with a child node \"Canvas\" for its elements, and empties it
 * again for the next scene. The shared parent canvas is kept in static weak references that every
 * instance uses and that are looked up again once they go stale. Reset works together with the
 * view object manager: leftover view objects go home to their pools, and what no pool takes is
 * destroyed.
 */
#include "Render/View/ViewObjects/ZoSceneViewObject.h"

#include "Platform/Core/Engine.h"
#include "Platform/Widgets/NodeTweens.h"
#include "Render/LogLog.h"
#include "Render/View/ViewObjectManager.h"

#include <algorithm>

namespace Render::View::ViewObjects {

using Platform::Scene::Node;
using Platform::Scene::NodeHandle;
namespace Widgets = Platform::Widgets;

Platform::Scene::ComponentRef<Widgets::Canvas> ZoSceneViewObject::_singleCanvas;
Platform::Scene::ComponentRef<Widgets::CanvasScaler> ZoSceneViewObject::_singleCanvasScaler;

void ZoSceneViewObject::FindSceneCanvas()
{
    // Both references are weak, so this test fails again after the shared node is destroyed, and
    // the search by name below is repeated. On the usual path it saves that search.
    if (_singleCanvas && _singleCanvasScaler) return;
    Node* node = Node::FindByName(SceneCanvasName);
    if (!node) {
        LogLog::Error("The engine node \"SceneCanvas\" is missing; a new one is made for the scene canvases.");
        node = Node::Create(std::string(SceneCanvasName)).Get();
        node->AddComponent<Widgets::GraphicRaycaster>();
    }
    _singleCanvas = &node->GetOrAddComponent<Widgets::Canvas>();
    _singleCanvasScaler = &node->GetOrAddComponent<Widgets::CanvasScaler>();
}

Widgets::Canvas* ZoSceneViewObject::GetParentCanvas()
{
    FindSceneCanvas();
    return _singleCanvas.Get();
}

Widgets::CanvasScaler* ZoSceneViewObject::GetParentCanvasScaler()
{
    FindSceneCanvas();
    return _singleCanvasScaler.Get();
}

void ZoSceneViewObject::OnPrepare()
{
    // Looked up first, so a missing shared node is reported and made while the scene is being
    // prepared, not at the first request for the parent canvas.
    FindSceneCanvas();
    _canvas = &AddUniComponent<Widgets::Canvas>();
    _canvasScaler = &AddUniComponent<Widgets::CanvasScaler>();
    _graphicRaycaster = &AddUniComponent<Widgets::GraphicRaycaster>();
    _canvasGroup = &AddUniComponent<Widgets::CanvasGroup>();
    _canvasBtn = &AddUniComponent<Widgets::Button>();
    _canvasGo = GetNode().CreateChild("Canvas");
    _canvasImg = &_canvasGo->AddComponent<Widgets::Image>();
    _canvasImg->SetEnabled(false);
    _canvasMask = &_canvasGo->AddComponent<Widgets::Mask>();
}

// Switches the components and leaves the node active, unlike the base version, which would
// deactivate the whole tree below it.
void ZoSceneViewObject::OnSetVisible(bool visible)
{
    if (_canvas) {
        _canvas->SetEnabled(visible);
        _canvas->SetOverrideSorting(true);
    }
    if (_canvasBtn) _canvasBtn->SetEnabled(visible);
    if (_canvasImg) _canvasImg->SetEnabled(visible);
}

void ZoSceneViewObject::SetSortingOrder(int order)
{
    if (!_canvas) return;
    _canvas->SetOverrideSorting(true);
    // Only the upper end is capped: 40000 becomes 32767, while a negative order passes through
    // unchanged.
    _canvas->SetSortingOrder(std::min(order, Widgets::Canvas::MaxSortingOrder));
}

void ZoSceneViewObject::ResetView()
{
    // Nothing of the last scene may act on the next one: its tweens die, and nodes that the view
    // object did not make itself are destroyed.
    if (Platform::Engine* engine = Platform::Engine::Current())
        Widgets::KillTweensOfTree(engine->GetTweens(), GetNode());
    // Recycling resets the child and moves it to its pool's storage node, so it must not be
    // destroyed afterwards. RecycleAny answers false for a type without a pool, and such a view
    // object is destroyed like a plain node.
    auto removeForeign = [](const NodeHandle& child) {
        Node* node = child.Get();
        if (!node) return;
        // A view object left behind goes back to its own pool; anything else is destroyed.
        if (auto* view = node->GetComponent<ViewObject>(); view && ViewObjectManager::RecycleAny(*view)) return;
        node->Destroy();
    };
    // The child \"Canvas\" is part of this object and must survive, since _canvasImg and
    // _canvasMask point to components on it; only its children are removed, in the second loop.
    for (const NodeHandle& child : GetNode().Children())
        if (child != _canvasGo) removeForeign(child);
    if (Node* canvasGo = _canvasGo.Get())
        for (const NodeHandle& child : canvasGo->Children()) removeForeign(child);

    if (_canvasBtn) _canvasBtn->OnClick().Clear();
    if (_canvasImg) {
        _canvasImg->SetSprite(nullptr);
        _canvasImg->SetOverrideSprite(nullptr);
    }
    if (_canvasGroup) _canvasGroup->SetAlpha(1);
    if (Node* canvasGo = _canvasGo.Get()) {
        canvasGo->Transform().SetLocalScale({1, 1});
        canvasGo->Transform().SetLocalPosition({0, 0});
    }
    if (_canvas) {
        _canvas->SetSortingOrder(0);
        _canvas->SetOverrideSorting(true);
    }
}

}  // namespace Render::View::ViewObjects
