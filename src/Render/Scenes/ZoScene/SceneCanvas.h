#pragma once
// The canvas of a live scene: a root node under the shared scene canvas, its child canvas node that
// element nodes are placed under, a full-screen click catcher and a sorting order. Canvases are
// pooled: a scene takes one when it is set up and gives it back when it is recycled.
//
// The canvas is a pooled `ZoSceneViewObject`: its node, its "Canvas" child, its canvas group, its
// button (the catcher, which reports the event system's selected element) and the shared
// "SceneCanvas" with its scaler. `Tap` is the catcher's click with a given selected name.
#include "Platform/Scene/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Render::Scenes {

struct CanvasColour {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const CanvasColour&, const CanvasColour&) = default;
};

class ISceneCanvas {
public:
    using ClickHandler = std::function<void(const std::optional<std::string>& selectedName)>;

    virtual ~ISceneCanvas() = default;
    // Back to the state of a fresh canvas (no click handler, sorting order 0, hidden). The catcher
    // is unwired too: set the click handler after a reset.
    virtual void Reset() = 0;
    [[nodiscard]] virtual Platform::Scene::NodeHandle Root() const = 0;
    [[nodiscard]] virtual Platform::Scene::NodeHandle Sub() const = 0;
    virtual void SetSortingOrder(int order) = 0;
    [[nodiscard]] virtual int SortingOrder() const = 0;
    virtual void SetVisible(bool visible) = 0;
    [[nodiscard]] virtual bool Visible() const = 0;
    // Alpha of the canvas group on the root node.
    virtual void SetRootAlpha(float alpha) = 0;
    [[nodiscard]] virtual float RootAlpha() const = 0;
    // Wires the catcher's button to the handler (replacing an earlier one).
    virtual void SetClickHandler(ClickHandler handler) = 0;
    virtual void SetCatcherColour(CanvasColour colour) = 0;
    [[nodiscard]] virtual CanvasColour CatcherColour() const = 0;
    virtual void SetCatcherRaycast(bool catches) = 0;
    [[nodiscard]] virtual bool CatcherRaycast() const = 0;
    // A tap on the click catcher (ignored when it lets pointer input through).
    virtual void Tap(const std::optional<std::string>& selectedName) = 0;
    // The scaler of the shared scene canvas: the design size as reference and the match value
    // between width (0) and height (1); the click catcher is sized to the design size.
    virtual void SetScaler(int designWidth, int designHeight, float match) = 0;
    [[nodiscard]] virtual float Match() const = 0;
};

class SceneCanvasPool {
public:
    // A canvas from the view-object pools.
    [[nodiscard]] static std::shared_ptr<ISceneCanvas> Get();
    // Gives a canvas back to its pool; false for a canvas given back already.
    static bool Recycle(const std::shared_ptr<ISceneCanvas>& canvas);
    // The node every scene canvas is placed under.
    [[nodiscard]] static Platform::Scene::NodeHandle SharedCanvas();
};

} // namespace Render::Scenes
