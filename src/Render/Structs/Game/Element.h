#pragma once
// The element, job, pack and component records. They refer to one another (a job carries an element
// patch, an element carries jobs and an inline component, a component carries elements and jobs),
// so they share this header; Job.h, AppPack.h and Component.h include it.
//
// Sections: element settings records - pack and component - Element - job settings records - Job.
#include "Render/Structs/Game/Animation.h"
#include "Render/Structs/Game/Effect.h"
#include "Render/Structs/Game/I18nConfig.h"
#include "Render/Structs/Game/Prop.h"

namespace Render::Structs::Game {

struct Element;
struct Job;

// ---- element settings records ------------------------------------------------------------------

// Position, size and look; texts unless noted; a value may be a template, a position or size may
// end in "%".
struct ElementStyle {
    List<float> anchor;
    Text opacity;
    Text left;
    Text top;
    Text width;
    Text height;
    Text visible;
    Text backgroundColor;
    Text angle;
    Text flipX;
    Text flipY;
    Text color;
    Text fontSize;
    Text textAlign;
    Text fontFamily;
    Text fontStyle;
    Text fontWeight;
    Text textStrokeColor;
    Text textStrokeWidth;
    Text overflow;
    Text alpha;
    Text align;

    // `anchor` replaced when set; every text replaced when the patch's is not blank.
    static void Merge(ElementStyle& target, const ElementStyle& patch);
};

// Style of a button's text.
struct TextStyle {
    Text left;
    Text top;
    Text color;
    Text fontSize;
    Text textAlign;

    // Every field replaced when the patch's is not blank.
    static void Merge(TextStyle& target, const TextStyle& patch);
};

struct ElementFade {
    Text isActive; // flag
    Text duration; // ms

    static void Merge(ElementFade& target, const ElementFade& patch);
};

struct ElementAnimation {
    Text autoplay; // flag, true when missing
    Text delay;
    Text repeatDelay;
    Text repeat;
    Text interval;
    Text yoyo;

    [[nodiscard]] bool IsAutoplay() const { return ReadFlag(autoplay, true); }
    static void Merge(ElementAnimation& target, const ElementAnimation& patch);
};

// One track of a skeletal animation element.
struct ElementAnim {
    Text key;
    Text start;
    Text trackId = std::string("0"); // "0" when the key is missing
    bool isActive = true;            // true when the key is missing
    Text repeat;
    Text postCompleteAction;

    // An anim with every field empty (no track id, inactive).
    [[nodiscard]] static ElementAnim Empty();
    // `key` from the incoming one when that is not blank; every other field from the incoming one.
    static void Merge(ElementAnim& target, const ElementAnim& incoming);
    // `trackId` as an integer, 0 when it is not one.
    [[nodiscard]] static int GetTrackId(const ElementAnim& anim);
    // `repeat` as an integer, else the element's repeat count given.
    [[nodiscard]] static int GetTrackRepeat(const ElementAnim& anim, int elementRepeat);
    // The first anim whose track id equals the index of the skeleton track; none: `Empty()`.
    [[nodiscard]] static ElementAnim GetElementAnim(int trackIndex, const List<ElementAnim>& anims);
};

struct ABRepeat {
    Text a;
    Text b;
};

struct HandoffConfig {
    List<std::string> actions;

    static void Merge(HandoffConfig& target, const HandoffConfig& patch);
};

// Edit of one list field of an element, carried by element jobs.
struct AddDelArrayList {
    Text key;
    bool unique = false;
    List<std::string> add;
    List<std::string> del;

    static void Merge(AddDelArrayList& target, const AddDelArrayList& patch);
};

// ---- pack and component --------------------------------------------------------------------------

// A reusable pack of jobs or effects, listed in `app.packs` and also given as prop values.
struct AppPack {
    Text _cid;
    Text type; // "effects" for an effect pack; other words for job packs
    Text name;
    Text desc;
    Text scope;
    List<Job> jobs;
    List<Effect> effects;
    List<I18nConfig> t;
    Map<Prop> props;
    std::optional<JsonMap> __props;
    std::optional<JsonMap> __propsT;
};

struct AppPackLabel {
    Text name;
};

struct ComponentData {
    List<Job> jobs;
};

struct ComponentMetaEditorConfig {
    float width = 0;
    float height = 0;
};

struct ComponentMeta {
    ComponentMetaEditorConfig editorConfig;
};

// A reusable scene fragment shown by "component" elements.
struct Component {
    Text id;
    Text uuid;
    Text name;
    List<Element> elements;
    ComponentData data;
    Map<Prop> props;
    ComponentMeta meta;
    Text created_at;
    Text updated_at;
};

// Declared records without fields.
struct ElementClass {};
struct ElementEditorConfig {};

// ---- Element ---------------------------------------------------------------------------------

// One element of a scene, component or group; also the payload of element jobs and the sound
// entries of save rows. Flags, numbers and times are texts, interpreted where they are used.
// Settings that only some element kinds carry are `Nested` (read like the record itself).
struct Element {
    Text _cid;
    Text type;
    ElementStyle style;
    List<Effect> effects;
    Text mode;
    Text isActive;
    Text groupId;
    List<I18nConfig> t;
    Text handoffKey;
    HandoffConfig handoffConfig;
    Text url;
    Text autoplay;
    Text delay;
    Text repeatDelay;
    Text repeat;
    Text volume;
    ElementFade fadeIn;
    ElementFade fadeOut;
    List<std::string> stopTypeList;
    List<std::string> stopList;
    List<std::string> resumeList;
    List<std::string> pauseList;
    List<std::string> playList;
    Text currentTime;
    ABRepeat abRepeat;
    Text forString; // key "for"
    Text text;
    Text from;
    std::optional<JsonMap> paramsObj; // key "params"
    Nested<ElementAnimation> animation;
    Nested<Animation> config;
    List<ElementAnim> anims;
    List<std::string> skins;
    Text timeScale;
    Text mixDuration;
    Nested<ElementStyle> titleStyle;
    Nested<ElementStyle> contentStyle;
    Text gameLogFirst;
    Text gameLogOrder;
    Text gameLogResultOrder;
    Text texture;
    Text x;
    Text y;
    List<float> anchor;
    float newVolume = 0;
    bool isPlaying = false;
    Text isWebPosition;
    Nested<Component> component;
    List<Job> waitForExecBeforeMountJobs;
    Text fromName;
    Text toName;
    Text duration;
    Nested<AddDelArrayList> addDelArrayList;
    TextStyle textStyle;

    // True when `isActive` is missing, else the flag rule.
    [[nodiscard]] bool IsActive() const { return ReadFlag(isActive, true); }
    [[nodiscard]] bool IsWebPosition() const { return ReadFlag(isWebPosition, true); }

    // Lays the patch over the target: set fields replace, nested settings merge field by field.
    // `type`, `component`, `newVolume` and `isPlaying` are never changed.
    static void Merge(Element& target, const Element& patch);
    // A new element with the source's `type` into which the source is merged: it owns all its
    // lists and has no inline component, `newVolume` or `isPlaying`.
    [[nodiscard]] static Element DeepClone(const Element& source);
    // Carries old track settings into the tracks of a new configuration, matched by `trackId`.
    static void MergeAnims(List<ElementAnim>& newAnims, const List<ElementAnim>& oldAnims);
};

// ---- job settings records ------------------------------------------------------------------------

// Arguments of "sys" jobs; texts, templates allowed.
struct JobArgs {
    Text key;
    Text code;
    Text open;
    Text volume;
    Text type;
    Text width;
    Text height;
    Text delay;
    Text checkpoint;
    Text autoplayByType;
    Text autoplayAdditionalDelay;
    Text playtime;
    Text playtimeMs;
};

struct JobFrom {
    JsonValue from;
};

struct JobCondition {
    JobFrom a;
    JobFrom b;
    Text op;
};

// One branch.
struct JobIf {
    Text _cid;
    Text type; // "oneOf": the first true condition takes the branch; other words need all
    Text to;
    List<JobCondition> conds;
    List<Job> jobs;
};

struct JobElse {
    Text to;
    List<Job> jobs;
};

struct JobScene {
    Text autoplayByType;
    Text autoplayAdditionalDelay;
};

struct KeyboardConfig {
    Text type; // "all", "any", "sequential" or "partial"
    List<std::string> keys;
    int minKeys = 0;
};

struct EnableLongPress {
    bool isActive = false;
    int interval = 0; // ms between repetitions
};

struct AlsoExecInCertainLifecycle {
    Text lifecycle;
    Text mode; // "prepend" or "append"
};

// ---- Job -----------------------------------------------------------------------------------------

// One job of a life-cycle list, a binding, a branch or a pack.
struct Job {
    Text _cid;
    Text type = std::string("bind"); // "bind" when the key is missing; null leaves it empty
    Text isActive;
    Text renderOnTemplatePath;
    Text renderOnSceneType;
    Text delay;
    Text repeat;
    List<I18nConfig> t;
    KeyboardConfig keyboardConfig;
    EnableLongPress enableLongPress;
    List<AlsoExecInCertainLifecycle> alsoExecInCertainLifecycle;
    JobFrom from;
    Text to;
    Text name;
    Text forString; // key "for"
    List<JobIf> ifs;
    JobElse elseObj; // key "else"
    Text eventName;  // key "event"
    Text element;
    List<Job> jobs;
    List<Effect> effects;
    bool useAsync = false;
    Text action;
    Nested<Element> payload;
    Text command;
    Nested<JobArgs> args;
    Text key;
    JobScene scene;
    std::optional<JsonMap> paramsObj; // key "params"
    Text openURL;
    int __sortOrder = 0;
    Nested<AppPack> __pack;

    // True when `isActive` is missing, else the flag rule.
    [[nodiscard]] bool IsActive() const { return ReadFlag(isActive, true); }
};

} // namespace Render::Structs::Game
