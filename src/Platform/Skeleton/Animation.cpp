/*
 * Samples keyed values at a time and blends them into a skeleton's bones, slots and draw order.
 * Animation::Apply wraps the time and hands it to each timeline in turn; the timeline finds the
 * key at or before that time, moves towards the next key along the curve where its kind can be
 * interpolated, and mixes or sets the result. Keys must be added in ascending time, since the
 * lookup is a binary search. A timeline without keys leaves the skeleton alone.
 */
#include "Platform/Skeleton/Animation.h"

#include "Platform/Skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace Platform::Skeleton {

float WrapDegrees(float degrees)
{
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    // fmod keeps the sign of its first argument, so negative angles need this shift: -190 gives
    // -10, then 350, then 170. 180 itself comes out as -180.
    if (degrees < 0.0f) degrees += 360.0f;
    return degrees - 180.0f;
}

float Curve::Percent(float t) const
{
    switch (kind) {
    case Kind::Linear:
        return t;
    case Kind::Stepped:
        // Stays at the first key's value; the jump comes when KeyAt moves on to the next key.
        return 0.0f;
    case Kind::Bezier:
        break;
    }
    // x(s) = 3(1-s)^2 s cx1 + 3(1-s) s^2 cx2 + s^3 rises from 0 to 1 for control x in 0..1; find the
    // s where it meets t (Newton's steps from s = t, bisection when they stall), then read y(s).
    const auto cubic = [](float s, float p1, float p2) {
        const float inverse = 1.0f - s;
        return 3.0f * inverse * inverse * s * p1 + 3.0f * inverse * s * s * p2 + s * s * s;
    };
    // The ends are answered exactly, without the solver's rounding.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float Precision = 1e-6f;
    float s = t;
    for (int i = 0; i < 8; ++i) {
        const float error = cubic(s, cx1, cx2) - t;
        if (std::fabs(error) < Precision) return cubic(s, cy1, cy2);
        const float inverse = 1.0f - s;
        // The derivative dx/ds. Where the curve is nearly flat, the division below would throw s
        // far away, so that case goes to bisection.
        const float slope = 3.0f * inverse * inverse * cx1 + 6.0f * inverse * s * (cx2 - cx1) + 3.0f * s * s * (1.0f - cx2);
        if (std::fabs(slope) < Precision) break;
        s -= error / slope;
        if (s < 0.0f || s > 1.0f) break;
    }
    float low = 0.0f, high = 1.0f;
    s = t;
    // x rises with s, so the root stays between low and high. After the first pass each one at
    // least halves the bracket, and 24 passes bring it to about 1e-7, below Precision.
    for (int i = 0; i < 24; ++i) {
        const float x = cubic(s, cx1, cx2);
        if (std::fabs(x - t) < Precision) break;
        if (x < t)
            low = s;
        else
            high = s;
        s = (low + high) / 2.0f;
    }
    return cubic(s, cy1, cy2);
}

int Timeline::KeyAt(float time) const
{
    // upper_bound finds the first key later than `time`, so one less is the wanted key: with keys
    // at 0, 0.5 and 1, time 0.5 gives index 1. Of keys that share a time the last one wins.
    const auto after = std::upper_bound(m_times.begin(), m_times.end(), time);
    return static_cast<int>(after - m_times.begin()) - 1;
}

namespace {

// The fraction of the way from key `key` to the next one at `time`.
float FractionBetween(const std::vector<float>& times, const std::vector<Curve>& curves, int key, float time)
{
    const auto index = static_cast<std::size_t>(key);
    const float start = times[index], end = times[index + 1];
    // Two keys at one time would divide by zero, hence the 1. The clamp covers a time before the
    // first key, which ValueAt can pass in.
    const float t = end > start ? (time - start) / (end - start) : 1.0f;
    return curves[index].Percent(std::clamp(t, 0.0f, 1.0f));
}

}  // namespace

// ---- Bone timelines --------------------------------------------------------------------------

void BoneTimeline::AddKey(float time, float valueX, float valueY, Curve curve)
{
    m_times.push_back(time);
    m_values.push_back(valueX);
    m_values.push_back(valueY);
    m_curves.push_back(curve);
}

// Needs at least one key; Apply checks that first. From the last key on, its values are held. A
// rotation from 170 to -170 has a delta of -340, which wraps to 20, so halfway it is 180 and not
// 0.
std::pair<float, float> BoneTimeline::ValueAt(float time) const
{
    const int key = std::max(KeyAt(time), 0);
    const auto index = static_cast<std::size_t>(key) * 2;
    if (static_cast<std::size_t>(key) + 1 >= m_times.size()) return {m_values[index], m_values[index + 1]};
    const float fraction = FractionBetween(m_times, m_curves, key, time);
    float deltaX = m_values[index + 2] - m_values[index];
    if (Kind() == TimelineKind::Rotate) deltaX = WrapDegrees(deltaX);  // the short way between keys
    return {m_values[index] + deltaX * fraction, m_values[index + 1] + (m_values[index + 3] - m_values[index + 1]) * fraction};
}

void BoneTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection) const
{
    if (m_times.empty()) return;
    Bone& bone = skeleton.Bones()[static_cast<std::size_t>(Target())];
    const BoneData& setup = *bone.data;
    // The property pair of this kind, as (current, setup) references.
    float* currentX = nullptr;
    float* currentY = nullptr;
    float setupX = 0.0f, setupY = 0.0f;
    switch (Kind()) {
    case TimelineKind::Rotate:
        currentX = &bone.rotation, setupX = setup.rotation;
        break;
    case TimelineKind::Translate:
        currentX = &bone.x, currentY = &bone.y, setupX = setup.x, setupY = setup.y;
        break;
    case TimelineKind::Scale:
        currentX = &bone.scaleX, currentY = &bone.scaleY, setupX = setup.scaleX, setupY = setup.scaleY;
        break;
    case TimelineKind::Shear:
        currentX = &bone.shearX, currentY = &bone.shearY, setupX = setup.shearX, setupY = setup.shearY;
        break;
    default:
        return;
    }

    // Before the first key there is no keyed value to use: Setup resets outright, whatever alpha
    // is, First moves towards setup by alpha, and Replace and Add leave the bone as it is.
    if (time < m_times.front()) {
        if (blend == MixBlend::Setup) {
            *currentX = setupX;
            if (currentY) *currentY = setupY;
        } else if (blend == MixBlend::First) {
            *currentX += (Kind() == TimelineKind::Rotate ? WrapDegrees(setupX - *currentX) : setupX - *currentX) * alpha;
            if (currentY) *currentY += (setupY - *currentY) * alpha;
        }
        return;
    }

    const auto [keyX, keyY] = ValueAt(time);
    // Rotation differences are wrapped so that the bone turns the short way: from 350 towards 10
    // at alpha 0.5 the difference is -340, wrapped to 20, and the bone ends at 360. The stored
    // angle itself is not wrapped.
    if (Kind() == TimelineKind::Rotate) {
        switch (blend) {
        case MixBlend::Setup:
            bone.rotation = setupX + WrapDegrees(keyX) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            bone.rotation += WrapDegrees(keyX + setupX - bone.rotation) * alpha;
            break;
        case MixBlend::Add:
            bone.rotation += WrapDegrees(keyX) * alpha;
            break;
        }
        return;
    }
    // Translate and shear keys add to the setup values, scale keys multiply them.
    const bool multiplies = Kind() == TimelineKind::Scale;
    // Both forms give an absolute target, so the blends below treat them alike: setup scale 2 with
    // key 1.5 targets 3, and Add at alpha 0.5 then adds 0.5.
    const float targetX = multiplies ? setupX * keyX : setupX + keyX;
    const float targetY = multiplies ? setupY * keyY : setupY + keyY;
    switch (blend) {
    case MixBlend::Setup:
        *currentX = setupX + (targetX - setupX) * alpha;
        *currentY = setupY + (targetY - setupY) * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        *currentX += (targetX - *currentX) * alpha;
        *currentY += (targetY - *currentY) * alpha;
        break;
    case MixBlend::Add:
        *currentX += (targetX - setupX) * alpha;
        *currentY += (targetY - setupY) * alpha;
        break;
    }
}

// ---- Slot timelines --------------------------------------------------------------------------

void ColorTimeline::AddKey(float time, float r, float g, float b, float a, Curve curve)
{
    m_times.push_back(time);
    m_values.insert(m_values.end(), {r, g, b, a});
    m_curves.push_back(curve);
}

void ColorTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection) const
{
    if (m_times.empty()) return;
    Slot& slot = skeleton.Slots()[static_cast<std::size_t>(Target())];
    const Color setup = slot.data->color;
    const auto mixInto = [alpha](Color& color, const Color& target) {
        color = {color.r + (target.r - color.r) * alpha, color.g + (target.g - color.g) * alpha,
                 color.b + (target.b - color.b) * alpha, color.a + (target.a - color.a) * alpha};
    };
    if (time < m_times.front()) {
        if (blend == MixBlend::Setup)
            slot.color = setup;
        else if (blend == MixBlend::First)
            mixInto(slot.color, setup);
        return;
    }
    const int key = KeyAt(time);
    const auto index = static_cast<std::size_t>(key) * 4;
    Color target{m_values[index], m_values[index + 1], m_values[index + 2], m_values[index + 3]};
    if (static_cast<std::size_t>(key) + 1 < m_times.size()) {
        const float fraction = FractionBetween(m_times, m_curves, key, time);
        target = {target.r + (m_values[index + 4] - target.r) * fraction,
                  target.g + (m_values[index + 5] - target.g) * fraction,
                  target.b + (m_values[index + 6] - target.b) * fraction,
                  target.a + (m_values[index + 7] - target.a) * fraction};
    }
    if (alpha >= 1.0f) {
        slot.color = target;
        return;
    }
    // Setup starts from the setup colour, so repeated calls with a partial alpha give the same
    // colour instead of creeping towards the key.
    if (blend == MixBlend::Setup) slot.color = setup;
    mixInto(slot.color, target);
}

void AttachmentTimeline::AddKey(float time, std::optional<std::string> attachmentName)
{
    m_times.push_back(time);
    m_names.push_back(std::move(attachmentName));
}

void AttachmentTimeline::Show(Skeleton& skeleton, const std::optional<std::string>& name) const
{
    Slot& slot = skeleton.Slots()[static_cast<std::size_t>(Target())];
    slot.attachment = name ? skeleton.GetAttachment(Target(), *name) : nullptr;
}

void AttachmentTimeline::Apply(Skeleton& skeleton, float time, float, MixBlend blend, MixDirection direction) const
{
    if (m_times.empty()) return;
    const Slot& slot = skeleton.Slots()[static_cast<std::size_t>(Target())];
    const std::optional<std::string> setupName =
        slot.data->attachmentName.empty() ? std::nullopt : std::optional<std::string>(slot.data->attachmentName);
    // An attachment cannot fade, so an entry that is mixing out with Setup gives the slot back at
    // once, whatever its alpha and time.
    if (direction == MixDirection::Out && blend == MixBlend::Setup) {
        Show(skeleton, setupName);
        return;
    }
    if (time < m_times.front()) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) Show(skeleton, setupName);
        return;
    }
    Show(skeleton, m_names[static_cast<std::size_t>(KeyAt(time))]);
}

void DrawOrderTimeline::AddKey(float time, std::vector<int> order)
{
    m_times.push_back(time);
    m_orders.push_back(std::move(order));
}

void DrawOrderTimeline::Apply(Skeleton& skeleton, float time, float, MixBlend blend, MixDirection direction) const
{
    if (m_times.empty()) return;
    std::vector<int>& drawOrder = skeleton.DrawOrder();
    const auto setupOrder = [&drawOrder] {
        for (std::size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = static_cast<int>(i);
    };
    if (direction == MixDirection::Out && blend == MixBlend::Setup) {
        setupOrder();
        return;
    }
    if (time < m_times.front()) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) setupOrder();
        return;
    }
    const std::vector<int>& order = m_orders[static_cast<std::size_t>(KeyAt(time))];
    // A key whose length differs from the slot count, such as the empty one, falls back to setup
    // order, so the length of drawOrder stays unchanged.
    if (order.size() == drawOrder.size())
        drawOrder = order;
    else
        setupOrder();
}

// ---- Animation -------------------------------------------------------------------------------

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : m_name(std::move(name)), m_timelines(std::move(timelines)), m_duration(duration)
{
    // Reads the member, since the parameter has been moved from. The set makes HasTimeline a
    // lookup instead of a walk over the timelines.
    for (const auto& timeline : m_timelines) m_propertyIds.insert(timeline->PropertyId());
}

void Animation::Apply(Skeleton& skeleton, float time, bool loop, float alpha, MixBlend blend,
                      MixDirection direction) const
{
    // With a duration of 2, time 5 poses at 1. A zero duration is left alone, as fmod by zero
    // gives NaN.
    if (loop && m_duration > 0.0f) time = std::fmod(time, m_duration);
    for (const auto& timeline : m_timelines) timeline->Apply(skeleton, time, alpha, blend, direction);
}

const std::shared_ptr<const Animation>& Animation::Empty()
{
    // One shared instance, so its address can serve as a key in the mix table.
    static const std::shared_ptr<const Animation> empty =
        std::make_shared<const Animation>("<empty>", std::vector<std::unique_ptr<Timeline>>{}, 0.0f);
    return empty;
}

}  // namespace Platform::Skeleton
