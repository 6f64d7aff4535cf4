#pragma once
// The canvas of a live scene: a root node under the shared scene canvas, its child canvas node that
// element nodes are placed under, a full-screen click catcher and a sorting order. Canvases are
// pooled: a scene takes one when it is set up and gives it back when it is recycled.
//
// FIXME: the pooled view objects of the element layer replace `HeadlessSceneCanvas` by installing
// their own factory with `SceneCanvasPool::SetFactory`; until then the click catcher is a callback
// that tests (and the input layer) invoke with the name of the selected interface element.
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
    // Back to the state of a fresh canvas (no click handler, sorting order 0, hidden).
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

// The plain canvas: two nodes and the catcher's state.
class HeadlessSceneCanvas final : public ISceneCanvas {
public:
    HeadlessSceneCanvas();
    ~HeadlessSceneCanvas() override;

    void Reset() override;
    [[nodiscard]] Platform::Scene::NodeHandle Root() const override { return m_root; }
    [[nodiscard]] Platform::Scene::NodeHandle Sub() const override { return m_sub; }
    void SetSortingOrder(int order) override { m_sortingOrder = order; }
    [[nodiscard]] int SortingOrder() const override { return m_sortingOrder; }
    void SetVisible(bool visible) override { m_visible = visible; }
    [[nodiscard]] bool Visible() const override { return m_visible; }
    void SetRootAlpha(float alpha) override { m_alpha = alpha; }
    [[nodiscard]] float RootAlpha() const override { return m_alpha; }
    void SetClickHandler(ClickHandler handler) override { m_click = std::move(handler); }
    void SetCatcherColour(CanvasColour colour) override { m_colour = colour; }
    [[nodiscard]] CanvasColour CatcherColour() const override { return m_colour; }
    void SetCatcherRaycast(bool catches) override { m_raycast = catches; }
    [[nodiscard]] bool CatcherRaycast() const override { return m_raycast; }
    void Tap(const std::optional<std::string>& selectedName) override;
    void SetScaler(int designWidth, int designHeight, float match) override;
    [[nodiscard]] float Match() const override { return m_match; }

private:
    float m_match = 1;
    Platform::Scene::NodeHandle m_root;
    Platform::Scene::NodeHandle m_sub;
    int m_sortingOrder = 0;
    bool m_visible = false;
    float m_alpha = 1;
    ClickHandler m_click;
    CanvasColour m_colour;
    bool m_raycast = true;
};

class SceneCanvasPool {
public:
    using Factory = std::function<std::shared_ptr<ISceneCanvas>()>;

    // A canvas from the pool (4 are made on first use, more when it runs dry).
    [[nodiscard]] static std::shared_ptr<ISceneCanvas> Get();
    // Gives a canvas back; a canvas already in the pool is refused.
    static bool Recycle(const std::shared_ptr<ISceneCanvas>& canvas);
    // The node every scene canvas is placed under.
    [[nodiscard]] static Platform::Scene::NodeHandle SharedCanvas();
    [[nodiscard]] static size_t Available();
    [[nodiscard]] static size_t Made();
    // Empties the pool and installs the factory of new canvases (null: the headless canvas).
    static void SetFactory(Factory factory);
};

} // namespace Render::Scenes
