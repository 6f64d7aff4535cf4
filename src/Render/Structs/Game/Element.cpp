/*
 * Overlays one element record on another: values set in the patch go into the target, and fields
 * the patch leaves unset mostly keep what the target had. Element::Merge works through the fields
 * by group and passes nested records to their own Merge, where most style texts must also be
 * non-blank to count. DeepClone takes the same route into a fresh record, so a field left out of
 * the merge is lost in clones too. The ElementAnim functions find and combine animations by track
 * id.
 */
#include "Render/Structs/Game/Element.h"

#include <unordered_map>

namespace Render::Structs::Game {

namespace {

// A text, list or map field: the patch's value when it has one.
template <class Field> void ReplaceWhenSet(Field& target, const Field& patch)
{
    // Being set is enough: an empty text or an empty list in the patch still replaces the target's
    // value, which lets a patch clear a field.
    if (patch)
        target = patch;
}

void ReplaceWhenNotBlank(Text& target, const Text& patch)
{
    // Unlike ReplaceWhenSet, a blank text counts as no value here, so a patch cannot blank out
    // such a field.
    if (IsNotBlank(patch))
        target = patch;
}

// Merges a nested record only when either side holds one, so an unset one stays unset.
template <class T, class Merge> void MergeNested(Nested<T>& target, const Nested<T>& patch, Merge merge)
{
    if (patch.IsSet() || target.IsSet())
        merge(target.get(), patch.get());
}

} // namespace

void ElementStyle::Merge(ElementStyle& target, const ElementStyle& patch)
{
    ReplaceWhenSet(target.anchor, patch.anchor);
    // The member pointers spare one call per field; a new text field of the style takes part in
    // merging only once it is listed here.
    for (Text ElementStyle::*field :
         {&ElementStyle::opacity, &ElementStyle::left, &ElementStyle::top, &ElementStyle::width, &ElementStyle::height,
          &ElementStyle::visible, &ElementStyle::backgroundColor, &ElementStyle::angle, &ElementStyle::flipX,
          &ElementStyle::flipY, &ElementStyle::color, &ElementStyle::fontSize, &ElementStyle::textAlign,
          &ElementStyle::fontFamily, &ElementStyle::fontStyle, &ElementStyle::fontWeight,
          &ElementStyle::textStrokeColor, &ElementStyle::textStrokeWidth, &ElementStyle::overflow,
          &ElementStyle::alpha, &ElementStyle::align})
        ReplaceWhenNotBlank(target.*field, patch.*field);
}

void TextStyle::Merge(TextStyle& target, const TextStyle& patch)
{
    for (Text TextStyle::*field :
         {&TextStyle::left, &TextStyle::top, &TextStyle::color, &TextStyle::fontSize, &TextStyle::textAlign})
        ReplaceWhenNotBlank(target.*field, patch.*field);
}

void ElementFade::Merge(ElementFade& target, const ElementFade& patch)
{
    ReplaceWhenSet(target.isActive, patch.isActive);
    ReplaceWhenSet(target.duration, patch.duration);
}

void ElementAnimation::Merge(ElementAnimation& target, const ElementAnimation& patch)
{
    for (Text ElementAnimation::*field : {&ElementAnimation::autoplay, &ElementAnimation::delay,
                                          &ElementAnimation::repeatDelay, &ElementAnimation::repeat,
                                          &ElementAnimation::interval, &ElementAnimation::yoyo})
        ReplaceWhenSet(target.*field, patch.*field);
}

void HandoffConfig::Merge(HandoffConfig& target, const HandoffConfig& patch) { ReplaceWhenSet(target.actions, patch.actions); }

void AddDelArrayList::Merge(AddDelArrayList& target, const AddDelArrayList& patch)
{
    ReplaceWhenNotBlank(target.key, patch.key);
    // Taken over without a check, so the patch decides this even when it sets nothing else.
    target.unique = patch.unique;
    ReplaceWhenSet(target.add, patch.add);
    ReplaceWhenSet(target.del, patch.del);
}

ElementAnim ElementAnim::Empty()
{
    ElementAnim anim;
    anim.trackId.reset();
    anim.isActive = false;
    return anim;
}

// Only the key is protected from a blank value. The other fields are overwritten even when unset
// in `incoming`: an old repeat of "3" is gone if the incoming record has none.
void ElementAnim::Merge(ElementAnim& target, const ElementAnim& incoming)
{
    if (IsNotBlank(incoming.key))
        target.key = incoming.key;
    target.start = incoming.start;
    target.trackId = incoming.trackId;
    target.isActive = incoming.isActive;
    target.repeat = incoming.repeat;
    target.postCompleteAction = incoming.postCompleteAction;
}

int ElementAnim::GetTrackId(const ElementAnim& anim)
{
    int id = 0;
    // A missing or unreadable id becomes 0, so such an animation counts as being on track 0.
    return anim.trackId && TryParseInteger(*anim.trackId, id) ? id : 0;
}

int ElementAnim::GetTrackRepeat(const ElementAnim& anim, int elementRepeat)
{
    int repeat = 0;
    // The animation's own repeat wins when it parses as an integer; otherwise the value of the
    // element applies.
    return anim.repeat && TryParseInteger(*anim.repeat, repeat) ? repeat : elementRepeat;
}

ElementAnim ElementAnim::GetElementAnim(int trackIndex, const List<ElementAnim>& anims)
{
    if (anims) {
        for (const ElementAnim& anim : *anims) {
            // The first match in list order wins, and asking for track 0 also finds animations
            // without a usable id.
            if (GetTrackId(anim) == trackIndex)
                return anim;
        }
    }
    return Empty();
}

// Leaves `type` alone, so a patch cannot turn an element into another kind.
void Element::Merge(Element& target, const Element& patch)
{
    for (Text Element::*field :
         {&Element::_cid, &Element::isActive, &Element::groupId, &Element::handoffKey, &Element::url,
          &Element::autoplay, &Element::mode, &Element::delay, &Element::repeatDelay, &Element::repeat,
          &Element::volume, &Element::currentTime, &Element::forString, &Element::text, &Element::from,
          &Element::timeScale, &Element::mixDuration, &Element::gameLogFirst, &Element::gameLogOrder,
          &Element::gameLogResultOrder, &Element::texture, &Element::x, &Element::y, &Element::isWebPosition,
          &Element::fromName, &Element::toName, &Element::duration})
        ReplaceWhenSet(target.*field, patch.*field);

    // Lists are copied: a patched or cloned record never shares a list with its source.
    ReplaceWhenSet(target.effects, patch.effects);
    ReplaceWhenSet(target.t, patch.t);
    for (List<std::string> Element::*field : {&Element::stopTypeList, &Element::stopList, &Element::resumeList,
                                               &Element::pauseList, &Element::playList, &Element::skins})
        ReplaceWhenSet(target.*field, patch.*field);
    // Replaces the list as a whole; combining track by track is the separate work of MergeAnims.
    ReplaceWhenSet(target.anims, patch.anims);
    ReplaceWhenSet(target.anchor, patch.anchor);
    ReplaceWhenSet(target.waitForExecBeforeMountJobs, patch.waitForExecBeforeMountJobs);

    // The two ends are merged separately, so a patch may move one and keep the other.
    ReplaceWhenSet(target.abRepeat.a, patch.abRepeat.a);
    ReplaceWhenSet(target.abRepeat.b, patch.abRepeat.b);

    ElementStyle::Merge(target.style, patch.style);
    MergeNested(target.titleStyle, patch.titleStyle, ElementStyle::Merge);
    MergeNested(target.contentStyle, patch.contentStyle, ElementStyle::Merge);
    TextStyle::Merge(target.textStyle, patch.textStyle);
    ElementFade::Merge(target.fadeIn, patch.fadeIn);
    ElementFade::Merge(target.fadeOut, patch.fadeOut);
    MergeNested(target.animation, patch.animation, ElementAnimation::Merge);
    HandoffConfig::Merge(target.handoffConfig, patch.handoffConfig);
    MergeNested(target.addDelArrayList, patch.addDelArrayList, AddDelArrayList::Merge);

    // Params merge key by key: {a: 1, b: 2} patched with {b: 3, c: 4} gives {a: 1, b: 3, c: 4}. A
    // patch can therefore add or change keys but not remove them.
    if (patch.paramsObj) {
        if (!target.paramsObj)
            target.paramsObj.emplace();
        for (const auto& [key, value] : *patch.paramsObj)
            (*target.paramsObj)[key] = value;
    }

    // The frame sheet is swapped whole and only when the patch brings frames, so frames and meta
    // data stay from the same sheet.
    if (patch.config->frames)
        target.config = patch.config;
}

Element Element::DeepClone(const Element& source)
{
    Element clone;
    // Must be copied by hand, because Merge does not touch it.
    clone.type = source.type;
    Merge(clone, source);
    return clone;
}

// The new list sets the order and the members: old animations without a counterpart are not added,
// and new ones without a counterpart stay as they are.
void Element::MergeAnims(List<ElementAnim>& newAnims, const List<ElementAnim>& oldAnims)
{
    if (!newAnims || newAnims->empty() || !oldAnims || oldAnims->empty())
        return;
    std::unordered_map<std::string, const ElementAnim*> byTrack;
    // Keys are the raw id texts, with a missing id as "". For duplicates emplace keeps the first
    // old animation.
    for (const ElementAnim& old : *oldAnims)
        byTrack.emplace(old.trackId.value_or(""), &old);
    for (ElementAnim& anim : *newAnims) {
        auto found = byTrack.find(anim.trackId.value_or(""));
        if (found == byTrack.end())
            continue;
        // Starting from the old record lets its key survive when the new one is blank.
        ElementAnim merged = *found->second;
        ElementAnim::Merge(merged, anim);
        anim = std::move(merged);
        // Each old animation is used once, so a second new one with the same id stays unmerged.
        byTrack.erase(found);
    }
}

} // namespace Render::Structs::Game
