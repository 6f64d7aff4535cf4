/*
 * Walks the node tree to find the sorting canvases, then walks below each one to gather its
 * graphics with clip, masks and group alpha already worked out. Inherited values travel in a
 * WalkState passed by value, so one branch cannot affect its siblings. BuildDrawList goes through
 * the result forwards and has each graphic draw; hit testing reads the same list backwards.
 */
#include "Platform/Widgets/CanvasTree.h"

#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Widgets/CanvasGroup.h"

#include <algorithm>

namespace Platform::Widgets {

using Scene::Node;

namespace {

struct WalkState {
    std::optional<Render::ClipRect> clip;
    std::vector<const Mask*> masks;
    float alpha = 1.0f;
    bool blocks = true;
};

void ApplyGroups(const Node& node, WalkState& state)
{
    for (const auto& component : node.Components()) {
        const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (!group || !group->Enabled()) continue;
        if (group->IgnoreParentGroups()) {
            state.alpha = group->Alpha();
            state.blocks = group->BlocksRaycasts();
        } else {
            state.alpha *= group->Alpha();
            state.blocks = state.blocks && group->BlocksRaycasts();
        }
    }
}

// A mask that is not clipping is treated as absent, both for the clip and for hit testing.
const Mask* ClippingMask(const Node& node)
{
    const auto* mask = node.GetComponent<Mask>();
    return mask && mask->IsClipping() ? mask : nullptr;
}

void ApplyMask(const Mask& mask, WalkState& state, float screenHeight)
{
    const Render::ClipRect clip = mask.ScreenClip(screenHeight);
    // Intersecting means a nested mask can only shrink the clip it inherits.
    state.clip = state.clip ? state.clip->Intersect(clip) : clip;
    // The mask is kept beside the clip because hit testing asks the node's own rectangle, which is
    // smaller than the bounding clip when the node is rotated.
    state.masks.push_back(&mask);
}

bool IsSortingCanvas(const Canvas& canvas) { return canvas.OverrideSorting() || canvas.IsRootCanvas(); }

const Canvas* EnabledCanvas(const Node& node)
{
    const auto* canvas = node.GetComponent<Canvas>();
    return canvas && canvas->Enabled() ? canvas : nullptr;
}

// The state that the ancestors of a nested sorting canvas pass down to it.
WalkState StateAbove(const Node& node, float screenHeight)
{
    std::vector<const Node*> chain;
    for (const Node* n = node.Parent(); n; n = n->Parent()) chain.push_back(n);
    WalkState state;
    // Applied from the root down, since a group that ignores its parents must discard only what
    // lies above it. The node itself is not in the chain; CollectGraphics applies its groups and
    // mask.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ApplyGroups(**it, state);
        if (const Mask* mask = ClippingMask(**it)) ApplyMask(*mask, state, screenHeight);
    }
    return state;
}

void CollectGraphics(Node& node, const Canvas& owner, WalkState state, float screenHeight, std::vector<GraphicEntry>& out)
{
    if (!node.IsActive()) return;
    // A nested sorting canvas gets its own entry, so its subtree is left out here. The owner is
    // exempt because the walk starts on its node.
    if (const Canvas* canvas = EnabledCanvas(node); canvas && canvas != &owner && IsSortingCanvas(*canvas)) return;
    ApplyGroups(node, state);
    const Mask* mask = ClippingMask(node);
    // Applied before the node's graphics are recorded, so a mask's own graphic is clipped by it
    // too.
    if (mask) ApplyMask(*mask, state, screenHeight);
    for (const auto& component : node.Components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (!graphic || !graphic->Enabled()) continue;
        out.push_back({graphic, &owner, state.clip, state.masks, state.alpha, state.blocks,
                       mask && !mask->ShowMaskGraphic()});
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectGraphics(*node.Child(i), owner, state, screenHeight, out);
}

void FindSortingCanvases(Node& node, std::vector<Canvas*>& out)
{
    if (!node.IsActive()) return;
    if (auto* canvas = node.GetComponent<Canvas>(); canvas && canvas->Enabled() && IsSortingCanvas(*canvas))
        out.push_back(canvas);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) FindSortingCanvases(*node.Child(i), out);
}

}  // namespace

std::vector<SortingCanvas> CollectCanvases(float screenHeight)
{
    // Must come first: the mask clips below are computed from world corners.
    Canvas::UpdateAllCanvases();
    std::vector<Canvas*> canvases;
    for (const Scene::NodeHandle& root : Node::Roots())
        if (Node* node = root.Get()) FindSortingCanvases(*node, canvases);
    // Stable, so canvases that compare equal keep the tree order in which they were found.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
        const bool overlayA = a->RootCanvas()->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
        const bool overlayB = b->RootCanvas()->GetRenderMode() == RenderMode::ScreenSpaceOverlay;
        if (overlayA != overlayB) return overlayB;
        return a->SortingOrder() < b->SortingOrder();
    });
    std::vector<SortingCanvas> result;
    result.reserve(canvases.size());
    for (Canvas* canvas : canvases) {
        SortingCanvas entry{canvas, {}};
        CollectGraphics(canvas->GetNode(), *canvas, StateAbove(canvas->GetNode(), screenHeight), screenHeight,
                        entry.graphics);
        result.push_back(std::move(entry));
    }
    return result;
}

void BuildDrawList(Render::DrawList& out, const DrawOptions& options)
{
    const float screenHeight = static_cast<float>(Scene::Screen::Height());
    for (const SortingCanvas& canvas : CollectCanvases(screenHeight)) {
        if (options.layer && canvas.canvas->GetNode().Layer() != *options.layer) continue;
        const bool pixelPerfect = canvas.canvas->RootCanvas()->PixelPerfect();
        for (const GraphicEntry& entry : canvas.graphics) {
            // Such a graphic stays in the list because it can still be hit; only drawing leaves it
            // out.
            if (entry.hiddenMaskGraphic) continue;
            if (entry.clip && entry.clip->Empty()) continue;
            DrawContext context{out, entry.clip, entry.alpha, pixelPerfect, screenHeight};
            entry.graphic->Draw(context);
        }
    }
}

}  // namespace Platform::Widgets
