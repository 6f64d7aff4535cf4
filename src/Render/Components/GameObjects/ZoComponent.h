#pragma once
// The component element (record type "component"): a reusable scene fragment of the game
// description placed into a scene like one element, with its own resolved and translated props,
// its own child elements, its own element jobs with their timers, and one effect runner per child
// that has effects. The group element (ZoGroup.h) is the same object with another kind.
//
// Children are laid out on the definition's editor canvas: the working records keep the editor's
// coordinates, and every child made from them is shifted once into the design space (CalcPosition),
// so that with the component sized to the editor canvas a child at editor position (l, t) sits at
// (l, t) from the component's top left corner. Main thread only.
#include "Render/Components/ElementCollection.h"
#include "Render/Components/GameObjects/ElementView.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Scenes/ZoScene/IAnimationRunner.h"
#include "Render/View/ViewObjects/ZoComponentViewObject.h"

#include "Platform/Core/Task.h"

#include <memory>
#include <vector>

namespace Platform {
class Sequence;
}

namespace Render::Components {
class Animation;
}

namespace Render::Components::GameObjects {

// The typed settings of a component record, rebuilt on every render.
struct ZoComponentConfig {
    std::string id;
    float x = 0, y = 0;
    float appWidth = 0, appHeight = 0;
    float scaleWidth = 0, scaleHeight = 0;
    float scaleX = 1, scaleY = 1;
    float alpha = 1;
    float angle = 0;
    bool visible = true;
    float editorWidth = 0, editorHeight = 0;
    Structs::Game::Map<Structs::Game::Prop> propsConfig;
    std::optional<Structs::Game::JsonMap> paramsConfig;
    std::vector<Structs::Game::Element> elements;
    Structs::Game::List<Structs::Game::I18nConfig> t;
    std::vector<Structs::Game::Job> jobs;

    // The definition is the App's component named by `from`, else the record's inline one; a
    // definition without id supplies nothing (no children, jobs, props or editor size).
    [[nodiscard]] static ZoComponentConfig From(const Structs::Game::Element& record);
};

class ZoComponent : public ZoGameObject {
public:
    using Job = Structs::Game::Job;
    using Effect = Structs::Game::Effect;
    using JsonMap = Structs::Game::JsonMap;
    using ElementPtr = std::shared_ptr<ZoGameObject>;

    ZoComponent(Scenes::ZoScene& scene, const Element& record);
    ~ZoComponent() override;

    void Prepare() override;
    void Render(const PropsT& propsT, bool forTranslate, bool stopAllAnimations) override;
    // Advances the children that do their frame work in the update: sprite sheets, videos,
    // components and groups.
    void Update() override;
    void OnDestroyed() override;

    void SetProps(const Structs::Game::Map<Structs::Game::Prop>& propsConfig, const JsonMap* parameters,
                  const Structs::Game::List<Structs::Game::I18nConfig>& t);
    // A position on the definition's editor canvas in the design space.
    [[nodiscard]] Platform::Scene::Vec2 CalcPosition(float left, float top) const;
    // Stops the timers, then runs the jobs in order; a failing list is logged with the component's
    // id and ends there. Completes at once (timed jobs run later from the timers).
    Platform::Task<void> RunJobs(std::vector<Job> jobs);
    void RunJobsAsync(const Job& job);
    void HandlerRunJobsAsyncCallback(const Job& job);
    // Makes a child from a working record (shifted into the design space on a copy), puts its node
    // under the component's and registers it; null for an inactive record or one the factory
    // does not make.
    ElementPtr AddGameObject(const Element& record);
    std::shared_ptr<Scenes::IAnimationRunner> PrepareElementEffects(const ElementPtr& child,
                                                                    const std::vector<Effect>& effects);
    void RunElementEffects();
    void StopAllAnimations(bool kill);
    // Stops every timer without running its pending job.
    void ClearTimers();
    const std::vector<Job>& GetCurrElementJobs();
    void InitElement();

    [[nodiscard]] const ZoComponentConfig& ComponentConfig() const { return _componentConfig; }
    [[nodiscard]] IElementCollection& Elements() { return _elements; }
    [[nodiscard]] const std::optional<std::vector<Element>>& CloneElements() const { return cloneElements; }
    [[nodiscard]] const JsonMap& Props() const { return _props; }
    [[nodiscard]] const std::optional<JsonMap>& TranslatedProps() const { return _propsT; }
    [[nodiscard]] size_t animationCount() const { return animations.size(); }
    [[nodiscard]] size_t TimerCount() const { return _timers.size(); }
    [[nodiscard]] View::ViewObjects::ZoComponentViewObject* ViewObject() const { return _comViewObj.Get(); }

protected:
    JsonMap _props;
    std::optional<JsonMap> _propsT;
    ElementCollection _elements;
    std::optional<std::vector<Element>> cloneElements;
    std::vector<Job> _currElementJobs;
    ZoComponentConfig _componentConfig;
    std::vector<std::shared_ptr<Platform::Sequence>> _timers;
    std::vector<std::shared_ptr<Animation>> animations;
    HeldView<View::ViewObjects::ZoComponentViewObject> _comViewObj;

private:
    [[nodiscard]] Platform::Scene::Vec2 RectSize() const;
    // The working record shifted into the design space, as the children are made from it.
    [[nodiscard]] Element Shifted(Element record) const;
    void RenderChildren(bool forTranslate);
};

} // namespace Render::Components::GameObjects
