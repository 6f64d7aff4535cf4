#pragma once
// The canvases and graphics of the node tree in drawing order, shared by drawing and hit testing.
//
// Every root canvas and every nested canvas with override sorting is a sorting canvas. Sorting
// canvases are ordered by render mode (screen-space-camera below overlay), then sorting order,
// then tree order. A sorting canvas holds the graphics below it, depth first, parents before
// children, except those under a nested sorting canvas. Inactive nodes and disabled components
// are left out.
#include "Platform/Render/DrawList.h"
#include "Platform/Widgets/Canvas.h"
#include "Platform/Widgets/Graphic.h"
#include "Platform/Widgets/Mask.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Platform::Widgets {

struct GraphicEntry {
    Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;        // its sorting canvas
    std::optional<Render::ClipRect> clip;  // screen pixels, y down
    std::vector<const Mask*> masks;        // clipping masks above it (hit testing)
    float alpha = 1.0f;                    // of the canvas groups above
    bool blocksRaycasts = true;            // by the canvas groups above
    bool hiddenMaskGraphic = false;        // the shape of a mask that does not show it
};

struct SortingCanvas {
    Canvas* canvas = nullptr;
    std::vector<GraphicEntry> graphics;
};

// Updates root canvas transforms first (Canvas::UpdateAllCanvases).
[[nodiscard]] std::vector<SortingCanvas> CollectCanvases(float screenHeight);

struct DrawOptions {
    // Only canvases whose node is on this layer; none: every layer.
    std::optional<std::string_view> layer;
};

// The draw list of everything on the screen (or of one layer).
void BuildDrawList(Render::DrawList& out, const DrawOptions& options = {});

}  // namespace Platform::Widgets
