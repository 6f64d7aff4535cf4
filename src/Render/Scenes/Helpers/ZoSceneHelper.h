#pragma once
// Stateless helpers shared by the scene and the component elements: the element factory, the
// formatting of element records, props resolution and translation, and the element and audio jobs.
//
// Sources: ZoSceneHelper.cpp (the factory and the group conversion), Format.cpp (bounds, record
// and style formatting), Props.cpp (props, element and job translation), ElementJobs.cpp (element
// and audio jobs). Main thread only.
#include "Render/Scenes/ZoScene/IAnimationRunner.h"
#include "Render/Structs/Game/Element.h"

#include "Platform/Core/Task.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Render::Components {
class IElementCollection;
}

namespace Render::Components::GameObjects {
class ZoGameObject;
}

namespace Render::Scenes {
class ZoScene;
}

namespace Render::Scenes::Helpers {

class ZoSceneHelper {
public:
    using Element = Structs::Game::Element;
    using Job = Structs::Game::Job;
    using Effect = Structs::Game::Effect;
    using JsonMap = Structs::Game::JsonMap;
    using ElementPtr = std::shared_ptr<Components::GameObjects::ZoGameObject>;
    using Maker = std::function<ElementPtr(ZoScene& scene, const Element& record)>;
    using RunnerPtr = std::shared_ptr<IAnimationRunner>;
    // The owner's effect preparation: a runner for the element and the effects, or null.
    using PrepareElementEffectsFunc =
        std::function<RunnerPtr(const ElementPtr& element, const std::vector<Effect>& effects)>;
    // The owner's element maker: a new object made from the record and registered with the owner.
    using AddGameObjectFunc = std::function<ElementPtr(const Element& record)>;
    // The owner's job-list runner.
    using RunJobsFunc = std::function<Platform::Task<void>(std::vector<Job> jobs)>;
    template <class Style>
    using StyleFields = std::vector<std::pair<std::string_view, Structs::Game::Text Style::*>>;

    // Smallest left and top edges, largest right and bottom edges.
    struct Bound {
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    // ---- element factory (ZoSceneHelper.cpp)
    // Registers the element class of a record type (replacing a built-in one); returns the previous maker.
    static Maker RegisterKind(const std::string& type, Maker maker);
    static void UnregisterKind(const std::string& type);
    // The element object of the record, or null: a record of a group (its group makes it), an
    // inactive record, a type without a class (types are compared exactly), a video or audio record
    // without url, a component without `from`, or a constructor that fails (logged). A "group" is
    // first turned into a component record holding its children, found in `records`.
    [[nodiscard]] static ElementPtr CreateGameObject(ZoScene& scene, const Element& record,
                                                     const std::vector<Element>& records);
    // The component form of a group record: its children (the records of `records` whose `groupId`
    // is the group's `_cid`) placed relative to the group's corner, the group sized to hold them.
    // A group without children is 0 x 0 at its own left and top.
    [[nodiscard]] static Element ConvertGroup(const Element& group, const std::vector<Element>& records);

    // ---- record formatting (Format.cpp)
    // Left, top, width and height read as numbers (0 when not numbers); the anchor from the style.
    [[nodiscard]] static Bound CalcBound(const std::vector<Element>& records);
    // Templates the url, resolves the style and text style, and copies url to `texture`, left and
    // top to `x` and `y`, opacity to the style's alpha and the style's anchor to the record's.
    static void FormatGameObjData(Element& record, const JsonMap* parameters, float parentWidth, float parentHeight);
    // Templates every field that begins with "=", "$" or "/" (colours and the anchor stay as they
    // are); a field that held "%" before templating and still does becomes that share of the
    // parent's width (left, width) or height (top, height).
    template <class Style>
    static void ProcessStyleFields(const StyleFields<Style>& fields, Style& style, const JsonMap* parameters,
                                   float parentWidth, float parentHeight);
    // The style fields in declaration order.
    [[nodiscard]] static const StyleFields<Structs::Game::ElementStyle>& ElementStyleFields();
    [[nodiscard]] static const StyleFields<Structs::Game::TextStyle>& TextStyleFields();

    // ---- props and translation (Props.cpp)
    // Resolves the prop definitions against the parameters (may be null) into `props` (filled in
    // place) and gives the translated props; none when there are no definitions. A prop with
    // neither parameter nor default is null (a warning line); a translation entry of the opening
    // job whose first segment names no prop is skipped (a debug line).
    [[nodiscard]] static std::optional<JsonMap> SetProps(JsonMap& props,
                                                         const Structs::Game::Map<Structs::Game::Prop>& propsConfig,
                                                         const JsonMap* parameters,
                                                         const Structs::Game::List<Structs::Game::I18nConfig>& tConfig);
    // Translates url (and texture) and text of the record in place: the url by the global table
    // under the url itself, then both by the record's own entries ("url", "text").
    static void TranslateElement(Element& record);
    // The same for the payload of a job, by the job's entries ("payload.url", "payload.text"); the
    // payload's texture is not touched.
    static void TranslateJob(Job& job);

    // ---- element and audio jobs (ElementJobs.cpp)
    // An element job of an owner (a scene or a component): before mount, or for an element not made
    // yet, the job works on the owner's records (`rawElements`); otherwise on the element object.
    static void RunElementJob(const PrepareElementEffectsFunc& prepareElementEffects,
                              const AddGameObjectFunc& addGameObject, const RunJobsFunc& runJobs,
                              Components::IElementCollection& elements, std::vector<Element>& rawElements,
                              const std::string& lifecycle, const JsonMap* props, const Job& job, float parentWidth,
                              float parentHeight);
    // A media action invokes the object; any other action patches and renders it (and plays the
    // payload's effects).
    static void RunElementJobAction(const ElementPtr& element, const Job& job,
                                    const PrepareElementEffectsFunc& prepareElementEffects, const JsonMap* props,
                                    float parentWidth, float parentHeight);
    [[nodiscard]] static bool IsMediaAction(std::string_view action);
    // Stops, pauses, resumes or plays the app-wide audio objects that the job's list names, all but
    // `leaveOut` when one is given: an audio element running its own lists is never reached by them.
    static void RunAudioJob(const Job& job, const Components::GameObjects::ZoGameObject* leaveOut = nullptr);
    static void StopTypeListFunc(const std::vector<std::string>& kinds, std::vector<ElementPtr>& selected);
    static void StopListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected);
    static void ResumeListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected);
    static void PauseListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected);
    static void PlayListFunc(const std::vector<std::string>& ids, std::vector<ElementPtr>& selected);

private:
    static std::map<std::string, Maker>& Kinds();
};

} // namespace Render::Scenes::Helpers
