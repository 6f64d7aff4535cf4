/*
 * Turns one record and its definition into a subtree of child elements with props, timed jobs and
 * animations of their own. Render rebuilds the settings, resolves the props and runs the jobs,
 * then sizes the node and leaves the rest to RenderChildren, which renders the children already
 * registered and makes the others through AddGameObject. Jobs run at once or from the sequences in
 * _timers, and both ways end in HandlerRunJobsAsyncCallback. The working records in cloneElements
 * last across renders, while _componentConfig is replaced by each one. OnDestroyed stops the
 * animations and timers before it destroys the children they act on.
 */
#include "Render/Components/GameObjects/ZoComponent.h"

#include "Render/App/App.h"
#include "Render/Components/Animation.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Models/Scene.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Utils/Number.h"

#include "Numora/Invariant.h"

#include "Platform/Core/Engine.h"
#include "Platform/Tween/Tween.h"
#include "Platform/Tween/TweenManager.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace Render::Components::GameObjects {

using Scenes::Helpers::ZoSceneHelper;
using Structs::Game::IsNotBlank;
using View::ViewObjects::ZoComponentViewObject;

namespace {

// The fallback serves a blank text only. A text that is there but cannot be parsed gives 0, so an
// unreadable alpha makes the component fully transparent instead of opaque.
float DecimalOr(const Structs::Game::Text& text, float fallback)
{
    return IsNotBlank(text) ? ZoElementConfig::ParseDecimal(*text).value_or(0) : fallback;
}

std::string NumberText(float value) { return Numora::Invariant::ToString(value); }

} // namespace

ZoComponentConfig ZoComponentConfig::From(const Structs::Game::Element& record)
{
    ZoComponentConfig config;
    config.id = record.from.value_or("");
    config.x = ZoElementConfig::ParseDecimal(record.x.value_or("")).value_or(0);
    config.y = ZoElementConfig::ParseDecimal(record.y.value_or("")).value_or(0);
    config.appWidth = static_cast<float>(App::config.width);
    config.appHeight = static_cast<float>(App::config.height);
    const Structs::Game::ElementStyle& style = record.style;
    config.scaleWidth = ZoElementConfig::ParseDecimal(style.width.value_or("")).value_or(0);
    config.scaleHeight = ZoElementConfig::ParseDecimal(style.height.value_or("")).value_or(0);
    config.alpha = DecimalOr(style.alpha, 1);
    config.angle = DecimalOr(style.angle, 0);
    // A blank setting keeps the default of true, while a text that cannot be parsed as a flag
    // hides the component.
    if (IsNotBlank(style.visible))
        config.visible = ZoElementConfig::ParseFlag(*style.visible).value_or(false);

    Structs::Game::Component definition;
    if (IsNotBlank(record.from))
        definition = App::GetComponent(*record.from);
    if (!IsNotBlank(definition.id) && IsNotBlank(record.component.get().id))
        definition = record.component.get();
    if (IsNotBlank(definition.id)) {
        config.editorWidth = definition.meta.editorConfig.width;
        config.editorHeight = definition.meta.editorConfig.height;
        config.propsConfig = definition.props;
        if (definition.elements)
            config.elements = *definition.elements;
        if (definition.data.jobs)
            config.jobs = *definition.data.jobs;
    }
    config.paramsConfig = record.paramsObj;
    config.t = record.t;
    return config;
}

ZoComponent::ZoComponent(Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
{
    zoType = "component";
    Init();
}

// The timer callbacks hold a bare pointer to this object, so the timers must be killed even when
// the component goes without OnDestroyed.
ZoComponent::~ZoComponent() { ClearTimers(); }

void ZoComponent::Prepare()
{
    _container = _comViewObj.Take(GetFormattedId()).GetNode().Handle();
}

// Lines up the centres of the editor canvas and the design canvas. With an app of 1920 by 1080 and
// an editor canvas of 400 by 200, (10, 20) becomes (10 + 960 - 200, 20 + 540 - 100) = (770, 460).
// Both sizes come from _componentConfig, so Render must have filled it before a child is placed.
Platform::Scene::Vec2 ZoComponent::CalcPosition(float left, float top) const
{
    const ZoComponentConfig& c = _componentConfig;
    return {left + c.appWidth / 2 - c.editorWidth / 2, top + c.appHeight / 2 - c.editorHeight / 2};
}

// This is the size before the node's scale is applied, so children placed by a share of it stay in
// unscaled units. Without a view it is zero, and so is each share.
Platform::Scene::Vec2 ZoComponent::RectSize() const
{
    const ZoComponentViewObject* view = _comViewObj.Get();
    return view && view->GetRectTrans() ? view->GetRectTrans()->Size() : Platform::Scene::Vec2 {0, 0};
}

ZoComponent::Element ZoComponent::Shifted(Element record) const
{
    const Platform::Scene::Vec2 moved = CalcPosition(Utils::Float::FromString(record.style.left.value_or("")),
                                                     Utils::Float::FromString(record.style.top.value_or("")));
    record.style.left = NumberText(moved.x);
    record.style.top = NumberText(moved.y);
    // What the formatting derived from the style goes along.
    if (record.x)
        record.x = record.style.left;
    if (record.y)
        record.y = record.style.top;
    return record;
}

// Jobs and their conditions work on the resolved values in _props; the children are rendered with
// the translated set kept in _propsT.
void ZoComponent::SetProps(const Structs::Game::Map<Structs::Game::Prop>& propsConfig, const JsonMap* parameters,
                           const Structs::Game::List<Structs::Game::I18nConfig>& t)
{
    _propsT = ZoSceneHelper::SetProps(_props, propsConfig, parameters, t);
}

// Translates the working records in place. Nothing happens while no language is set or before the
// first render has copied the records.
void ZoComponent::InitElement()
{
    const std::optional<std::string> language = Models::Db::GetLanguage();
    if (!language || language->empty() || !cloneElements)
        return;
    for (Element& record : *cloneElements)
        ZoSceneHelper::TranslateElement(record);
}

void ZoComponent::Render(const PropsT&, bool forTranslate, bool stopAllAnimations)
{
    _componentConfig = ZoComponentConfig::From(_config);
    // Copied from the definition once only: later renders go on with the working list, so records
    // that were formatted or added since are kept, and a definition changed later does not replace
    // them.
    if (!cloneElements)
        cloneElements = _componentConfig.elements;
    ZoComponentViewObject* view = _comViewObj.Get();
    if (!view)
        return;
    Platform::Widgets::CanvasGroup* group = view->GetCanvasGroup();
    if (group)
        group->SetBlocksRaycasts(hasClickEvent);

    // Scaled only when both sizes are there: a component without a style size, or a definition
    // without an editor size, keeps the factor 1.
    ZoComponentConfig& c = _componentConfig;
    if (IsNotBlank(_config.style.width) && c.editorWidth > 0 && c.scaleWidth > 0)
        c.scaleX = c.scaleWidth / c.editorWidth;
    if (IsNotBlank(_config.style.height) && c.editorHeight > 0 && c.scaleHeight > 0)
        c.scaleY = c.scaleHeight / c.editorHeight;

    if (stopAllAnimations)
        StopAllAnimations(false);
    InitElement();
    // The props have to be resolved before the jobs start, since "if" conditions and element jobs
    // read _props.
    SetProps(c.propsConfig, c.paramsConfig ? &*c.paramsConfig : nullptr, c.t);
    RunJobs(c.jobs).Detach();

    if (group)
        group->SetAlpha(c.alpha);
    SetAngle(c.angle);
    Platform::Scene::Node& node = view->GetNode();
    Platform::Scene::RectTransform& transform = node.Transform();
    transform.SetPivot(GetPivotFromAnchorConfig());
    node.SetActive(c.visible);
    // Dividing by the factor cancels the scale set below. A style width of 600 over an editor
    // width of 400 gives the factor 1.5, a node 400 wide and a picture of it 600 wide, so the
    // children keep editor units.
    transform.SetSize({c.scaleWidth / c.scaleX, c.scaleHeight / c.scaleY});
    transform.SetAnchoredPosition(CalcAnchoredPosition(c.x, c.y));
    transform.SetLocalScale({c.scaleX, c.scaleY});
    ApplyFlip(transform, elementConfig.flipX, elementConfig.flipY);
    view->SetVisible(c.visible);

    // Must come before RenderChildren, which builds its translation patches from the jobs
    // collected here.
    if (forTranslate)
        GetCurrElementJobs();
    RenderChildren(forTranslate);
    RunElementEffects();
    PostRender();
}

void ZoComponent::RenderChildren(bool forTranslate)
{
    const Platform::Scene::Vec2 rect = RectSize();
    // Children made meanwhile (by a job of a child) may grow the list: walk it by index.
    for (size_t i = 0; cloneElements && i < cloneElements->size(); ++i) {
        // A copy, because the list may grow during the calls below and move its entries, which
        // would leave a reference dangling.
        Element record = (*cloneElements)[i];
        const std::string id = record._cid.value_or("");
        if (ElementPtr child = _elements.GetElement(id)) {
            // The patch starts from the definition's record, as InitElement has already translated
            // the working one in place. A child that the definition does not list, such as one
            // added by a job, gets no patch and is only rendered.
            if (forTranslate) {
                const auto definition = std::find_if(_componentConfig.elements.begin(), _componentConfig.elements.end(),
                                                     [&](const Element& each) { return each._cid && *each._cid == id; });
                if (definition != _componentConfig.elements.end())
                    child->PatchConfig(Scenes::ZoScene::TranslationPatch(*definition, _propsT, _currElementJobs, false));
            }
            child->Render(_propsT, false, false);
            continue;
        }
        // The formatted record is written back to the list before the child is made. It still
        // holds editor coordinates there, since AddGameObject shifts a copy of its own.
        ZoSceneHelper::FormatGameObjData(record, &_props, rect.x, rect.y);
        (*cloneElements)[i] = record;
        ElementPtr made = AddGameObject(record);
        if (made && made->GetZoType() == "text")
            made->Render(_propsT, false, false);
    }
}

void ZoComponent::Update()
{
    if (_lifecycle != "mounted")
        return;
    Scenes::ZoScene::UpdateElements(_elements);
}

// An empty list returns before the timers are cleared and so leaves running ones alone. A list
// with jobs replaces them all, also when it comes from an "if" job or from a timer's own callback.
Platform::Task<void> ZoComponent::RunJobs(std::vector<Job> jobs)
{
    if (jobs.empty())
        return Platform::Task<void>::Completed();
    ClearTimers();
    try {
        for (const Job& job : jobs)
            RunJobsAsync(job);
    } catch (const std::exception& error) {
        LogLog::Error("component " + GetId() + ": RunJobs failed : " + error.what());
    }
    return Platform::Task<void>::Completed();
}

void ZoComponent::RunJobsAsync(const Job& job)
{
    // The record gives milliseconds and the sequence takes seconds: "1500" becomes 1.5.
    const float delay = Utils::Float::FromString(job.delay.value_or("")) / 1000.0f;
    // Counts the passes after the first, so 2 gives three passes. The largest int is passed on
    // unchanged below, because adding one would overflow.
    const int repeat = Utils::Number::FromString(job.repeat.value_or(""));
    const bool useAsync = job.useAsync;
    Platform::Engine* engine = Platform::Engine::Current();
    // Without an engine there is nothing to drive a sequence, so the job runs at once whatever its
    // delay. A job that only asks for useAsync does get a sequence, with an interval of 0.
    if ((delay == 0 && repeat == 0 && !useAsync) || !engine) {
        HandlerRunJobsAsyncCallback(job);
        return;
    }
    // Loops of 0 or 1 are one pass and a negative count is endless, so repeat -1 runs once and
    // -2 or lower without end.
    const int loops = repeat == std::numeric_limits<int>::max() ? repeat : repeat + 1;
    std::shared_ptr<Platform::Sequence> sequence = engine->GetTweens().CreateSequence();
    // The component clears its timers before it goes, so a callback never outlives it.
    ZoComponent* self = this;
    sequence->AppendInterval(delay);
    // The job is captured by value, since the list it came from may be gone when the sequence
    // calls back. The try in RunJobs has been left by then too, so errors are caught here.
    sequence->AppendCallback([self, job] {
        try {
            self->HandlerRunJobsAsyncCallback(job);
        } catch (const std::exception& error) {
            LogLog::Error("component " + self->GetId() + ": RunJobs failed : " + error.what());
        }
    });
    sequence->SetLoops(loops);
    _timers.push_back(sequence);
}

void ZoComponent::HandlerRunJobsAsyncCallback(const Job& job)
{
    if (job.type == "if") {
        // The condition is judged when the job runs and not when it is scheduled, so a delayed
        // "if" sees the props of that later moment.
        const Structs::Game::List<Job> chosen = Models::Scene::RunIfJobs(std::vector<Job> {job}, &_props);
        if (chosen && !chosen->empty())
            RunJobs(*chosen).Detach();
        return;
    }
    if (job.type != "element")
        return;
    // A looping timer passes the same job on each pass, so the shift is made on a copy; made in
    // place it would add up.
    Job patched = job;
    const Platform::Scene::Vec2 rect = RectSize();
    // Before mounting, the payload stays in editor coordinates like the working records, and a
    // child made from such a record gets its shift in AddGameObject.
    if (_lifecycle != "beforeMount" && patched.payload.IsSet()) {
        Structs::Game::ElementStyle& style = patched.payload->style;
        // A share of the component's rectangle is taken before the shift, as the children's are.
        const auto read = [](const Structs::Game::Text& text, float whole) {
            const float number = Utils::Float::FromString(*text);
            return text->find('%') != std::string::npos ? number / 100 * whole : number;
        };
        // With a rectangle 400 wide, an editor width of 400 and an app width of 1920, "25%" is
        // read as 100 and moved to 100 + 960 - 200 = 860.
        if (style.left) {
            const float left = read(style.left, rect.x);
            style.left = NumberText(CalcPosition(left, 0).x);
        }
        if (style.top) {
            const float top = read(style.top, rect.y);
            style.top = NumberText(CalcPosition(0, top).y);
        }
    }
    // The callbacks make the shared helper start effects, add children and run further jobs in
    // this component instead of the scene. cloneElements must hold a list by now, which Render
    // sees to before it runs the jobs.
    ZoSceneHelper::RunElementJob(
        [this](const ElementPtr& child, const std::vector<Effect>& effects) { return PrepareElementEffects(child, effects); },
        [this](const Element& record) { return AddGameObject(record); },
        [this](std::vector<Job> jobs) { return RunJobs(std::move(jobs)); }, _elements, *cloneElements, _lifecycle, &_props,
        patched, rect.x, rect.y);
}

ZoComponent::ElementPtr ZoComponent::AddGameObject(const Element& record)
{
    if (!record.IsActive())
        return nullptr;
    std::shared_ptr<Scenes::ZoScene> scene = GetScene();
    if (!scene)
        return nullptr;
    ElementPtr child;
    if (record.groupId && *record.groupId == GetId() && _config.type == "group") {
        // A member of this group: the group makes it (the factory leaves grouped records to their group).
        Element member = record;
        member.groupId.reset();
        child = ZoSceneHelper::CreateGameObject(*scene, Shifted(member), {});
    } else if (record.type == "group" && cloneElements) {
        // The members are placed relative to their group: the factory sees them shifted alike.
        std::vector<Element> shifted;
        shifted.reserve(cloneElements->size());
        for (const Element& each : *cloneElements)
            shifted.push_back(Shifted(each));
        child = ZoSceneHelper::CreateGameObject(*scene, Shifted(record), shifted);
    } else {
        child = ZoSceneHelper::CreateGameObject(*scene, Shifted(record), cloneElements ? *cloneElements : std::vector<Element> {});
    }
    if (!child)
        return nullptr;
    if (Platform::Scene::Node* node = child->GetGameObject().Get())
        if (Platform::Scene::Node* own = _container.Get())
            node->SetParent(own, Platform::Scene::KeepWorld::No);
    // The duplicate shows only once the child exists and has its node, so the child must be
    // destroyed here and not just let go.
    if (!_elements.AddElement(child)) {
        LogLog::Error("component " + GetId() + ": element id \"" + child->GetId() + "\" is used twice; the later element is dropped");
        child->Destroy();
        return nullptr;
    }
    // Done after the registration, so that a dropped duplicate leaves no runner behind in
    // animations.
    if (record.effects && !record.effects->empty())
        PrepareElementEffects(child, *record.effects);
    child->parentId = GetId();
    return child;
}

// Stores a prepared runner without starting it: playing is left to RunElementEffects or to whoever
// receives the result. Null means that no effect was left after collecting or that the animation
// could not be made.
std::shared_ptr<Scenes::IAnimationRunner> ZoComponent::PrepareElementEffects(const ElementPtr& child,
                                                                             const std::vector<Effect>& effects)
{
    if (!child || effects.empty())
        return nullptr;
    std::vector<Effect> collected = Scenes::ZoScene::CollectElementEffects(effects);
    if (collected.empty())
        return nullptr;
    Platform::Result<std::shared_ptr<Animation>> made = Animation::Create(child, std::move(collected), _props);
    if (!made) {
        LogLog::Error(made.Error());
        return nullptr;
    }
    std::shared_ptr<Animation> runner = *made;
    runner->Prepare();
    animations.push_back(runner);
    return runner;
}

void ZoComponent::RunElementEffects()
{
    // Walks a copy, so a runner added or removed during the loop cannot upset it. One that is
    // still playing is left to go on, so a render does not restart it.
    for (const std::shared_ptr<Animation>& runner : std::vector(animations))
        if (runner && !runner->IsPlaying())
            runner->PlayAnim();
}

// Without kill the completed runners stay in the list, and RunElementEffects at the end of the
// same render can play them again. With kill they are dropped for good.
void ZoComponent::StopAllAnimations(bool kill)
{
    for (const std::shared_ptr<Animation>& runner : std::vector(animations))
        runner->CompleteAnim(kill);
    if (kill)
        animations.clear();
}

void ZoComponent::ClearTimers()
{
    // Moved out first, so the member is already empty if anything touches _timers while the
    // sequences are being killed.
    std::vector<std::shared_ptr<Platform::Sequence>> timers = std::move(_timers);
    _timers.clear();
    // Completing a sequence skips the callbacks still pending in it: no job of a cleared timer runs.
    for (const std::shared_ptr<Platform::Sequence>& timer : timers)
        timer->Kill(Platform::Complete::Yes);
}

// Flattens the configured jobs to the element jobs that hold now: an "if" is replaced by the
// element jobs its condition picks, and other kinds are left out. The result refers to a member
// that the next call refills.
const std::vector<ZoComponent::Job>& ZoComponent::GetCurrElementJobs()
{
    _currElementJobs.clear();
    for (const Job& job : _componentConfig.jobs) {
        if (job.type == "element") {
            _currElementJobs.push_back(job);
        } else if (job.type == "if") {
            const Structs::Game::List<Job> chosen = Models::Scene::RunIfJobs(std::vector<Job> {job}, &_props);
            if (chosen)
                for (const Job& each : *chosen)
                    if (each.type == "element")
                        _currElementJobs.push_back(each);
        }
    }
    return _currElementJobs;
}

void ZoComponent::OnDestroyed()
{
    ZoGameObject::OnDestroyed();
    StopAllAnimations(true);
    ClearTimers();
    // A snapshot keeps the loop independent of any change to the collection while the children are
    // destroyed.
    for (const ElementPtr& child : _elements.Snapshot())
        child->Destroy();
    _comViewObj.GiveBack(_container);
}

} // namespace Render::Components::GameObjects
