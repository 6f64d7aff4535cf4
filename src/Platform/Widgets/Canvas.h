#pragma once
// Canvases: the roots of drawing and hit testing.
//
// A root canvas (a canvas with no enabled canvas above it) covers the screen: its node's transform
// is set from the screen size and the canvas scaler on the same node, so its rectangle is the
// screen divided by the scale factor and world space is screen pixels (y up). A nested canvas is
// laid out like any node; with override sorting it is drawn and hit-tested as a canvas of its own,
// ordered by its sorting order, otherwise with its parent canvas.
//
// Order: screen-space-camera canvases first, overlay canvases above them; within a mode by sorting
// order, equal orders in tree order. Hit testing runs the same order backwards.
#include "Platform/Scene/Component.h"
#include "Platform/Scene/Geometry.h"

#include <cstdint>

namespace Platform::Widgets {

enum class RenderMode : std::uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Scene::Component {
public:
    static constexpr int MinSortingOrder = -32768;
    static constexpr int MaxSortingOrder = 32767;

    [[nodiscard]] RenderMode GetRenderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode);
    [[nodiscard]] int SortingOrder() const { return m_sortingOrder; }
    // Clamped to -32768..32767.
    void SetSortingOrder(int order);
    [[nodiscard]] bool OverrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool overrideSorting);
    // Snaps axis-aligned pictures to whole pixels.
    [[nodiscard]] bool PixelPerfect() const { return m_pixelPerfect; }
    void SetPixelPerfect(bool pixelPerfect);

    [[nodiscard]] bool IsRootCanvas() const;
    // The root canvas above (or this one).
    [[nodiscard]] Canvas* RootCanvas();
    // The canvas this one is drawn with: itself when root or overriding, else its parent's.
    [[nodiscard]] const Canvas& SortingCanvas() const;
    // From the root canvas's scaler; 1 without one.
    [[nodiscard]] float ScaleFactor() const;

    // Puts every root canvas's transform in line with the screen and its scaler, and fits every
    // content size fitter. Drawing and the event system call it; call it after changing the screen
    // size or a fitted text to read positions and sizes at once.
    static void UpdateAllCanvases();
    void UpdateRootTransform();

protected:
    void OnAttached() override { UpdateRootTransform(); }

private:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    bool m_pixelPerfect = false;
};

enum class ScaleMode : std::uint8_t { Constant, WithScreenSize };

// Scales a root canvas: with WithScreenSize the factor blends, in log space, the width ratio
// (match 0) and the height ratio (match 1) of the screen to the reference resolution.
class CanvasScaler : public Scene::Component {
public:
    [[nodiscard]] ScaleMode GetScaleMode() const { return m_mode; }
    void SetScaleMode(ScaleMode mode);
    [[nodiscard]] Scene::Vec2 ReferenceResolution() const { return m_reference; }
    void SetReferenceResolution(Scene::Vec2 reference);
    [[nodiscard]] float MatchWidthOrHeight() const { return m_match; }
    // Clamped to 0..1.
    void SetMatchWidthOrHeight(float match);
    // The factor of Constant.
    void SetScaleFactor(float factor);

    [[nodiscard]] float ScaleFactorFor(float screenWidth, float screenHeight) const;

private:
    void Changed();
    ScaleMode m_mode = ScaleMode::Constant;
    Scene::Vec2 m_reference{1920.0f, 1080.0f};
    float m_match = 0.0f;
    float m_constantFactor = 1.0f;
};

// Present and disabled: the canvas takes no pointer hits. A canvas without one is hit-tested.
class GraphicRaycaster : public Scene::Component {};

// Marks a node as drawn by its canvas; graphics draw without it too.
class CanvasRenderer : public Scene::Component {};

}  // namespace Platform::Widgets
