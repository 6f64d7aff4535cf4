#pragma once
// Size fitting: a preferred-size fitter sizes its node to the preferred size of the text on the same
// node, per axis (the preferred height is measured at the width the node has after the horizontal
// fit). Fitting is synchronous: `RebuildLayoutNow` fits a subtree at
// once (children first), and Canvas::UpdateAllCanvases fits every active fitter. A fitter on a
// node without a text leaves the size alone.
#include "Platform/Scene/Component.h"

#include <cstdint>

namespace Platform::Scene {
class Node;
}

namespace Platform::Widgets {

enum class FitMode : std::uint8_t { Unconstrained, PreferredSize };

class PreferredSizeFitter : public Scene::Component {
public:
    [[nodiscard]] FitMode HorizontalFit() const { return m_horizontal; }
    void SetHorizontalFit(FitMode mode);
    [[nodiscard]] FitMode VerticalFit() const { return m_vertical; }
    void SetVerticalFit(FitMode mode);

    void Fit();

private:
    FitMode m_horizontal = FitMode::Unconstrained;
    FitMode m_vertical = FitMode::Unconstrained;
};

// Fits every fitter of the subtree at once, children first.
void RebuildLayoutNow(Scene::Node& root);

}  // namespace Platform::Widgets
