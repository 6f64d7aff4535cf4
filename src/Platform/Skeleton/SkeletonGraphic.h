#pragma once
// Drawing a posed skeleton on the UI canvas.
//
// `AppendSkeletonTriangles` turns a skeleton into textured quads, one per slot that shows a region
// attachment, in draw order: vertex colours are the skeleton's, the slot's and the attachment's
// colours times a tint (straight alpha), and each quad samples its atlas page. Consecutive quads of
// one page share a batch.
//
// `SkeletonGraphic` is the widget: it owns a skeleton and its animation state for some skeleton
// data, advances them by `Update` (the frame's `UpdateAll` does it for every active one) and draws
// them with the skeleton's origin at its node's pivot, 100 canvas units per skeleton unit (one
// editor pixel is one design pixel at the player's read scale), tinted by the graphic colour and
// faded by the canvas groups above it. A frame is marked for drawing only when the pose, a slot's
// colour or attachment, or the draw order changed since the last update (a paused skeleton costs
// no redraws). Atlas pages marked premultiplied are drawn as straight alpha, like every page.
#include "Platform/Core/Engine.h"
#include "Platform/Render/DrawList.h"
#include "Platform/Scene/Geometry.h"
#include "Platform/Skeleton/AnimationState.h"
#include "Platform/Skeleton/Skeleton.h"
#include "Platform/Widgets/Graphic.h"

#include <memory>
#include <optional>
#include <vector>

namespace Platform::Skeleton {

// `skeletonToScreen` maps skeleton units to draw list pixels (y down).
void AppendSkeletonTriangles(const Skeleton& skeleton, const Scene::Affine& skeletonToScreen, const Color& tint,
                             const std::optional<Render::ClipRect>& clip, Render::DrawList& out);

enum class Overwrite : std::uint8_t { No, Yes };

class SkeletonGraphic : public Widgets::Graphic {
public:
    static constexpr float PixelsPerUnit = 100.0f;

    ~SkeletonGraphic() override;

    [[nodiscard]] const SkeletonDataPtr& GetSkeletonData() const { return m_data; }
    // Takes effect at the next Initialize.
    void SetSkeletonData(SkeletonDataPtr data);
    // Builds the skeleton (setup pose, default skin) and an animation state for the data. A graphic
    // already built for the same data keeps its skeleton and state unless `overwrite`; without
    // data it holds none.
    void Initialize(Overwrite overwrite = Overwrite::No);
    // Built and holding data.
    [[nodiscard]] bool IsValid() const { return m_skeleton != nullptr; }

    // Null until initialised.
    [[nodiscard]] Skeleton* GetSkeleton() const { return m_skeleton.get(); }
    [[nodiscard]] AnimationState* GetAnimationState() const { return m_state.get(); }

    // Advances the animation state by `seconds`, applies it and updates the world transforms.
    void Update(float seconds);
    // Marks the frame for drawing when what would be drawn differs from the last time it was asked.
    void MarkChangedWhenPoseChanged();
    // Update for every graphic whose node is active and that is enabled, in creation order.
    // Graphics made or removed by completion listeners during the walk are skipped.
    static void UpdateAll(float seconds);
    // Runs UpdateAll in the engine's update step with the frame's scaled delta; remove the hook
    // with Engine::RemoveHook.
    static Engine::HookId AddFrameHook(Engine& engine);

    void Draw(Widgets::DrawContext& context) const override;

protected:
    void OnAttached() override;
    void OnRemoved() override;

private:
    SkeletonDataPtr m_data;
    SkeletonDataPtr m_builtFor;
    std::unique_ptr<Skeleton> m_skeleton;
    std::shared_ptr<AnimationState> m_state;
    // What the last MarkChangedWhenPoseChanged saw.
    std::vector<float> m_seenPose;
    std::vector<const void*> m_seenAttachments;
};

}  // namespace Platform::Skeleton
