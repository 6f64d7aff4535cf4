#pragma once
// A posed skeleton: the bones' local pose and world transforms, the slots' colours and attachments,
// the draw order and the skin, over shared SkeletonData.
//
// A bone's world transform maps its own space to skeleton space (units, y up):
//   skeleton = (a * x + b * y + worldX, c * x + d * y + worldY)
// `UpdateWorldTransform` computes it for every bone, parents first, from the local pose
// (translate, then rotate, scale and shear), following each bone's transform mode.
#include "Platform/Skeleton/SkeletonData.h"

#include <string_view>
#include <vector>

namespace Platform::Skeleton {

struct Bone {
    const BoneData* data = nullptr;
    // Local pose.
    float x = 0.0f, y = 0.0f, rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    // World transform (valid after Skeleton::UpdateWorldTransform).
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, worldX = 0.0f, worldY = 0.0f;

    void SetToSetupPose();
    // Degrees of the bone's x axis in skeleton space.
    [[nodiscard]] float WorldRotationX() const;
};

struct Slot {
    const SlotData* data = nullptr;
    Color color = Color::White();
    AttachmentPtr attachment;  // null: nothing drawn
};

class Skeleton {
public:
    explicit Skeleton(SkeletonDataPtr data);

    [[nodiscard]] const SkeletonData& Data() const { return *m_data; }
    [[nodiscard]] const SkeletonDataPtr& DataPtr() const { return m_data; }

    [[nodiscard]] std::vector<Bone>& Bones() { return m_bones; }
    [[nodiscard]] const std::vector<Bone>& Bones() const { return m_bones; }
    [[nodiscard]] std::vector<Slot>& Slots() { return m_slots; }
    [[nodiscard]] const std::vector<Slot>& Slots() const { return m_slots; }
    // Slot indices, first drawn first.
    [[nodiscard]] std::vector<int>& DrawOrder() { return m_drawOrder; }
    [[nodiscard]] const std::vector<int>& DrawOrder() const { return m_drawOrder; }

    [[nodiscard]] Bone* FindBone(std::string_view name);
    [[nodiscard]] Slot* FindSlot(std::string_view name);

    [[nodiscard]] const SkinPtr& GetSkin() const { return m_skin; }
    // Takes a skin (null: none). Slots showing an attachment of the old skin show the new skin's
    // attachment of the same name, when it has one; without an old skin, slots with a setup
    // attachment take the new skin's. Call SetSlotsToSetupPose for the full setup look.
    void SetSkin(SkinPtr skin);
    // By name; an unknown name logs an error line and changes nothing (returns false).
    bool SetSkin(std::string_view skinName);
    // From the skin, else the data's default skin; null when neither has it.
    [[nodiscard]] AttachmentPtr GetAttachment(int slot, std::string_view name) const;

    void SetToSetupPose();
    void SetBonesToSetupPose();
    // Colours, setup attachments and the setup draw order.
    void SetSlotsToSetupPose();

    void UpdateWorldTransform();

    // Placement of the root in skeleton space, and a colour multiplied into every slot's.
    float x = 0.0f, y = 0.0f;
    Color color = Color::White();

private:
    void UpdateBone(Bone& bone);

    SkeletonDataPtr m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::vector<int> m_drawOrder;
    SkinPtr m_skin;
};

}  // namespace Platform::Skeleton
