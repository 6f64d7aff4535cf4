#pragma once
// A shown scene of pictures with bind jobs, driven by the player's pointer and keys: presses,
// releases, moves, the wheel and keys scripted into the input source at design coordinates, taken
// into the frame's snapshot and sent to the widgets by the event system.
#include "Render/Components/GameObjects/ElementFixture.h"

#include "Render/Scenes/Jobs/ZoJobFactory.h"

#include "Platform/Widgets/CanvasGroup.h"

#include <string>
#include <vector>

namespace InputTesting {

using Platform::Input::KeyCode;
using Render::App;
using Render::Scenes::ZoScene;
using StoryTesting::Json;
using Platform::Scene::Vec2;

class InputTest : public ElementTesting::ElementStoryTest {
protected:
    // A scene "s1" with the pictures "pic" (design 100..340 on both axes) and "other" (1000..1240)
    // and the given created_bind list; `more` goes into the elements list after them.
    void StartWithBindings(const std::string& bindings, const std::string& more = "")
    {
        CachePicture("img/a.png", *ElementTesting::Checker(16, 16, 4, {255, 0, 0, 255}, {0, 0, 255, 255}));
        StartScene(R"("elements": [)" + std::string(Pictures) + more + R"(], "created_bind": )" + bindings);
        CentreCanvas();
    }
    // A story of its own whose scenes may show the picture "img/a.png"; `current` is its first scene.
    void StartStory(const std::string& gameJson)
    {
        Render::Request::SetCacheFolder(Folder());
        CachePicture("img/a.png", *ElementTesting::Checker(16, 16, 4, {255, 0, 0, 255}, {0, 0, 255, 255}));
        Start(gameJson);
        Frames(3);
        current = app->currentZoScene;
        ASSERT_TRUE(current);
        CentreCanvas();
    }
    // The scene's canvas keeps the world place its pooled node had; the design canvas is meant to
    // fill the screen, so it is centred here.
    void CentreCanvas()
    {
        current->GetRootGameObject()->Transform().SetAnchoredPosition({0, 0});
        Frames(2);
    }

    [[nodiscard]] double Now() { return engine.GetClock().NowMs() + 1; }
    void MoveTo(Vec2 design)
    {
        pointer.MoveTo(Now(), ScreenPoint(design));
        Frames(1);
    }
    void Press(Vec2 design)
    {
        pointer.MoveTo(Now(), ScreenPoint(design)).ButtonDown(Now(), ScreenPoint(design));
        Frames(1);
    }
    void Release(Vec2 design)
    {
        pointer.ButtonUp(Now(), ScreenPoint(design));
        Frames(1);
    }
    void KeyDown(KeyCode key)
    {
        pointer.KeyDown(Now(), key);
        Frames(1);
    }
    void KeyUp(KeyCode key)
    {
        pointer.KeyUp(Now(), key);
        Frames(1);
    }
    // Runs records as a job list of the scene runs them (the list made again, a timer, a pack).
    void RunJobs(const std::string& json)
    {
        std::vector<Render::Structs::Game::Job> jobs;
        for (const Json& record : Json::parse(json))
            jobs.push_back(Render::Structs::RecordFromJson<Render::Structs::Game::Job>(record, "test job"));
        Render::Scenes::Jobs::ZoJobFactory::RunJobsAsync(current, jobs, "test", {}).Detach();
        Frames(1);
    }
    [[nodiscard]] Platform::Widgets::CanvasGroup* GroupOf(const std::string& id) const
    {
        auto element = current->Elements.GetElementIncludeGroup(id);
        Platform::Scene::Node* node = element ? element->GetGameObject().Get() : nullptr;
        return node ? node->GetComponent<Platform::Widgets::CanvasGroup>() : nullptr;
    }
    [[nodiscard]] static size_t Ran(const std::string& name) { return Count("s1:" + name); }

    // The element records of "pic" and "other".
    static constexpr const char* Pictures = R"(
        {"_cid": "pic", "type": "img", "texture": "img/a.png", "x": "100", "y": "100",
         "style": {"width": "240", "height": "240", "alpha": "0.8"}},
        {"_cid": "other", "type": "img", "texture": "img/a.png", "x": "1000", "y": "100",
         "style": {"width": "240", "height": "240"}})";

    static constexpr Vec2 OnPic {220, 220};
    static constexpr Vec2 OnOther {1120, 220};
    static constexpr Vec2 Nowhere {1700, 900};
};

} // namespace InputTesting
