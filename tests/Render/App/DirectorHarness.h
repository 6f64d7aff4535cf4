#pragma once
// The story harness with what the director's own tests need: the fixture games of
// tests/fixtures/games/director, a job kind that raises a plugin request like the plugin job does
// ("raiseplugin": `to` the plugin id, `action`, `params`, `__sortOrder`), key presses through the
// scripted input source, a scripted network and screen, and a sign-in popup that records what the
// director asks of it.
#include "Render/App/StoryHarness.h"

#include "Render/App/SigninPopup.h"
#include "Render/View/LoadingView/LoadingCycle.h"

#include "Platform/Device/Network.h"
#include "Platform/Device/ScreenMode.h"
#include "Platform/Input/KeyCode.h"

#include <utility>

namespace StoryTesting {

class RaisePluginJob : public ZoJob {
public:
    void Execute(ZoScene& scene) override
    {
        auto raise = scene.Model().RunPluginJob;
        if (raise)
            raise(jobConfig.to.value_or(""), jobConfig, jobConfig.paramsObj);
    }
};

class RecordingSigninPopup final : public Render::ISigninPopup {
public:
    [[nodiscard]] bool IsActive() const override { return active; }
    void SetZoScene(std::shared_ptr<ZoScene> scene) override { this->scene = std::move(scene); }
    void Display(bool show, std::string_view language) override
    {
        active = show;
        shown.emplace_back(show, std::string(language));
    }

    bool active = false;
    std::shared_ptr<ZoScene> scene;
    std::vector<std::pair<bool, std::string>> shown;
};

class DirectorTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        Render::Scenes::Jobs::ZoJobFactory::Register("raiseplugin", [] { return std::make_shared<RaisePluginJob>(); });
        App::network = &network;
        App::screenMode = &screen;
        App::FindSigninPopup = [this] { return &signin; };
    }

    void TearDown() override
    {
        StoryTest::TearDown();
        App::network = nullptr;
        App::screenMode = nullptr;
        App::FindSigninPopup = nullptr;
        App::platform.clear();
        App::enableLongPress = true;
        App::isMousePressed = App::preventQuickPlay = false;
    }

    static std::string DirectorFixture(const std::string& name)
    {
        std::ifstream file(std::string(STORYPLAYER_FIXTURES) + "/games/director/" + name);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The fixture game of plugins, with English chosen (so the language chooser stays closed).
    void StartPlugins() { StartWithSettings(DirectorFixture("plugins.json"), {{"sys.env.selectLanguage.1", "en"}}); }

    // The plugin request a scene's plugin job raises, through the newest scene's model.
    void RaisePlugin(const std::string& id, const std::string& action,
                     std::optional<Render::Structs::Game::JsonMap> parameters = std::nullopt, int sortOrder = 0)
    {
        Render::Structs::Game::Job job;
        job.action = action;
        job.__sortOrder = sortOrder;
        app->sceneCanvas->Model().RunPluginJob(id, job, parameters);
    }

    // The key goes down in the next frame and up `holdMs` later; the frames until the release
    // (included) run.
    void Press(Platform::Input::KeyCode key, double holdMs = 0)
    {
        const double now = engine.GetClock().NowMs();
        pointer.KeyDown(now + 1, key).KeyUp(now + 1 + std::max(holdMs, Platform::Clock::HeadlessFrameMs), key);
        Frames(1 +
               static_cast<int>(std::max(holdMs, Platform::Clock::HeadlessFrameMs) / Platform::Clock::HeadlessFrameMs) +
               1);
    }
    // The key goes down in the next frame and stays held for `holdMs` of frames (they run).
    void Hold(Platform::Input::KeyCode key, double holdMs)
    {
        pointer.KeyDown(engine.GetClock().NowMs() + 1, key);
        Frames(1 + static_cast<int>(holdMs / Platform::Clock::HeadlessFrameMs));
    }
    void Release(Platform::Input::KeyCode key)
    {
        pointer.KeyUp(engine.GetClock().NowMs() + 1, key);
        Frames(1);
    }

    [[nodiscard]] std::vector<std::string> OpenPlugins() const
    {
        std::vector<std::string> ids;
        for (const auto& plugin : app->plugins)
            ids.push_back(plugin->GetId());
        return ids;
    }
    [[nodiscard]] static Render::View::LoadingView::LoadingCycle& Ring()
    {
        return *Render::View::LoadingView::LoadingCycle::Singleton();
    }

    Platform::Device::ScriptedNetwork network{true};
    Platform::Device::ScriptedScreenMode screen{{2560, 1440}};
    RecordingSigninPopup signin;
};

} // namespace StoryTesting
