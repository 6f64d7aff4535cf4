#pragma once
// Elements for the effect tests, and a story driven by real pointer input.
//
//   "text" -> the text element.
//   "img"  -> Picture, an element kind of the tests: a node with a canvas group, sized by the
//             record's width and height when given, else by its picture once that has arrived
//             (0 x 0 before).
// The job kind "effects" gives every element of the scene that has effects its runner, prepared and
// playing, as the scene's mount step does.
#include "Render/App/StoryHarness.h"
#include "Render/Components/Animation.h"
#include "Render/Components/GameObjects/ZoText.h"

#include "Platform/Core/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/InputSource.h"
#include "Platform/Scene/Node.h"
#include "Platform/Widgets/CanvasGroup.h"
#include "Platform/Widgets/EventSystem.h"
#include "Platform/Widgets/Text.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace EffectTesting {

using Render::Components::Animation;
using Render::Components::GameObjects::ZoGameObject;
using Render::Scenes::ZoScene;
using Render::Structs::Game::Effect;
using Render::Structs::Game::Element;
using StoryTesting::Json;
using Platform::Scene::Node;
using Platform::Scene::Vec2;

inline Element ElementRecord(const std::string& json)
{
    return Render::Structs::RecordFromJson<Element>(Json::parse(json), "test element");
}

inline Effect EffectRecord(const std::string& json)
{
    return Render::Structs::RecordFromJson<Effect>(Json::parse(json), "test effect");
}

// What a player sees of a text: the clusters the typewriter has revealed (the tests' texts are
// ASCII, a cluster a byte).
inline std::string Shown(const Render::Components::GameObjects::ZoText& text)
{
    const Platform::Widgets::Text* widget = text.GetText();
    if (!widget)
        return "";
    const int reveal = widget->RevealCount();
    return reveal < 0 ? widget->GetText() : widget->GetText().substr(0, static_cast<size_t>(reveal));
}

inline Node& NodeOf(const ZoGameObject& element) { return *element.GetGameObject().Get(); }
inline float AlphaOf(const ZoGameObject& element)
{
    return NodeOf(element).GetComponent<Platform::Widgets::CanvasGroup>()->Alpha();
}

// A picture element of the tests: a node with a canvas group, placed, sized and turned from the
// record. `onRender` (when set) runs at the end of every render.
class Picture : public ZoGameObject {
public:
    Picture(ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        zoType = "img";
        Init();
    }
    void Prepare() override
    {
        _container = Node::Create(GetFormattedId());
        _container.Get()->AddComponent<Platform::Widgets::CanvasGroup>();
    }
    void Render(const PropsT&, bool, bool) override
    {
        Node* node = _container.Get();
        if (!node)
            return;
        Vec2 size = m_picture.value_or(Vec2 {});
        if (Render::Structs::Game::IsNotBlank(_config.style.width))
            size.x = elementConfig.width;
        if (Render::Structs::Game::IsNotBlank(_config.style.height))
            size.y = elementConfig.height;
        node->Transform().SetPivot(GetPivotFromAnchorConfig());
        node->Transform().SetAnchoredPosition(CalcAnchoredPosition(elementConfig.x, elementConfig.y));
        node->Transform().SetSize(size);
        Group().SetAlpha(elementConfig.alpha);
        SetAngle(elementConfig.angle);
        PostRender();
        if (onRender)
            onRender();
    }
    void OnDestroyed() override
    {
        if (Node* node = _container.Get())
            node->Destroy();
        ZoGameObject::OnDestroyed();
    }

    // The picture arrives (it is 0 x 0 until then, unless the record gives a size).
    void Arrive(Vec2 pictureSize)
    {
        m_picture = pictureSize;
        Render(std::nullopt, false, false);
    }
    [[nodiscard]] Node& GetNode() const { return *_container.Get(); }
    [[nodiscard]] Platform::Widgets::CanvasGroup& Group() const
    {
        return *_container.Get()->GetComponent<Platform::Widgets::CanvasGroup>();
    }

    std::function<void()> onRender;

private:
    std::optional<Vec2> m_picture;
};

class EffectsJob : public Render::Scenes::Jobs::ZoJob {
public:
    void Execute(ZoScene& scene) override
    {
        for (const auto& element : scene.Elements.Snapshot()) {
            const Element record = element->GetConfig();
            if (!record.effects || record.effects->empty())
                continue;
            auto runner = Animation::Create(element, *record.effects, scene.GetProps());
            if (!runner) {
                Render::LogLog::Error(runner.Error());
                continue;
            }
            (*runner)->Prepare();
            (*runner)->PlayAnim();
            scene.animations.push_back(*runner);
        }
    }
};

// Elements on the canvas of a scene that shows nothing of its own (1920 x 1080), and runners over
// them, on the headless clock.
class EffectTest : public StoryTesting::StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        Start(R"({"app": {"uuid": "effects", "default_lang": "en"}, "scenes": [{"uuid": "s", "type": "stay", "seq": 0}]})");
        Frames(3);
        scene = app->currentZoScene;
        ASSERT_TRUE(scene);
    }
    void TearDown() override
    {
        runners.clear();
        for (const auto& element : made)
            element->Destroy();
        made.clear();
        scene.reset();
        StoryTest::TearDown();
    }

    template <class T>
    std::shared_ptr<T> Make(const std::string& json)
    {
        auto element = std::make_shared<T>(*scene, ElementRecord(json));
        if (Node* node = element->GetGameObject().Get())
            node->SetParent(scene->Canvas()->Sub().Get(), Platform::Scene::KeepWorld::No);
        made.push_back(element);
        return element;
    }
    // A prepared, playing runner over the element with the effect records given as a JSON list.
    std::shared_ptr<Animation> Play(const std::shared_ptr<ZoGameObject>& element, const std::string& effects,
                                    std::optional<Render::Structs::Game::JsonMap> variables = std::nullopt)
    {
        std::vector<Effect> records;
        for (const Json& effect : Json::parse(effects))
            records.push_back(EffectRecord(effect.dump()));
        auto runner = std::make_shared<Animation>(element, records, std::move(variables));
        runner->Prepare();
        runner->PlayAnim();
        runners.push_back(runner);
        return runner;
    }

    std::shared_ptr<ZoScene> scene;
    std::vector<std::shared_ptr<ZoGameObject>> made;
    std::vector<std::shared_ptr<Animation>> runners;
};

// A story whose scenes show "text" and "img" elements, with a pointer that clicks through the
// frame's input snapshot and the event system.
class EffectStory : public StoryTesting::StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        using Render::Scenes::Helpers::ZoSceneHelper;
        m_previousText = ZoSceneHelper::RegisterKind("text", [](ZoScene& scene, const Element& record) {
            return std::make_shared<Render::Components::GameObjects::ZoText>(scene, record);
        });
        m_previousImage = ZoSceneHelper::RegisterKind("img", [](ZoScene& scene, const Element& record) {
            return std::make_shared<Picture>(scene, record);
        });
        Render::Scenes::Jobs::ZoJobFactory::Register("effects", [] { return std::make_shared<EffectsJob>(); });
        engine.AddHook(Platform::FrameStep::Input, [this] { input.Update(pointer, engine.GetClock().NowMs()); });
        engine.AddHook(Platform::FrameStep::PointerDispatch, [this] { events.Process(input); });
    }
    void TearDown() override
    {
        StoryTest::TearDown();
        using Render::Scenes::Helpers::ZoSceneHelper;
        RestoreKind("text", m_previousText);
        RestoreKind("img", m_previousImage);
    }

    // A press and release of the left button at a screen point (y up), then two frames.
    void PointerClick(Vec2 at)
    {
        pointer.Click(engine.GetClock().NowMs() + 1, at);
        Frames(2);
    }

    template <class T = ZoGameObject>
    [[nodiscard]] std::shared_ptr<T> Get(const std::string& id) const
    {
        return std::dynamic_pointer_cast<T>(app->currentZoScene->Elements.GetElement(id));
    }

    Platform::Input::ScriptedInputSource pointer;
    Platform::Input::Input input;
    Platform::Widgets::EventSystem events;

private:
    static void RestoreKind(const std::string& kind, const Render::Scenes::Helpers::ZoSceneHelper::Maker& previous)
    {
        using Render::Scenes::Helpers::ZoSceneHelper;
        if (previous)
            ZoSceneHelper::RegisterKind(kind, previous);
        else
            ZoSceneHelper::UnregisterKind(kind);
    }

    Render::Scenes::Helpers::ZoSceneHelper::Maker m_previousText;
    Render::Scenes::Helpers::ZoSceneHelper::Maker m_previousImage;
};

} // namespace EffectTesting
