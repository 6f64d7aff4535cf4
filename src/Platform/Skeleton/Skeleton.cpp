/*
 * Turns a skeleton's local pose into world matrices and resolves which attachment each slot shows.
 * The constructor makes one Bone and one Slot per data entry at the same index, so indices stored
 * in the data also address the live vectors. Setup values are then copied in and the matrices
 * computed. After a later change to a local pose, UpdateWorldTransform must run before the
 * matrices are read. Attachment lookups try the current skin first and then the default skin.
 */
#include "Platform/Skeleton/Skeleton.h"

#include "Platform/Core/Console.h"

#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace Platform::Skeleton {

namespace {

constexpr float DegreesToRadians = std::numbers::pi_v<float> / 180.0f;
constexpr float RadiansToDegrees = 180.0f / std::numbers::pi_v<float>;

float CosDegrees(float degrees) { return std::cos(degrees * DegreesToRadians); }
float SinDegrees(float degrees) { return std::sin(degrees * DegreesToRadians); }

}  // namespace

// Resets the local pose only; the world matrix keeps its former values until the next
// UpdateWorldTransform.
void Bone::SetToSetupPose()
{
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

// (a, c) is where the bone's x axis points, so a = 0, c = 1 gives 90. The result lies between -180
// and 180, so full turns are lost.
float Bone::WorldRotationX() const { return std::atan2(c, a) * RadiansToDegrees; }

Skeleton::Skeleton(SkeletonDataPtr data) : m_data(std::move(data))
{
    m_bones.reserve(m_data->bones.size());
    for (const BoneData& boneData : m_data->bones) {
        Bone bone;
        // Points into the shared data, which m_data keeps alive as long as this skeleton holds it.
        bone.data = &boneData;
        m_bones.push_back(bone);
    }
    m_slots.reserve(m_data->slots.size());
    for (const SlotData& slotData : m_data->slots) m_slots.push_back(Slot{&slotData, slotData.color, nullptr});
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name)
{
    for (Bone& bone : m_bones)
        if (bone.data->name == name) return &bone;
    return nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name)
{
    for (Slot& slot : m_slots)
        if (slot.data->name == name) return &slot;
    return nullptr;
}

void Skeleton::SetSkin(SkinPtr skin)
{
    // The same skin again leaves the slots alone, even those whose attachment was changed since.
    if (skin == m_skin) return;
    if (skin) {
        // m_skin is still the old skin throughout this loop; it is replaced only at the end.
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            Slot& slot = m_slots[i];
            const int index = static_cast<int>(i);
            if (m_skin) {
                // Keep what the slot shows when it came from the old skin and the new one has it too.
                if (!slot.attachment) continue;
                const AttachmentPtr& old = m_skin->GetAttachment(index, slot.attachment->name);
                // Compared by pointer: an attachment that came from the default skin or was put
                // there by other code is not the old skin's, so it stays.
                if (old != slot.attachment) continue;
                if (const AttachmentPtr& replacement = skin->GetAttachment(index, slot.attachment->name))
                    slot.attachment = replacement;
            } else if (!slot.data->attachmentName.empty()) {
                // Asks the new skin alone, without the default skin; a slot it has nothing for
                // keeps its present attachment.
                if (const AttachmentPtr& attachment = skin->GetAttachment(index, slot.data->attachmentName))
                    slot.attachment = attachment;
            }
        }
    }
    // With a null skin the loop is skipped, so slots go on showing what they had and only later
    // lookups change.
    m_skin = std::move(skin);
}

bool Skeleton::SetSkin(std::string_view skinName)
{
    SkinPtr skin = m_data->FindSkin(skinName);
    if (!skin) {
        Console::Error(fmt::format("skeleton {}: no skin named '{}'", m_data->name, skinName));
        return false;
    }
    SetSkin(std::move(skin));
    return true;
}

AttachmentPtr Skeleton::GetAttachment(int slot, std::string_view name) const
{
    // A null entry stored in the skin counts as missing and falls through to the default skin.
    if (m_skin)
        if (const AttachmentPtr& attachment = m_skin->GetAttachment(slot, name)) return attachment;
    if (m_data->defaultSkin) return m_data->defaultSkin->GetAttachment(slot, name);
    return nullptr;
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (Bone& bone : m_bones) bone.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose()
{
    m_drawOrder.resize(m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        // Back to the identity order 0, 1, 2 and so on, undoing any reordering.
        m_drawOrder[i] = static_cast<int>(i);
        slot.color = slot.data->color;
        // Looks the name up through the current skin, so the result depends on the skin set before
        // this call. In the constructor no skin is set yet and only the default skin can answer.
        slot.attachment = slot.data->attachmentName.empty()
                              ? nullptr
                              : GetAttachment(static_cast<int>(i), slot.data->attachmentName);
    }
}

void Skeleton::UpdateWorldTransform()
{
    // Each bone reads its parent's finished matrix, so a parent must stand before its children in
    // the vector; otherwise the child would use last time's matrix.
    for (Bone& bone : m_bones) UpdateBone(bone);
}

// Builds the bone's 2x2 matrix, with (a, c) as its x axis and (b, d) as its y axis, and its
// origin. The parent's matrix must already be up to date.
void Skeleton::UpdateBone(Bone& bone)
{
    // The bone's own rotation, scale and shear.
    const float rotationY = bone.rotation + 90.0f + bone.shearY;
    // The y axis has its own angle, 90 degrees ahead of x before shear. With no rotation or shear
    // and scale 1 this gives la = 1, lb = 0, lc = 0, ld = 1.
    const float la = CosDegrees(bone.rotation + bone.shearX) * bone.scaleX;
    const float lb = CosDegrees(rotationY) * bone.scaleY;
    const float lc = SinDegrees(bone.rotation + bone.shearX) * bone.scaleX;
    const float ld = SinDegrees(rotationY) * bone.scaleY;
    const int parentIndex = bone.data->parent;
    // A root has nothing to inherit, so it takes its local matrix whatever its transform mode.
    if (parentIndex < 0 || bone.data->transformMode == TransformMode::OnlyTranslation) {
        bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld;
    }
    if (parentIndex < 0) {
        // The skeleton's placement is added at roots only; children receive it through the
        // parent's worldX and worldY.
        bone.worldX = bone.x + x;
        bone.worldY = bone.y + y;
        return;
    }
    const Bone& parent = m_bones[static_cast<std::size_t>(parentIndex)];
    // Copies, because one mode below rewrites these values and the parent must stay unchanged.
    float pa = parent.a, pb = parent.b, pc = parent.c, pd = parent.d;
    // The origin goes through the parent's full matrix in every mode; the modes differ only in the
    // axes. Under a parent turned 90 degrees (pa = 0, pb = -1, pc = 1, pd = 0), a bone at (2, 0)
    // lands 2 above the parent's origin.
    bone.worldX = pa * bone.x + pb * bone.y + parent.worldX;
    bone.worldY = pc * bone.x + pd * bone.y + parent.worldY;

    switch (bone.data->transformMode) {
    case TransformMode::Normal: {
        // Parent matrix times local matrix. Two turns of 90 degrees give a = 0 * 0 + -1 * 1 = -1
        // and c = 1 * 0 + 0 * 1 = 0, a half turn.
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
        return;
    }
    case TransformMode::OnlyTranslation:
        return;
    case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale and shear, drop its rotation and any mirroring.
        float squared = pa * pa + pc * pc;
        float parentRotation = 0.0f;
        // Divides only when the parent's x axis is longer than about 0.01; a shorter one gives no
        // dependable direction.
        if (squared > 0.0001f) {
            // Rebuilds the y axis at right angles to x, keeping the parent's area; the absolute
            // value removes mirroring. A parent turned 90 degrees with scales 2 and 3 has pa = 0,
            // pb = -3, pc = 2, pd = 0, so the factor is 6 / 4 = 1.5 and pb becomes 3, pd 0.
            squared = std::fabs(pa * pd - pb * pc) / squared;
            pb = pc * squared;
            pd = pa * squared;
            parentRotation = std::atan2(pc, pa) * RadiansToDegrees;
        } else {
            pa = 0.0f;
            pc = 0.0f;
            parentRotation = 90.0f - std::atan2(pd, pb) * RadiansToDegrees;
        }
        // Takes the parent's rotation off first, because the multiplication below puts it back.
        const float rotationX = bone.rotation + bone.shearX - parentRotation;
        const float rotationY2 = bone.rotation + bone.shearY - parentRotation + 90.0f;
        const float ra = CosDegrees(rotationX) * bone.scaleX;
        const float rb = CosDegrees(rotationY2) * bone.scaleY;
        const float rc = SinDegrees(rotationX) * bone.scaleX;
        const float rd = SinDegrees(rotationY2) * bone.scaleY;
        bone.a = pa * ra - pb * rc;
        bone.b = pa * rb - pb * rd;
        bone.c = pc * ra + pd * rc;
        bone.d = pc * rb + pd * rd;
        return;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // Keep the parent's rotation, drop its scale: a unit-length frame along the parent's axes.
        const float cosine = CosDegrees(bone.rotation), sine = SinDegrees(bone.rotation);
        // The bone's x direction seen through the parent, from rotation alone; its shear and scale
        // are applied further down.
        float za = pa * cosine + pb * sine;
        float zc = pc * cosine + pd * sine;
        float length = std::sqrt(za * za + zc * zc);
        // A nearly zero length is not inverted, so a collapsed parent gives a collapsed bone
        // instead of a division by zero.
        if (length > 0.00001f) length = 1.0f / length;
        za *= length;
        zc *= length;
        length = std::sqrt(za * za + zc * zc);
        // A negative determinant means the parent mirrors. NoScale keeps that by reversing the y
        // axis; NoScaleOrReflection does not.
        if (bone.data->transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0.0f) length = -length;
        // The y axis is the x axis turned a quarter counter-clockwise: x at (1, 0) gives y at (0,
        // 1), or (0, -1) when mirrored.
        const float turn = std::numbers::pi_v<float> / 2.0f + std::atan2(zc, za);
        const float zb = std::cos(turn) * length;
        const float zd = std::sin(turn) * length;
        // Shear and scale only, since the rotation is already in za and zc.
        const float sa = CosDegrees(bone.shearX) * bone.scaleX;
        const float sb = CosDegrees(90.0f + bone.shearY) * bone.scaleY;
        const float sc = SinDegrees(bone.shearX) * bone.scaleX;
        const float sd = SinDegrees(90.0f + bone.shearY) * bone.scaleY;
        bone.a = za * sa + zb * sc;
        bone.b = za * sb + zb * sd;
        bone.c = zc * sa + zd * sc;
        bone.d = zc * sb + zd * sd;
        return;
    }
    }
}

}  // namespace Platform::Skeleton
