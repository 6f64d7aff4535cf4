/*
 * Checks how a patch Element is merged into a target, how anims are carried over between lists,
 * and that deep clones own their data. The inputs are written as JSON and read through ReadRecord,
 * so keys missing from the text arrive as missing fields, which is what the merge rules depend on.
 * The tests then change the target or the clone and compare both sides. They share no state beyond
 * the ReadElement helper.
 */
#include "Render/Structs/Game/Element.h"
#include "Render/Structs/RecordJson.h"

#include <gtest/gtest.h>

using namespace Render::Structs;
using namespace Render::Structs::Game;

namespace {

// Reads one Element from JSON text. A failed read is reported with its text and gives a default
// Element, so the calling test goes on and its later expectations may fail as well.
Element ReadElement(const char* json)
{
    auto element = ReadRecord<Element>(json, "test");
    EXPECT_TRUE(element) << json;
    return element.value_or(Element{});
}

} // namespace

TEST(ElementMerge, SetFieldsReplaceAndBlankStyleTextsDoNot)
{
    Element target = ReadElement(R"({"_cid": "e", "type": "text", "text": "A", "url": "u",
        "style": {"left": "100", "top": "5", "anchor": [0, 1]}, "textStyle": {"color": "red"},
        "fadeIn": {"isActive": "true", "duration": "300"}, "newVolume": 0.5, "isPlaying": true})");
    // The patch mixes the kinds of value that merge differently: empty texts at the top level,
    // blank texts inside style and textStyle, an empty text in a fade, and fields that the merge
    // leaves alone.
    const Element patch = ReadElement(R"({"type": "img", "text": "", "style": {"left": "", "top": " ", "width": "9"},
        "textStyle": {"color": ""}, "fadeIn": {"duration": ""}, "isPlaying": false, "newVolume": 1,
        "component": {"id": "c"}})");
    Element::Merge(target, patch);

    EXPECT_EQ(target.text, "");       // an empty text replaces
    EXPECT_EQ(target.url, "u");       // a missing one does not
    EXPECT_EQ(target.type, "text");   // never changed
    // Inside style a blank text counts as not given, and that includes one of only spaces: left ""
    // and top " " keep "100" and "5", while width "9" is taken.
    EXPECT_EQ(target.style.left, "100");
    EXPECT_EQ(target.style.top, "5");
    EXPECT_EQ(target.style.width, "9");
    EXPECT_EQ(target.style.anchor, (std::vector<float>{0, 1}));
    EXPECT_EQ(target.textStyle.color, "red");
    EXPECT_EQ(target.fadeIn.isActive, "true");
    EXPECT_EQ(target.fadeIn.duration, ""); // fades replace whatever is set
    // isPlaying, newVolume and component stay the target's own. The patch says false, 1 and id
    // "c", yet the target keeps true, 0.5 and a component without an id.
    EXPECT_TRUE(target.isPlaying);
    EXPECT_EQ(target.newVolume, 0.5f);
    EXPECT_FALSE(target.component->id.has_value());
}

TEST(ElementMerge, ParamsAccumulateAndTheFrameSheetIsReplacedWhole)
{
    Element target;
    Element::Merge(target, ReadElement(R"({"params": {"x": 1}})"));
    Element::Merge(target, ReadElement(R"({"params": {"y": 2, "x": 3}})"));
    ASSERT_TRUE(target.paramsObj);
    // Params merge key by key: the second patch overwrites x, from 1 to 3, and adds y without
    // dropping anything.
    EXPECT_EQ(Json(*target.paramsObj), Json::parse(R"({"x": 3, "y": 2})"));

    target.config = ReadRecord<Animation>(R"({"meta": {"image": "a.png"}, "frames": {"f1": {}}})").value();
    // Only a patch whose config has frames replaces the sheet. This one has just a meta image, so
    // "a.png" stays; the next one has frames and no meta, so the old image disappears together
    // with frame f1.
    Element::Merge(target, ReadElement(R"({"config": {"meta": {"image": "b.png"}}})"));
    EXPECT_EQ(target.config->meta.image, "a.png"); // no frames in the patch: kept
    Element::Merge(target, ReadElement(R"({"config": {"frames": {"g": {}}}})"));
    EXPECT_FALSE(target.config->meta.image.has_value());
    EXPECT_EQ(target.config->frames->size(), 1u);
    EXPECT_TRUE(target.config->frames->contains("g"));
}

TEST(ElementMerge, AddDelArrayListUniqueAlwaysFollowsThePatch)
{
    Element target = ReadElement(R"({"addDelArrayList": {"key": "skins", "unique": true, "add": ["a"]}})");
    // The blank key and the missing add list leave the target's values, and del is filled from the
    // patch. The patch does not mention unique, which therefore falls back to false instead of
    // keeping true.
    Element::Merge(target, ReadElement(R"({"addDelArrayList": {"key": " ", "del": ["b"]}})"));
    EXPECT_EQ(target.addDelArrayList->key, "skins");
    EXPECT_FALSE(target.addDelArrayList->unique);
    EXPECT_EQ(target.addDelArrayList->add, (std::vector<std::string>{"a"}));
    EXPECT_EQ(target.addDelArrayList->del, (std::vector<std::string>{"b"}));

    target.addDelArrayList->unique = true;
    // Even a patch that has no addDelArrayList at all resets unique, so the flag never outlives a
    // merge.
    Element::Merge(target, Element{});
    EXPECT_FALSE(target.addDelArrayList->unique);
}

TEST(ElementMerge, ACloneSharesNothingWithItsSource)
{
    const Element source = ReadElement(R"({"_cid": "s", "type": "spine", "skins": ["a", "b"],
        "effects": [{"for": "fadeIn"}], "anims": [{"key": "idle"}], "params": {"p": {"deep": 1}},
        "component": {"id": "inline"}, "newVolume": 0.3, "isPlaying": true, "handoffConfig": {"actions": ["play"]}})");
    Element clone = Element::DeepClone(source);
    EXPECT_EQ(clone.type, "spine");
    EXPECT_EQ(clone._cid, "s");
    // Component, newVolume and isPlaying are set in the source but not carried into the clone,
    // which starts with no component, volume 0 and not playing.
    EXPECT_FALSE(clone.component.IsSet());
    EXPECT_EQ(clone.newVolume, 0.0f);
    EXPECT_FALSE(clone.isPlaying);

    // Each change below goes through a different nested container of the clone. If the two
    // elements shared one of them, the matching check on the source would fail.
    clone.skins->push_back("c");
    clone.effects->front().forString = "move";
    clone.anims->front().key = "run";
    (*clone.paramsObj)["p"]["deep"] = 2;
    clone.handoffConfig.actions->clear();
    EXPECT_EQ(source.skins->size(), 2u);
    EXPECT_EQ(source.effects->front().forString, "fadeIn");
    EXPECT_EQ(source.anims->front().key, "idle");
    EXPECT_EQ(source.paramsObj->at("p")["deep"], 1);
    EXPECT_EQ(source.handoffConfig.actions->size(), 1u);
}

TEST(ElementAnims, NewTracksBorrowOnlyTheOldNameByTrackId)
{
    auto read = [](const char* json) { return ReadElement(json).anims; };
    List<ElementAnim> anims = read(R"({"anims": [{"trackId": "0", "key": ""}, {"trackId": "2", "key": "run"},
                                                 {"trackId": "0", "key": "", "start": "5"}]})");
    // The old list holds track 0 twice, and the name must come from its first entry, "idle", not
    // "other". Track 1 has no new counterpart and is not added, so the result still has three
    // anims.
    const List<ElementAnim> old = read(R"({"anims": [{"trackId": "0", "key": "idle", "start": "9", "repeat": "3"},
                                                     {"trackId": "1", "key": "wave"}, {"trackId": "0", "key": "other"}]})");
    Element::MergeAnims(anims, old);
    ASSERT_EQ(anims->size(), 3u);
    EXPECT_EQ((*anims)[0].key, "idle");
    EXPECT_EQ((*anims)[0].start, std::nullopt); // the new track's own settings, also empty ones
    EXPECT_EQ((*anims)[0].repeat, std::nullopt);
    EXPECT_EQ((*anims)[1].key, "run");
    EXPECT_EQ((*anims)[2].key, "");             // track 0 was used by the first new anim
    EXPECT_EQ((*anims)[2].start, "5");

    // A missing new list stays missing. The old anims do not fill it.
    List<ElementAnim> none;
    Element::MergeAnims(none, old);
    EXPECT_FALSE(none.has_value());
}

TEST(ElementAnims, TrackLookupAndRepeat)
{
    const List<ElementAnim> anims = ReadElement(R"({"anims": [{"trackId": "0", "key": "a"}, {"trackId": "x", "key": "b"}]})").anims;
    // A track that is not in the list gives an anim without a key and with isActive false, so a
    // caller can tell it from a real one.
    const ElementAnim missing = ElementAnim::GetElementAnim(1, anims);
    EXPECT_FALSE(missing.key.has_value());
    EXPECT_FALSE(missing.isActive);
    EXPECT_EQ(ElementAnim::GetElementAnim(0, anims).key, "a");

    struct Case {
        Text repeat;
        int expected;
    };
    // Repeat is read as a whole number with spaces around it ignored, so " -1 " gives -1. Text
    // that is no number, an empty text and a missing one all give the caller's default, here 7.
    const Case cases[] = {{"2", 2}, {" -1 ", -1}, {"abc", 7}, {"", 7}, {std::nullopt, 7}};
    for (const Case& c : cases) {
        ElementAnim anim;
        anim.repeat = c.repeat;
        EXPECT_EQ(ElementAnim::GetTrackRepeat(anim, 7), c.expected) << c.repeat.value_or("(missing)");
    }
    ElementAnim noId;
    // A track id that is not a number counts as track 0.
    noId.trackId = "three";
    EXPECT_EQ(ElementAnim::GetTrackId(noId), 0);
}

TEST(PropAndEffect, DeepClonesOwnTheirValues)
{
    const Prop prop = ReadRecord<Prop>(R"({"default": {"a": [1]}, "list": ["x"], "t": [{"key": "k"}]})").value();
    // The JSON key "default" fills defaultValue. The copy's array and list are extended below, and
    // the source must still hold one item in each, which fails if the nested values are shared.
    Prop copy = Prop::DeepClone(prop);
    (*copy.defaultValue)["a"].push_back(2);
    copy.list->push_back("y");
    EXPECT_EQ(prop.defaultValue->at("a").size(), 1u);
    EXPECT_EQ(prop.list->size(), 1u);

    const Effect effect = ReadRecord<Effect>(R"({"params": {"k": {"v": 1}}})").value();
    // The same rule for an effect: the value changed lies two levels down, so copying only the
    // outer map by reference would show up here.
    Effect effectCopy = Effect::DeepClone(effect);
    (*effectCopy.paramsObj)["k"]["v"] = 2;
    EXPECT_EQ(effect.paramsObj->at("k")["v"], 1);
}
