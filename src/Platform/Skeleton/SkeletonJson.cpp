/*
 * Turns a JSON skeleton export into a SkeletonData, one section after another. ReadSkeletonJson
 * parses the text, checks the version in the header, then runs the bone, slot, skin and animation
 * readers in that order, because the later ones look up by name what the earlier ones stored. A
 * Reading travels through them with the scale and the set of skipped features. A broken bone or
 * slot reference comes back as a failed Status and ends the load, while trouble in a skin or
 * animation is printed and costs just the part concerned. The skipped features become one warning
 * at the end.
 */
#include "Platform/Skeleton/SkeletonJson.h"

#include "Platform/Core/Console.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <set>

// Contents: 1. value helpers  2. bones and slots  3. skins  4. animations  5. the reader

namespace Platform::Skeleton {

namespace {

using Json = nlohmann::json;

// ---- 1. Value helpers ------------------------------------------------------------------------

float Number(const Json& object, const char* key, float fallback)
{
    // A value of the wrong type counts as missing, so "x": "12" gives the fallback instead of an
    // exception from get. Looking up a key in JSON that is not an object finds nothing either, so
    // callers need not test for that first.
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<float>() : fallback;
}

// Follows the same rule as Number. An empty string in the file is returned as it stands, not
// replaced by the fallback, so callers that need a name test for empty themselves.
std::string Text(const Json& object, const char* key, std::string fallback = {})
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// The result points into the parsed document and lives as long as the root in ReadSkeletonJson. A
// key that holds null still gives a pointer; nullptr means there is no such key.
const Json* Member(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Iterates the keys of an object member (nothing when missing or not an object).
template <class Visit>
void ForEachMember(const Json* object, Visit&& visit)
{
    // nlohmann::json keeps object members sorted by key, so visits run in name order, not file
    // order: a bone's timelines arrive as rotate, scale, shear, translate. A return inside a
    // visitor ends that one visit, which is how the readers below leave out one entry and go on
    // with the next.
    if (!object || !object->is_object()) return;
    for (auto it = object->begin(); it != object->end(); ++it) visit(it.key(), it.value());
}

// Holds what the readers share during one load. Error prints at once, on each call, while Skip
// just records: forty meshes leave a single "meshes" entry for the final warning.
class Reading {
public:
    Reading(std::string_view name, float scale) : name(name), scale(scale) {}

    void Error(std::string_view what) const { Console::Error(fmt::format("skeleton {}: {}", name, what)); }
    void Skip(std::string what) { skipped.insert(std::move(what)); }

    // "RRGGBBAA" (or "RRGGBB") to a colour; white with an error line when malformed.
    Color ReadColor(const Json& object, const char* key, std::string_view where) const
    {
        // An absent, empty or non-string colour is white without an error line; the message is
        // kept for text that is there but cannot be read.
        const std::string text = Text(object, key);
        if (text.empty()) return Color::White();
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // may hold for bytes above 127. This test also keeps std::stoi below from throwing on text
        // that is not hex.
        const bool hex = std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex || (text.size() != 8 && text.size() != 6)) {
            Error(fmt::format("{}: colour '{}' is not RRGGBBAA", where, text));
            return Color::White();
        }
        // Channel i reads the two digits at position 2i: in "FF800040" channel 1 reads "80", which
        // is 128 / 255, about 0.5. With six digits channel 3 would start at position 6, past the
        // end, so alpha becomes 1.
        const auto channel = [&text](std::size_t i) {
            return i * 2 < text.size() ? static_cast<float>(std::stoi(text.substr(i * 2, 2), nullptr, 16)) / 255.0f : 1.0f;
        };
        return {channel(0), channel(1), channel(2), channel(3)};
    }

    // A view, not a copy: the text behind it must outlive the Reading, as the argument of
    // ReadSkeletonJson does.
    std::string_view name;
    float scale;
    std::set<std::string> skipped;
};

// An absent mode arrives as empty text and means normal, with no message. The comparison is exact,
// so "noscale" gets an error line, yet the bone still loads.
TransformMode ReadTransformMode(const std::string& text, Reading& reading, std::string_view bone)
{
    if (text.empty() || text == "normal") return TransformMode::Normal;
    if (text == "onlyTranslation") return TransformMode::OnlyTranslation;
    if (text == "noRotationOrReflection") return TransformMode::NoRotationOrReflection;
    if (text == "noScale") return TransformMode::NoScale;
    if (text == "noScaleOrReflection") return TransformMode::NoScaleOrReflection;
    reading.Error(fmt::format("bone '{}': unknown transform '{}', read as normal", bone, text));
    return TransformMode::Normal;
}

// ---- 2. Bones and slots ----------------------------------------------------------------------

Status ReadBones(const Json& root, SkeletonData& data, Reading& reading)
{
    // A missing bone list is no failure here, but any slot then fails in ReadSlots, since there is
    // no bone for it to name.
    const Json* bones = Member(root, "bones");
    if (!bones || !bones->is_array()) return {};
    for (const Json& bone : *bones) {
        BoneData boneData;
        // This is the position the bone gets from the push_back at the end of the loop. Slots and
        // timelines refer to bones by it, so index and position must stay equal.
        boneData.index = static_cast<int>(data.bones.size());
        boneData.name = Text(bone, "name");
        if (boneData.name.empty())
            return Failure(fmt::format("skeleton {}: bone {} has no name", reading.name, boneData.index));
        if (const std::string parent = Text(bone, "parent"); !parent.empty()) {
            // The lookup sees just the bones stored so far, so a parent has a smaller index than
            // its child, and a bone that names itself or a later one fails. A single pass in index
            // order therefore meets parents first.
            const BoneData* parentData = data.FindBone(parent);
            if (!parentData)
                return Failure(fmt::format("skeleton {}: bone '{}' names the parent '{}', which is not a bone before it",
                                           reading.name, boneData.name, parent));
            boneData.parent = parentData->index;
        }
        // Distances take the scale; angles and factors do not. At 0.01 a length of 250 becomes
        // 2.5, while a rotation of 90 stays 90.
        boneData.length = Number(bone, "length", 0.0f) * reading.scale;
        boneData.x = Number(bone, "x", 0.0f) * reading.scale;
        boneData.y = Number(bone, "y", 0.0f) * reading.scale;
        boneData.rotation = Number(bone, "rotation", 0.0f);
        // Scale factors default to 1, the neutral value for a factor; 0 would collapse the bone.
        boneData.scaleX = Number(bone, "scaleX", 1.0f);
        boneData.scaleY = Number(bone, "scaleY", 1.0f);
        boneData.shearX = Number(bone, "shearX", 0.0f);
        boneData.shearY = Number(bone, "shearY", 0.0f);
        boneData.transformMode = ReadTransformMode(Text(bone, "transform"), reading, boneData.name);
        // The bone is still stored like the others, because leaving it out would break children
        // and slots that name it. Comparing with true lets "skin": false pass without a note.
        if (bone.contains("skin") && bone["skin"] == true) reading.Skip("skin-specific bones");
        data.bones.push_back(std::move(boneData));
    }
    return {};
}

// Must run after ReadBones, since a slot stores the index of its bone. A slot without a bone name
// looks up empty text, and ReadBones stores no bone with an empty name, so the load ends as for an
// unknown bone.
Status ReadSlots(const Json& root, SkeletonData& data, Reading& reading)
{
    const Json* slots = Member(root, "slots");
    if (!slots || !slots->is_array()) return {};
    for (const Json& slot : *slots) {
        SlotData slotData;
        // Skins, slot timelines and draw order keys address the slot by this position in the list.
        slotData.index = static_cast<int>(data.slots.size());
        slotData.name = Text(slot, "name");
        const std::string boneName = Text(slot, "bone");
        const BoneData* bone = data.FindBone(boneName);
        if (!bone)
            return Failure(fmt::format("skeleton {}: slot '{}' names the bone '{}', which does not exist", reading.name,
                                       slotData.name, boneName));
        slotData.bone = bone->index;
        slotData.color = reading.ReadColor(slot, "color", fmt::format("slot '{}'", slotData.name));
        // Kept as a name and not checked here, because the skins that hold the attachments are
        // read later.
        slotData.attachmentName = Text(slot, "attachment");
        // The slot is kept in both cases below; just its dark colour or blend mode is dropped.
        if (slot.contains("dark")) reading.Skip("dark slot colours");
        if (const std::string blend = Text(slot, "blend", "normal"); blend != "normal") reading.Skip("blend modes");
        data.slots.push_back(std::move(slotData));
    }
    return {};
}

// ---- 3. Skins --------------------------------------------------------------------------------

void ReadAttachment(Skin& skin, int slot, const std::string& key, const Json& map, const SkeletonData& data,
                    const Atlas& atlas, Reading& reading)
{
    // The early exits are of two sorts: known kinds that are not read go to the skip set, while an
    // unknown kind is printed with its place. A map without a type is a region.
    const std::string type = Text(map, "type", "region");
    const std::string where = fmt::format("skin '{}', slot '{}', attachment '{}'", skin.Name(),
                                          data.slots[static_cast<std::size_t>(slot)].name, key);
    if (type == "mesh" || type == "linkedmesh") return reading.Skip("meshes");
    if (type == "path") return reading.Skip("path attachments");
    if (type == "boundingbox" || type == "point" || type == "clipping") return reading.Skip(type + " attachments");
    if (type != "region") return reading.Error(fmt::format("{}: unknown attachment kind '{}'; left out", where, type));

    auto attachment = std::make_shared<RegionAttachment>();
    attachment->name = key;
    // The region name falls back from "path" to "name" to the key: key "hand" with name "glove"
    // and no path looks up the region "glove". The attachment's own name stays "hand", the key it
    // is filed under in the skin.
    attachment->path = Text(map, "path", Text(map, "name", key));
    const AtlasRegion* region = atlas.FindRegion(attachment->path);
    if (!region)
        return reading.Error(fmt::format("{}: the atlas has no region '{}'; left out", where, attachment->path));
    attachment->x = Number(map, "x", 0.0f) * reading.scale;
    attachment->y = Number(map, "y", 0.0f) * reading.scale;
    attachment->rotation = Number(map, "rotation", 0.0f);
    attachment->scaleX = Number(map, "scaleX", 1.0f);
    attachment->scaleY = Number(map, "scaleY", 1.0f);
    // Without a size in the export the region's original size is used, and it is scaled like a
    // written one: an originalWidth of 200 at scale 0.01 gives 2.
    attachment->width = Number(map, "width", static_cast<float>(region->originalWidth)) * reading.scale;
    attachment->height = Number(map, "height", static_cast<float>(region->originalHeight)) * reading.scale;
    attachment->color = reading.ReadColor(map, "color", where);
    attachment->texture = atlas.Pages()[static_cast<std::size_t>(region->page)].texture;
    // Keep this after the assignments above, so that offset, rotation, scale and size have their
    // final values when the region is placed.
    attachment->Place(*region);
    skin.SetAttachment(slot, key, std::move(attachment));
}

// Needs the slots, because attachments are filed by slot index. Nothing here fails the load: an
// unknown slot name costs that slot's attachments, and a bad attachment costs itself.
void ReadSkins(const Json& root, SkeletonData& data, const Atlas& atlas, Reading& reading)
{
    const Json* skins = Member(root, "skins");
    if (!skins) return;
    // The load goes on without skins, and the animations are still read.
    if (!skins->is_array()) return reading.Error("'skins' is not a list (an export of another version?)");
    for (const Json& skinMap : *skins) {
        auto skin = std::make_shared<Skin>(Text(skinMap, "name", "default"));
        for (const char* constraintList : {"bones", "ik", "transform", "path"})
            if (skinMap.contains(constraintList)) reading.Skip("skin bones and constraints");
        ForEachMember(Member(skinMap, "attachments"), [&](const std::string& slotName, const Json& attachments) {
            const SlotData* slot = data.FindSlot(slotName);
            if (!slot) return reading.Error(fmt::format("skin '{}' names the slot '{}', which does not exist", skin->Name(), slotName));
            ForEachMember(&attachments, [&](const std::string& key, const Json& map) {
                ReadAttachment(*skin, slot->index, key, map, data, atlas, reading);
            });
        });
        // A skin without a name counts as "default", and the last one so named wins. This copy
        // must come before the move below, which leaves the local pointer empty.
        if (skin->Name() == "default") data.defaultSkin = skin;
        data.skins.push_back(std::move(skin));
    }
}

// ---- 4. Animations ---------------------------------------------------------------------------

Curve ReadCurve(const Json& key)
{
    // A missing or unrecognised "curve" leaves the kind as Curve's own default.
    Curve curve;
    const Json* value = Member(key, "curve");
    if (!value) return curve;
    if (value->is_string() && value->get<std::string>() == "stepped") {
        curve.kind = Curve::Kind::Stepped;
    } else if (value->is_number()) {
        // Here the controls are spread over four members: "curve": 0.25 with "c3": 0.75 gives the
        // points (0.25, 0) and (0.75, 1), as c2 defaults to 0 and c4 to 1.
        curve.kind = Curve::Kind::Bezier;
        curve.cx1 = value->get<float>();
        curve.cy1 = Number(key, "c2", 0.0f);
        curve.cx2 = Number(key, "c3", 1.0f);
        curve.cy2 = Number(key, "c4", 1.0f);
    } else if (value->is_array() && value->size() == 4 &&
               std::all_of(value->begin(), value->end(), [](const Json& n) { return n.is_number(); })) {
        // The list form holds all four controls in order. The tests for size and type come first
        // because get throws on an element that is not a number.
        curve.kind = Curve::Kind::Bezier;
        curve.cx1 = (*value)[0].get<float>();
        curve.cy1 = (*value)[1].get<float>();
        curve.cx2 = (*value)[2].get<float>();
        curve.cy2 = (*value)[3].get<float>();
    }
    // Bezier x controls outside 0..1 would fold time back on itself.
    curve.cx1 = std::clamp(curve.cx1, 0.0f, 1.0f);
    // The y controls are not clamped, so a curve may overshoot its end value: a cy2 of 1.3 stays,
    // while a cx2 of 1.3 becomes 1.
    curve.cx2 = std::clamp(curve.cx2, 0.0f, 1.0f);
    return curve;
}

// Keys in ascending time order; a key earlier than the one before is an error.
template <class Add>
bool ReadKeys(const Json& keys, std::string_view where, Reading& reading, Add&& add)
{
    // Hands each usable key to add, which builds the caller's timeline. The result is false just
    // when there is no list at all; after an order error it is true, because the keys already
    // added stay.
    if (!keys.is_array()) {
        reading.Error(fmt::format("{}: keys are not a list; left out", where));
        return false;
    }
    // Starts below zero so that a first key at 0 passes the order test.
    float last = -1.0f;
    for (const Json& key : keys) {
        if (!key.is_object()) continue;
        const float time = Number(key, "time", 0.0f);
        // Equal times pass: keys at 0, 0.5, 0.5 and 0.3 deliver three and stop at the fourth. A
        // key without a time counts as 0, so it ends the list when it follows a later key.
        if (time < last) {
            reading.Error(fmt::format("{}: key at {} s comes after one at {} s; the rest is left out", where, time, last));
            return true;
        }
        last = time;
        add(time, key);
    }
    return true;
}

// Appends to out, the list that the slot and draw order readers of the same animation also fill.
// An unknown bone or timeline type is left out alone, and its neighbours are still read.
void ReadBoneTimelines(const Json& bones, const SkeletonData& data, Reading& reading, std::string_view animation,
                       std::vector<std::unique_ptr<Timeline>>& out)
{
    ForEachMember(&bones, [&](const std::string& boneName, const Json& timelines) {
        const BoneData* bone = data.FindBone(boneName);
        if (!bone)
            return reading.Error(fmt::format("animation '{}' names the bone '{}', which does not exist", animation, boneName));
        ForEachMember(&timelines, [&](const std::string& type, const Json& keys) {
            // Each branch sets the kind or leaves the visitor, so it has a value below. The
            // fallback stands for a missing x or y, 1 for scale and 0 otherwise, and valueScale
            // brings just translations to skeleton units.
            TimelineKind kind;
            float fallback = 0.0f, valueScale = 1.0f;
            if (type == "rotate") {
                kind = TimelineKind::Rotate;
            } else if (type == "translate") {
                kind = TimelineKind::Translate, valueScale = reading.scale;
            } else if (type == "scale") {
                kind = TimelineKind::Scale, fallback = 1.0f;
            } else if (type == "shear") {
                kind = TimelineKind::Shear;
            } else {
                return reading.Error(fmt::format("animation '{}', bone '{}': unknown timeline '{}'; left out", animation, boneName, type));
            }
            auto timeline = std::make_unique<BoneTimeline>(kind, bone->index);
            const std::string where = fmt::format("animation '{}', bone '{}', {}", animation, boneName, type);
            ReadKeys(keys, where, reading, [&](float time, const Json& key) {
                if (kind == TimelineKind::Rotate) {
                    // "angle"; some exports write "value".
                    const float angle = Number(key, "angle", Number(key, "value", 0.0f));
                    timeline->AddKey(time, angle, 0.0f, ReadCurve(key));
                } else {
                    // At scale 0.01 a translate key with x 50 and no y is stored as (0.5, 0), and
                    // a scale key with x 2 and no y as (2, 1).
                    timeline->AddKey(time, Number(key, "x", fallback) * valueScale, Number(key, "y", fallback) * valueScale,
                                     ReadCurve(key));
                }
            });
            // A timeline that received no key is dropped, so the animation holds none without
            // frames.
            if (timeline->FrameCount() > 0) out.push_back(std::move(timeline));
        });
    });
}

// Works like ReadBoneTimelines, but each type has its own timeline class, so each branch builds,
// fills and stores its own.
void ReadSlotTimelines(const Json& slots, const SkeletonData& data, Reading& reading, std::string_view animation,
                       std::vector<std::unique_ptr<Timeline>>& out)
{
    ForEachMember(&slots, [&](const std::string& slotName, const Json& timelines) {
        const SlotData* slot = data.FindSlot(slotName);
        if (!slot)
            return reading.Error(fmt::format("animation '{}' names the slot '{}', which does not exist", animation, slotName));
        ForEachMember(&timelines, [&](const std::string& type, const Json& keys) {
            const std::string where = fmt::format("animation '{}', slot '{}', {}", animation, slotName, type);
            if (type == "attachment") {
                auto timeline = std::make_unique<AttachmentTimeline>(slot->index);
                ReadKeys(keys, where, reading, [&](float time, const Json& key) {
                    const Json* name = Member(key, "name");
                    // A null, absent or non-string name becomes nullopt, which keeps a key without
                    // an attachment apart from one that names it. No curve is read, since a name
                    // cannot be blended.
                    timeline->AddKey(time, name && name->is_string() ? std::optional(name->get<std::string>()) : std::nullopt);
                });
                if (timeline->FrameCount() > 0) out.push_back(std::move(timeline));
            } else if (type == "color") {
                auto timeline = std::make_unique<ColorTimeline>(slot->index);
                ReadKeys(keys, where, reading, [&](float time, const Json& key) {
                    // A malformed colour is reported under this timeline's place, and the key
                    // stays, as white.
                    const Color color = reading.ReadColor(key, "color", where);
                    timeline->AddKey(time, color.r, color.g, color.b, color.a, ReadCurve(key));
                });
                if (timeline->FrameCount() > 0) out.push_back(std::move(timeline));
            } else if (type == "twoColor") {
                reading.Skip("two-colour timelines");
            } else {
                reading.Error(fmt::format("{}: unknown timeline; left out", where));
            }
        });
    });
}

// Draw order keys list moved slots as {slot, offset}; every other slot keeps its relative order.
void ReadDrawOrder(const Json& keys, const SkeletonData& data, Reading& reading, std::string_view animation,
                   std::vector<std::unique_ptr<Timeline>>& out)
{
    const int slotCount = static_cast<int>(data.slots.size());
    auto timeline = std::make_unique<DrawOrderTimeline>();
    const std::string where = fmt::format("animation '{}', draw order", animation);
    ReadKeys(keys, where, reading, [&](float time, const Json& key) {
        const Json* offsets = Member(key, "offsets");
        // A key without offsets moves nothing; it is stored with an empty order instead of a
        // written-out one.
        if (!offsets || !offsets->is_array() || offsets->empty()) return timeline->AddKey(time, {});
        // Each place in order holds the index of the slot that goes there, or -1 while free. The
        // list unchanged gathers the slots that are not moved, in ascending order.
        std::vector<int> order(static_cast<std::size_t>(slotCount), -1);
        std::vector<int> unchanged;
        int original = 0;
        for (const Json& offset : *offsets) {
            const SlotData* slot = data.FindSlot(Text(offset, "slot"));
            // The offset counts places from the slot's own index, so slot 1 with offset 2 goes to
            // place 3.
            const int target = slot ? slot->index + static_cast<int>(Number(offset, "offset", 0.0f)) : -1;
            // Moved slots must come in ascending index and once each, since original has already
            // passed a repeated or earlier one. A target must lie within the list and still be
            // free. The return drops this key alone, and ReadKeys goes on with the next.
            if (!slot || slot->index < original || target < 0 || target >= slotCount ||
                order[static_cast<std::size_t>(target)] != -1) {
                return reading.Error(fmt::format("{}: key at {} s moves slots inconsistently; left out", where, time));
            }
            while (original != slot->index) unchanged.push_back(original++);
            order[static_cast<std::size_t>(target)] = original++;
        }
        while (original < slotCount) unchanged.push_back(original++);
        // Fills the free places from the back. With slots 0 to 3 and slot 0 moved by 2, order[2]
        // is 0 and unchanged is 1, 2, 3; places 3, 1 and 0 then take 3, 2 and 1, giving 1, 2, 0,
        // 3. There are as many free places as unchanged slots, so back() never meets an empty
        // list.
        for (int i = slotCount - 1; i >= 0; --i) {
            if (order[static_cast<std::size_t>(i)] != -1) continue;
            order[static_cast<std::size_t>(i)] = unchanged.back();
            unchanged.pop_back();
        }
        timeline->AddKey(time, std::move(order));
    });
    if (timeline->FrameCount() > 0) out.push_back(std::move(timeline));
}

void ReadAnimations(const Json& root, SkeletonData& data, Reading& reading)
{
    ForEachMember(Member(root, "animations"), [&](const std::string& name, const Json& map) {
        std::vector<std::unique_ptr<Timeline>> timelines;
        if (const Json* bones = Member(map, "bones")) ReadBoneTimelines(*bones, data, reading, name, timelines);
        if (const Json* slots = Member(map, "slots")) ReadSlotTimelines(*slots, data, reading, name, timelines);
        // Both spellings are accepted; a map that has both can yield two draw order timelines.
        for (const char* key : {"drawOrder", "draworder"})
            if (const Json* keys = Member(map, key)) ReadDrawOrder(*keys, data, reading, name, timelines);
        for (const char* key : {"ik", "transform", "path"})
            if (map.contains(key)) reading.Skip("constraint timelines");
        if (map.contains("deform")) reading.Skip("deform timelines");
        if (map.contains("events")) reading.Skip("events");
        // The longest timeline sets the duration, worked out before the list is moved away. An
        // animation with no timeline left is still stored, with duration 0.
        float duration = 0.0f;
        for (const auto& timeline : timelines) duration = std::max(duration, timeline->Duration());
        data.animations.push_back(std::make_shared<const Animation>(name, std::move(timelines), duration));
    });
}

}  // namespace

// ---- 5. The reader ---------------------------------------------------------------------------

Result<SkeletonDataPtr> ReadSkeletonJson(std::string_view json, std::shared_ptr<const Atlas> atlas, float scale,
                                         std::string_view name)
{
    if (!atlas) return Failure(fmt::format("skeleton {}: no atlas", name));
    // The last argument turns exceptions off, so a syntax error yields a discarded value, which
    // the next line tests.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded()) return Failure(fmt::format("skeleton {}: the file is not valid JSON", name));
    if (!root.is_object()) return Failure(fmt::format("skeleton {}: the file is not a JSON object", name));

    auto data = std::make_shared<SkeletonData>();
    data->name = std::string(name);
    data->atlas = atlas;
    const Json* header = Member(root, "skeleton");
    // The header's version field carries the editor version the file was exported with.
    data->version = header && header->is_object() ? Text(*header, "spine") : std::string();
    // The added dot keeps "3.80" out while "3.8.99" passes.
    const bool supported = data->version == SupportedVersion ||
                           data->version.starts_with(std::string(SupportedVersion) + ".");
    if (!supported)
        return Failure(fmt::format("skeleton {}: exported by editor version '{}'; only version {} exports are read",
                                   name, data->version.empty() ? "(none)" : data->version, SupportedVersion));
    // The header may be dereferenced from here on: if it were missing or not an object, the
    // version would be empty and the function would have returned above.
    data->hash = Text(*header, "hash");
    data->x = Number(*header, "x", 0.0f);
    data->y = Number(*header, "y", 0.0f);
    data->width = Number(*header, "width", 0.0f);
    data->height = Number(*header, "height", 0.0f);
    data->fps = Number(*header, "fps", 30.0f);

    Reading reading(name, scale);
    // Failures leave here before the skip list is printed, so a failed load gives its error
    // without that warning.
    if (Status bones = ReadBones(root, *data, reading); !bones) return Failure(bones.Error());
    if (Status slots = ReadSlots(root, *data, reading); !slots) return Failure(slots.Error());
    for (const char* constraints : {"ik", "transform", "path"})
        if (root.contains(constraints)) reading.Skip("constraints");
    if (root.contains("events")) reading.Skip("events");
    ReadSkins(root, *data, *atlas, reading);
    ReadAnimations(root, *data, reading);

    // The set has removed repeats and sorted the names, so the text reads like "events, meshes".
    if (!reading.skipped.empty()) {
        std::string list;
        for (const std::string& part : reading.skipped) list += (list.empty() ? "" : ", ") + part;
        Console::Warning(fmt::format("skeleton {}: skipped what this runtime does not read: {}", name, list));
    }
    return SkeletonDataPtr(std::move(data));
}

Result<SkeletonDataPtr> ReadSkeletonFile(std::string_view assetName, std::string_view contents,
                                         std::shared_ptr<const Atlas> atlas, float scale)
{
    // Decided by the name alone, before the contents are looked at, so the message can say what to
    // do instead of reporting bad JSON.
    if (assetName.ends_with(".skel"))
        return Failure(fmt::format("skeleton {}: binary skeleton data is not read; export the skeleton as JSON", assetName));
    return ReadSkeletonJson(contents, std::move(atlas), scale, assetName);
}

}  // namespace Platform::Skeleton
