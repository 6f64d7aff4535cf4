/*
 * Advances attached skeleton graphics frame by frame and turns their poses into textured
 * triangles. The frame hook calls UpdateAll, which runs Update on the enabled ones; that moves the
 * animation, recomputes the world matrices and asks for a redraw if something visible differs.
 * Draw only reads the finished pose and maps it to the screen. New data takes two steps,
 * SetSkeletonData and then Initialize. The list of live graphics has no lock, so attaching,
 * removing and updating belong on one thread.
 */
#include "Platform/Skeleton/SkeletonGraphic.h"

#include "Platform/Scene/Node.h"

#include <algorithm>
#include <vector>

namespace Platform::Skeleton {

namespace {

// Quads of one texture, gathered before they go into the draw list.
struct PendingBatch {
    Image::ConstBitmapPtr texture;
    std::vector<Render::Vertex> vertices;
    std::vector<int> indices;

    void Flush(const std::optional<Render::ClipRect>& clip, Render::DrawList& out)
    {
        // Nothing gathered means no draw call, which also covers the first texture switch of a
        // skeleton.
        if (!vertices.empty()) out.AddTriangles(texture, vertices, indices, clip);
        // Clearing keeps the vectors' memory for the next batch; the texture is left for the
        // caller to replace.
        vertices.clear();
        indices.clear();
    }
};

// Holds plain pointers without ownership, so a graphic has to leave the list before it is gone.
std::vector<SkeletonGraphic*>& Live()
{
    static std::vector<SkeletonGraphic*> live;
    return live;
}

}  // namespace

void AppendSkeletonTriangles(const Skeleton& skeleton, const Scene::Affine& skeletonToScreen, const Color& tint,
                             const std::optional<Render::ClipRect>& clip, Render::DrawList& out)
{
    // Kept between calls so that the vectors' memory is reused; one per thread, so threads do not
    // share it.
    thread_local PendingBatch batch;
    batch.texture = nullptr;
    batch.vertices.clear();
    batch.indices.clear();
    const Color base = skeleton.color * tint;
    const auto& slots = skeleton.Slots();
    const auto& bones = skeleton.Bones();
    for (const int slotIndex : skeleton.DrawOrder()) {
        const Slot& slot = slots[static_cast<std::size_t>(slotIndex)];
        const RegionAttachment* attachment = slot.attachment.get();
        if (!attachment || !attachment->texture) continue;
        const Color color = base * slot.color * attachment->color;
        // Skipped before the texture check, so an invisible slot does not split a batch.
        if (color.a <= 0.0f) continue;
        // Quads must keep the draw order, so only neighbours can share a batch: pages A, A, B, A
        // make three draw calls.
        if (attachment->texture != batch.texture) {
            batch.Flush(clip, out);
            batch.texture = attachment->texture;
        }
        const Bone& bone = bones[static_cast<std::size_t>(slot.data->bone)];
        // Indices count from the start of the batch. For its second quad first is 4, giving 4, 5,
        // 6 and 4, 6, 7.
        const int first = static_cast<int>(batch.vertices.size());
        // The draw list's quad order (top-left, top-right, bottom-right, bottom-left of the picture),
        // so a backend can tell an upright quad and copy it as a rectangle.
        for (const int corner : {1, 2, 3, 0}) {
            const float ox = attachment->offsets[static_cast<std::size_t>(corner * 2)];
            const float oy = attachment->offsets[static_cast<std::size_t>(corner * 2 + 1)];
            const Scene::Vec2 inSkeleton{bone.a * ox + bone.b * oy + bone.worldX, bone.c * ox + bone.d * oy + bone.worldY};
            const Scene::Vec2 onScreen = skeletonToScreen.Apply(inSkeleton);
            batch.vertices.push_back({{onScreen.x, onScreen.y},
                                      color,
                                      {attachment->uvs[static_cast<std::size_t>(corner * 2)],
                                       attachment->uvs[static_cast<std::size_t>(corner * 2 + 1)]}});
        }
        for (const int index : {0, 1, 2, 0, 2, 3}) batch.indices.push_back(first + index);
    }
    // The last batch has no texture change after it to send it out.
    batch.Flush(clip, out);
    // Lets go of the page picture, which the lasting batch would otherwise keep alive.
    batch.texture = nullptr;
}

// Covers a graphic destroyed while still listed; if OnRemoved already ran, the erase finds
// nothing.
SkeletonGraphic::~SkeletonGraphic() { std::erase(Live(), this); }

void SkeletonGraphic::OnAttached() { Live().push_back(this); }

void SkeletonGraphic::OnRemoved() { std::erase(Live(), this); }

void SkeletonGraphic::SetSkeletonData(SkeletonDataPtr data)
{
    m_data = std::move(data);
    Scene::Node::MarkChanged();
}

void SkeletonGraphic::Initialize(Overwrite overwrite)
{
    // Compares data pointers, so after SetSkeletonData with other data a plain Initialize
    // rebuilds.
    if (m_skeleton && m_builtFor == m_data && overwrite == Overwrite::No) return;
    m_state.reset();
    m_skeleton.reset();
    // A collected pose has at least the four skeleton colour values, so it can never equal this
    // empty one and the next check marks a change.
    m_seenPose.clear();
    m_seenAttachments.clear();
    m_builtFor = m_data;
    if (m_data) {
        m_skeleton = std::make_unique<Skeleton>(m_data);
        m_state = std::make_shared<AnimationState>(std::make_shared<AnimationStateData>(m_data));
    }
    Scene::Node::MarkChanged();
}

void SkeletonGraphic::Update(float seconds)
{
    if (!m_skeleton) return;
    // Listeners called during Apply may rebuild this graphic; hold what is being applied.
    const std::shared_ptr<AnimationState> state = m_state;
    Skeleton* skeleton = m_skeleton.get();
    state->Update(seconds);
    state->Apply(*skeleton);
    if (m_skeleton.get() != skeleton) return;  // rebuilt by a listener, which marked the change
    // Drawing reads world matrices only, so the applied local pose would not show without this
    // step.
    skeleton->UpdateWorldTransform();
    MarkChangedWhenPoseChanged();
}

// Flattens what is drawn into numbers and compares them with the last set: six per bone, five per
// slot and four for the skeleton's colour. Ten bones and eight slots make 60 + 40 + 4 = 104. The
// skeleton's own x and y count through the bones' world positions.
void SkeletonGraphic::MarkChangedWhenPoseChanged()
{
    if (!m_skeleton) return;
    std::vector<float> pose;
    pose.reserve(m_skeleton->Bones().size() * 6 + m_skeleton->Slots().size() * 5);
    for (const Bone& bone : m_skeleton->Bones()) pose.insert(pose.end(), {bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY});
    std::vector<const void*> attachments;
    attachments.reserve(m_skeleton->Slots().size());
    for (const int index : m_skeleton->DrawOrder()) {
        const Slot& slot = m_skeleton->Slots()[static_cast<std::size_t>(index)];
        // Written in draw order with the slot index, so a mere reordering also counts as a change.
        pose.insert(pose.end(), {static_cast<float>(index), slot.color.r, slot.color.g, slot.color.b, slot.color.a});
        // Attachments are compared by address and never dereferenced here.
        attachments.push_back(slot.attachment.get());
    }
    pose.insert(pose.end(), {m_skeleton->color.r, m_skeleton->color.g, m_skeleton->color.b, m_skeleton->color.a});
    // The comparison is exact, so even the smallest movement asks for a redraw.
    if (pose == m_seenPose && attachments == m_seenAttachments) return;
    m_seenPose = std::move(pose);
    m_seenAttachments = std::move(attachments);
    Scene::Node::MarkChanged();
}

void SkeletonGraphic::UpdateAll(float seconds)
{
    // A copy, because listeners run by Update may attach or remove graphics and so change the live
    // list during the walk.
    const std::vector<SkeletonGraphic*> snapshot = Live();
    for (SkeletonGraphic* graphic : snapshot) {
        const auto& live = Live();
        // Must come before the pointer is used: a graphic removed earlier in the walk may already
        // be destroyed.
        if (std::find(live.begin(), live.end(), graphic) == live.end()) continue;
        if (graphic->IsEnabledInTree()) graphic->Update(seconds);
    }
}

Engine::HookId SkeletonGraphic::AddFrameHook(Engine& engine)
{
    return engine.AddHook(FrameStep::Update, [&engine] {
        // Milliseconds to seconds: 16 becomes 0.016. Each hook advances every graphic by the full
        // delta, so adding two would play at double speed.
        UpdateAll(static_cast<float>(engine.GetClock().DeltaMs() / 1000.0));
    });
}

void SkeletonGraphic::Draw(Widgets::DrawContext& context) const
{
    if (!m_skeleton) return;
    const Color tint = TintFor(context);
    if (tint.a <= 0.0f) return;
    // Skeleton units -> node space (origin at the pivot) -> world (y up) -> draw list (y down).
    const Scene::Affine world =
        GetNode().Transform().LocalToWorld() * Scene::Affine{PixelsPerUnit, 0.0f, 0.0f, PixelsPerUnit, 0.0f, 0.0f};
    // Flips y by negating the terms that feed it and measuring from the top: on a screen 1080
    // high, world y 200 becomes 880.
    const Scene::Affine toScreen{world.a, -world.b, world.c, -world.d, world.tx, context.screenHeight - world.ty};
    AppendSkeletonTriangles(*m_skeleton, toScreen, tint, context.clip, context.list);
}

}  // namespace Platform::Skeleton
