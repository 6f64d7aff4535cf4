#pragma once
// Animations: named sets of timelines, each keying one property of one bone or slot (or the draw
// order) over time. Between two keys a value follows the first key's curve: linear, stepped (holds
// until the next key) or a cubic bezier through (0, 0), (cx1, cy1), (cx2, cy2), (1, 1) whose x is
// the fraction of the time between the keys and y the fraction of the value change.
//
// Key values are relative to the setup pose, as exported: rotate and shear keys add to the setup
// values, translate keys add (in skeleton units), scale keys multiply.
//
// Applying a timeline with an alpha mixes its value into the skeleton's current value:
//   Setup    from the setup value:        value = setup + (key - setup) * alpha
//   First    from the current value; before the first key it returns to the setup value
//   Replace  from the current value; before the first key nothing changes
//   Add      the key's offset from setup, times alpha, is added
// Attachment and draw order timelines do not mix: they set, or (Out direction with Setup) return
// to the setup pose.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Platform::Skeleton {

class Skeleton;

enum class MixBlend : std::uint8_t { Setup, First, Replace, Add };
enum class MixDirection : std::uint8_t { In, Out };

struct Curve {
    enum class Kind : std::uint8_t { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    float cx1 = 0.0f, cy1 = 0.0f, cx2 = 1.0f, cy2 = 1.0f;

    // The value fraction at time fraction `t` (0..1).
    [[nodiscard]] float Percent(float t) const;
};

enum class TimelineKind : std::uint8_t { Rotate, Translate, Scale, Shear, Attachment, Color, DrawOrder };

class Timeline {
public:
    Timeline(TimelineKind kind, int target) : m_kind(kind), m_target(target) {}
    virtual ~Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    [[nodiscard]] TimelineKind Kind() const { return m_kind; }
    // The bone or slot index (0 for the draw order).
    [[nodiscard]] int Target() const { return m_target; }
    // Equal for two timelines exactly when they key the same property.
    [[nodiscard]] int PropertyId() const { return (static_cast<int>(m_kind) << 24) | m_target; }
    [[nodiscard]] float Duration() const { return m_times.empty() ? 0.0f : m_times.back(); }
    [[nodiscard]] std::size_t FrameCount() const { return m_times.size(); }

    virtual void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction) const = 0;

protected:
    // The last key at or before `time` (-1 when `time` is before the first key).
    [[nodiscard]] int KeyAt(float time) const;

    std::vector<float> m_times;  // ascending

private:
    TimelineKind m_kind;
    int m_target;
};

// Rotate (one value: degrees), translate, scale and shear (two values: x, y) of one bone.
class BoneTimeline final : public Timeline {
public:
    BoneTimeline(TimelineKind kind, int bone) : Timeline(kind, bone) {}
    void AddKey(float time, float valueX, float valueY, Curve curve);
    // The keyed values at `time` (before the first key: the first key's).
    [[nodiscard]] std::pair<float, float> ValueAt(float time) const;
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction) const override;

private:
    std::vector<float> m_values;  // two per key
    std::vector<Curve> m_curves;  // one per key: towards the next key
};

// Colour of one slot (straight alpha).
class ColorTimeline final : public Timeline {
public:
    explicit ColorTimeline(int slot) : Timeline(TimelineKind::Color, slot) {}
    void AddKey(float time, float r, float g, float b, float a, Curve curve);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction) const override;

private:
    std::vector<float> m_values;  // four per key
    std::vector<Curve> m_curves;
};

// The attachment shown in one slot; an absent name shows none.
class AttachmentTimeline final : public Timeline {
public:
    explicit AttachmentTimeline(int slot) : Timeline(TimelineKind::Attachment, slot) {}
    void AddKey(float time, std::optional<std::string> attachmentName);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction) const override;

private:
    void Show(Skeleton& skeleton, const std::optional<std::string>& name) const;
    std::vector<std::optional<std::string>> m_names;
};

// The order slots are drawn in; an empty order is the setup order.
class DrawOrderTimeline final : public Timeline {
public:
    DrawOrderTimeline() : Timeline(TimelineKind::DrawOrder, 0) {}
    // `order[i]` is the slot drawn i-th.
    void AddKey(float time, std::vector<int> order);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction) const override;

private:
    std::vector<std::vector<int>> m_orders;
};

class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] float Duration() const { return m_duration; }
    [[nodiscard]] const std::vector<std::unique_ptr<Timeline>>& Timelines() const { return m_timelines; }
    [[nodiscard]] bool HasTimeline(int propertyId) const { return m_propertyIds.contains(propertyId); }

    // Poses `skeleton` at `time` (wrapped into the duration when `loop`).
    void Apply(Skeleton& skeleton, float time, bool loop, float alpha, MixBlend blend, MixDirection direction) const;

    // The animation with no timelines and no duration that tracks mix out to.
    [[nodiscard]] static const std::shared_ptr<const Animation>& Empty();

private:
    std::string m_name;
    std::vector<std::unique_ptr<Timeline>> m_timelines;
    std::set<int> m_propertyIds;
    float m_duration;
};

// Degrees into [-180, 180).
[[nodiscard]] float WrapDegrees(float degrees);

}  // namespace Platform::Skeleton
