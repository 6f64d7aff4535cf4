#pragma once
// The canvas of one scene or plugin: on its own node a canvas (override sorting), a canvas scaler,
// a graphic raycaster, a canvas group and a button (the full-screen click catcher); a child
// "Canvas" with an image (the catcher's surface, off until shown) and a mask, under which the
// scene puts its element nodes. All scenes share one parent canvas, the engine node "SceneCanvas".
//
// Recycling (ResetView) leaves it clean for the next scene: the tweens that target its nodes are
// killed, and nodes that are not its own (left under it or under "Canvas") are removed: a view
// object goes back to its pool, any other node is destroyed.
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Mask.h"
#include "Render/View/ViewObjects/ViewObject.h"

#include <string_view>

namespace Render::View::ViewObjects {

class ZoSceneViewObject : public ViewObject {
public:
    static constexpr std::string_view TypeName = "ZoSceneViewObject";
    static constexpr std::string_view SceneCanvasName = "SceneCanvas";

    [[nodiscard]] Platform::Widgets::Canvas* GetCanvas() const { return _canvas; }
    [[nodiscard]] Platform::Widgets::CanvasScaler* GetCanvasScaler() const { return _canvasScaler; }
    [[nodiscard]] Platform::Widgets::CanvasGroup* GetCanvasGroup() const { return _canvasGroup; }
    [[nodiscard]] Platform::Widgets::Button* GetUIButton() const { return _canvasBtn; }
    [[nodiscard]] Platform::Widgets::Image* GetUIImage() const { return _canvasImg; }
    [[nodiscard]] Platform::Scene::Node* GetSubGo() const { return _canvasGo.Get(); }
    // The shared scene canvas and its scaler. When the engine node "SceneCanvas" is missing, an
    // error line is written and the node is made, so these never answer null.
    [[nodiscard]] static Platform::Widgets::Canvas* GetParentCanvas();
    [[nodiscard]] static Platform::Widgets::CanvasScaler* GetParentCanvasScaler();

    // Override sorting on; the order capped at 32767.
    void SetSortingOrder(int order);
    void ResetView() override;

protected:
    void OnPrepare() override;
    void OnSetVisible(bool visible) override;

private:
    static void FindSceneCanvas();

    static Platform::Scene::ComponentRef<Platform::Widgets::Canvas> _singleCanvas;
    static Platform::Scene::ComponentRef<Platform::Widgets::CanvasScaler> _singleCanvasScaler;

    Platform::Widgets::Canvas* _canvas = nullptr;
    Platform::Scene::NodeHandle _canvasGo;
    Platform::Widgets::CanvasScaler* _canvasScaler = nullptr;
    Platform::Widgets::GraphicRaycaster* _graphicRaycaster = nullptr;
    Platform::Widgets::CanvasGroup* _canvasGroup = nullptr;
    Platform::Widgets::Button* _canvasBtn = nullptr;
    Platform::Widgets::Image* _canvasImg = nullptr;
    Platform::Widgets::Mask* _canvasMask = nullptr;
};

}  // namespace Render::View::ViewObjects
