#pragma once
// A test element that shows what a text element would: its record's text templated with the
// scene's translated props (as "$" + text), and its url. Kinds "label" (visual) and "voice" (an
// audio object that stays out of the element tree and joins the app-wide audio list) record the
// actions they are invoked with.
#include "Render/App/StoryHarness.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/Jobs/ZoAudioJob.h"
#include "Render/Scenes/Jobs/ZoElementJob.h"

#include <map>
#include <string>
#include <vector>

namespace StoryTesting {

class Label : public Render::Components::GameObjects::ZoGameObject {
public:
    static inline std::map<std::string, std::string> shown;
    static inline std::map<std::string, std::string> urls;
    static inline std::vector<std::string> invoked;
    static inline int renders = 0;

    Label(ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        zoType = record.type.value_or("label");
        Init();
    }
    static void Reset()
    {
        shown.clear();
        urls.clear();
        invoked.clear();
        renders = 0;
    }
    void Prepare() override
    {
        if (zoType != "voice")
            _container = Platform::Scene::Node::Create(GetFormattedId());
    }
    void Render(const PropsT&, bool, bool) override
    {
        ++renders;
        const std::shared_ptr<Render::Scenes::ZoScene> scene = _scene.lock();
        const std::optional<Render::Structs::Game::JsonMap> props = scene ? scene->GetPropsT() : std::nullopt;
        shown[GetId()] =
            Render::Models::TypeString::Stringlize("$" + _config.text.value_or(""), props ? &*props : nullptr, true);
        urls[GetId()] = _config.url.value_or("");
        PostRender();
    }
    void Invoke(const std::string& action, const Element&) override { invoked.push_back(GetId() + ":" + action); }
    void OnDestroyed() override
    {
        if (Platform::Scene::Node* node = _container.Get())
            node->Destroy();
        ZoGameObject::OnDestroyed();
    }
};

// Registers "label" and "voice", and the element and audio job kinds (the story harness puts a
// probe in the element kind's place).
inline void RegisterLabels()
{
    Render::Scenes::Jobs::ZoJobFactory::Register("element",
                                                 [] { return std::make_shared<Render::Scenes::Jobs::ZoElementJob>(); });
    Render::Scenes::Jobs::ZoJobFactory::Register("audio",
                                                 [] { return std::make_shared<Render::Scenes::Jobs::ZoAudioJob>(); });
    for (const char* kind : {"label", "voice"})
        Render::Scenes::Helpers::ZoSceneHelper::RegisterKind(
            kind, [](ZoScene& scene, const Render::Structs::Game::Element& record) {
                auto made = std::make_shared<Label>(scene, record);
                if (made->GetZoType() == "voice")
                    App::audios.push_back(made);
                return made;
            });
    Label::Reset();
}

inline void UnregisterLabels()
{
    for (const char* kind : {"label", "voice"})
        Render::Scenes::Helpers::ZoSceneHelper::UnregisterKind(kind);
    Label::Reset();
}

// A story test with the labels registered.
class LabelStoryTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        RegisterLabels();
    }
    void TearDown() override
    {
        StoryTest::TearDown();
        UnregisterLabels();
    }
};

} // namespace StoryTesting
