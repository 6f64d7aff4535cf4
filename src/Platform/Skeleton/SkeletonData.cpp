/*
 * Computes the quad and texture corners of region attachments, stores attachments per slot in
 * skins, and finds parts of a skeleton by name. Place prepares both corner arrays in one shared
 * order, so drawing only has to run the offsets through a bone's matrix. Skins merge by walking
 * one and setting each entry in the other. Name searches are linear, and the first match wins.
 */
#include "Platform/Skeleton/SkeletonData.h"

#include <cmath>
#include <numbers>

namespace Platform::Skeleton {

void RegionAttachment::Place(const AtlasRegion& region)
{
    // The stored picture covers part of the original; scale original pixels to the attachment size.
    const float originalWidth = static_cast<float>(region.originalWidth > 0 ? region.originalWidth : region.width);
    // Without an original size the stored picture counts as the whole one.
    const float originalHeight = static_cast<float>(region.originalHeight > 0 ? region.originalHeight : region.height);
    // An empty picture gets scale 0 and so a quad without area, not a division by zero.
    const float pixelScaleX = originalWidth > 0.0f ? width / originalWidth * scaleX : 0.0f;
    const float pixelScaleY = originalHeight > 0.0f ? height / originalHeight * scaleY : 0.0f;
    // Starts at the untrimmed picture's edge and steps over the trimmed margin. With width 2,
    // original width 200, scale 1, offset 20 and stored width 100, a pixel is 0.01 units, left is
    // -1 + 0.2 = -0.8 and right is 0.2.
    const float left = -width / 2.0f * scaleX + static_cast<float>(region.offsetX) * pixelScaleX;
    const float bottom = -height / 2.0f * scaleY + static_cast<float>(region.offsetY) * pixelScaleY;
    const float right = left + static_cast<float>(region.width) * pixelScaleX;
    const float top = bottom + static_cast<float>(region.height) * pixelScaleY;
    const float radians = rotation * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const float corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        // Scale is already in the corners; rotation turns them about the untrimmed picture's
        // centre, which then moves to (x, y).
        offsets[i * 2] = corners[i][0] * cosine - corners[i][1] * sine + x;
        offsets[i * 2 + 1] = corners[i][0] * sine + corners[i][1] * cosine + y;
    }
    // Page coordinates have v downwards. An upright region: the picture's top-left at (u, v). A
    // rotated one lies a quarter turn counter-clockwise: its top edge runs up the area's left side.
    const float u = region.u, v = region.v, u2 = region.u2, v2 = region.v2;
    // Only the texture corners differ for a rotated region; its width and height were used above
    // as those of the upright picture. The top-left corner samples (u, v2) when rotated and (u, v)
    // when upright.
    if (region.rotate)
        uvs = {u2, v2, u, v2, u, v, u2, v};
    else
        uvs = {u, v2, u, v, u2, v, u2, v2};
}

void Skin::SetAttachment(int slot, std::string_view name, AttachmentPtr attachment)
{
    if (slot < 0) return;
    // Grows to reach the slot, leaving empty maps between: slot 5 in a new skin makes six.
    if (static_cast<std::size_t>(slot) >= m_slots.size()) m_slots.resize(static_cast<std::size_t>(slot) + 1);
    m_slots[static_cast<std::size_t>(slot)].insert_or_assign(std::string(name), std::move(attachment));
}

const AttachmentPtr& Skin::GetAttachment(int slot, std::string_view name) const
{
    // Gives misses a lasting object to refer to. A found reference points into the map, so copy
    // the pointer if the skin may change or go away.
    static const AttachmentPtr none;
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size()) return none;
    const auto& attachments = m_slots[static_cast<std::size_t>(slot)];
    const auto found = attachments.find(name);
    return found == attachments.end() ? none : found->second;
}

// The attachments themselves are shared, not duplicated, and entries of this skin that the other
// lacks remain.
void Skin::AddSkin(const Skin& other)
{
    other.ForEach([this](int slot, const std::string& name, const AttachmentPtr& attachment) {
        SetAttachment(slot, name, attachment);
    });
}

// The visitor must not add slots to the skin being walked, as resizing m_slots would break the
// loop.
void Skin::ForEach(const std::function<void(int, const std::string&, const AttachmentPtr&)>& visit) const
{
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot)
        for (const auto& [name, attachment] : m_slots[slot]) visit(static_cast<int>(slot), name, attachment);
}

// The pointer refers into the bones vector and holds only while that vector is neither resized nor
// destroyed.
const BoneData* SkeletonData::FindBone(std::string_view boneName) const
{
    for (const BoneData& bone : bones)
        if (bone.name == boneName) return &bone;
    return nullptr;
}

const SlotData* SkeletonData::FindSlot(std::string_view slotName) const
{
    for (const SlotData& slot : slots)
        if (slot.name == slotName) return &slot;
    return nullptr;
}

// Returns shared ownership, so the skin outlives the data if the caller keeps it. Entries must not
// be null, since each is dereferenced for its name.
SkinPtr SkeletonData::FindSkin(std::string_view skinName) const
{
    for (const SkinPtr& skin : skins)
        if (skin->Name() == skinName) return skin;
    return nullptr;
}

std::shared_ptr<const Animation> SkeletonData::FindAnimation(std::string_view animationName) const
{
    for (const auto& animation : animations)
        if (animation->Name() == animationName) return animation;
    return nullptr;
}

}  // namespace Platform::Skeleton
