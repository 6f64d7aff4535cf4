#pragma once
// The shared, read-only description of a skeleton: its bones, slots, skins, region attachments and
// animations in their setup pose, as read from the editor's JSON export (SkeletonJson.h). Any
// number of posed skeletons (Skeleton.h) share one SkeletonData.
//
// Units. Lengths and positions are skeleton units: editor pixels times the scale the data was read
// at (0.01 for the player, so one unit is 100 editor pixels). The bounds of the header stay in
// editor pixels, which are design pixels. Angles are degrees, counter-clockwise, y up.
#include "Platform/Render/Color.h"
#include "Platform/Skeleton/Animation.h"
#include "Platform/Skeleton/Atlas.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Skeleton {

// How a bone inherits its parent's transform.
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // index of the parent bone, -1 for the root
    float length = 0.0f;
    float x = 0.0f, y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float shearX = 0.0f, shearY = 0.0f;
    TransformMode transformMode = TransformMode::Normal;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    Color color = Color::White();  // straight alpha
    std::string attachmentName;    // setup attachment; empty: none
};

// A textured quad placed on its slot's bone.
struct RegionAttachment {
    std::string name;  // name within the skin
    std::string path;  // the atlas region it draws
    float x = 0.0f, y = 0.0f, rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float width = 0.0f, height = 0.0f;  // of the untrimmed picture, skeleton units
    Color color = Color::White();
    Image::ConstBitmapPtr texture;  // the region's page picture
    // In the bone's space, bottom-left, top-left, top-right, bottom-right of the stored picture
    // (trimmed margins removed).
    std::array<float, 8> offsets{};
    // Texture coordinates for the same corners.
    std::array<float, 8> uvs{};

    // Fills `offsets` and `uvs` from the region and the placement fields.
    void Place(const AtlasRegion& region);
};
using AttachmentPtr = std::shared_ptr<const RegionAttachment>;

// Attachments by slot and name. Skins are values: copy one to change it.
class Skin {
public:
    explicit Skin(std::string name) : m_name(std::move(name)) {}

    [[nodiscard]] const std::string& Name() const { return m_name; }
    void SetAttachment(int slot, std::string_view name, AttachmentPtr attachment);
    // Null when the skin has none of that name for the slot.
    [[nodiscard]] const AttachmentPtr& GetAttachment(int slot, std::string_view name) const;
    // Adds every attachment of `other`, replacing those of the same slot and name.
    void AddSkin(const Skin& other);
    // Every (slot, name, attachment), by slot then name.
    void ForEach(const std::function<void(int slot, const std::string& name, const AttachmentPtr&)>& visit) const;

private:
    std::string m_name;
    std::vector<std::map<std::string, AttachmentPtr, std::less<>>> m_slots;  // by slot index
};
using SkinPtr = std::shared_ptr<const Skin>;

class SkeletonData {
public:
    // Header.
    std::string name;     // where it was read from, for messages
    std::string version;  // editor version of the export
    std::string hash;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // bounds of the setup pose, editor pixels
    float fps = 30.0f;

    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;  // setup draw order
    std::vector<SkinPtr> skins;
    SkinPtr defaultSkin;  // the skin named "default", or null
    std::vector<std::shared_ptr<const Animation>> animations;
    std::shared_ptr<const Atlas> atlas;

    // Null (and no message) when missing.
    [[nodiscard]] const BoneData* FindBone(std::string_view boneName) const;
    [[nodiscard]] const SlotData* FindSlot(std::string_view slotName) const;
    [[nodiscard]] SkinPtr FindSkin(std::string_view skinName) const;
    [[nodiscard]] std::shared_ptr<const Animation> FindAnimation(std::string_view animationName) const;
};
using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

}  // namespace Platform::Skeleton
