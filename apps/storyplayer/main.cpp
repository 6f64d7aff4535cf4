// storyplayer [options] GAME_FOLDER: plays the story in GAME_FOLDER (its main archive "android.ab"
// and any further archives) in a window, or headless on the fixed frame clock.
//
// Exit status: 0 when a story ran, 1 when the start-up ended early (the reason on standard error;
// a window that cannot open is such an error), 2 for a usage error.
#include "Render/Main/Main.h"
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoAudio.h"
#include "Render/Database/LocalDb.h"
#include "Render/Scenes/ZoScene/ZoScene.h"
#include "Render/Structs/Game/Types.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Audio/AudioDevice.h"
#include "Platform/Core/Console.h"
#include "Platform/Core/Engine.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/InputScript.h"
#include "Platform/Input/SdlInputSource.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/Window.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"
#include "Platform/Skeleton/SkeletonGraphic.h"
#include "Platform/Storage/AtomicFile.h"
#include "Platform/Text/FontLibrary.h"
#include "Platform/Text/TextLayout.h"
#include "Platform/Tween/TweenManager.h"
#include "Platform/Widgets/CanvasTree.h"
#include "Platform/Widgets/EventSystem.h"
#include "Platform/Widgets/Text.h"
#include "Platform/Widgets/UiFrame.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace {

namespace fs = std::filesystem;

constexpr int DesignWidth = 1920;
constexpr int DesignHeight = 1080;

constexpr const char* Usage = R"(usage: storyplayer [options] GAME_FOLDER

Plays the story in GAME_FOLDER (the main archive android.ab and any further archives).

options:
  --headless         run without a display on the fixed frame clock
  --frames N         stop after N frames (as a quit)
  --screenshot FILE  write the last frame as a PNG file
  --input SCRIPT     replay an input script
  --data DIR         the data folder (default: the XDG data folder's storyplayer/<app uuid>)
  --debug            debug lines for this run
  --help             this text
)";

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::string screenshot;
    std::string input;
    std::string data;
    bool debug = false;
    std::string folder;
};

int UsageError(const std::string& why)
{
    std::cerr << "storyplayer: " << why << "\n\n" << Usage;
    return 2;
}

// The options, or the exit status of a usage error (or of --help).
std::variant<Options, int> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (argument == "--help" || argument == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--debug") {
            options.debug = true;
        } else if (argument == "--frames" || argument == "--screenshot" || argument == "--input" ||
                   argument == "--data") {
            std::optional<std::string> given = value();
            if (!given || given->empty())
                return UsageError(argument + " needs a value");
            if (argument == "--frames") {
                char* end = nullptr;
                const long frames = std::strtol(given->c_str(), &end, 10);
                if (*end != '\0' || frames < 1)
                    return UsageError("--frames needs a whole number of frames above 0, not \"" + *given + "\"");
                options.frames = frames;
            } else if (argument == "--screenshot") {
                options.screenshot = *given;
            } else if (argument == "--input") {
                options.input = *given;
            } else {
                options.data = *given;
            }
        } else if (argument.starts_with("-") && argument != "-") {
            return UsageError("unknown option " + argument);
        } else if (options.folder.empty()) {
            options.folder = argument;
        } else {
            return UsageError("only one GAME_FOLDER may be given");
        }
    }
    if (options.folder.empty())
        return UsageError("no GAME_FOLDER given");
    return options;
}

// The game's uuid from the main archive's description, empty when it cannot be read (the start-up
// then reports why).
std::string PeekAppUuid(const fs::path& mainArchive)
{
    auto opened = Platform::Archive::Archive::OpenFile(mainArchive);
    if (!opened)
        return {};
    std::shared_ptr<Platform::Archive::TextAsset> text = (*opened)->LoadText("Assets/AssetBundleResources/game.json");
    (*opened)->Unload(Platform::Archive::UnloadObjects::Yes);
    if (!text)
        return {};
    std::string_view body = text->Text();
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    const nlohmann::json game = nlohmann::json::parse(body, nullptr, false);
    if (!game.is_object() || !game.contains("app") || !game["app"].is_object() || !game["app"].contains("uuid") ||
        !game["app"]["uuid"].is_string())
        return {};
    return game["app"]["uuid"].get<std::string>();
}

fs::path DefaultDataBase()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "storyplayer";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "storyplayer";
    return fs::path(".") / "storyplayer";
}

bool WritePng(Platform::Render::Renderer& renderer, const std::string& file)
{
    Platform::Image::BitmapPtr picture = renderer.ReadPixels();
    if (!picture) {
        Platform::Console::Error("storyplayer: the frame for " + file + " cannot be read");
        return false;
    }
    auto png = Platform::Image::EncodePng(*picture);
    if (!png) {
        Platform::Console::Error("storyplayer: " + file + ": " + png.Error());
        return false;
    }
    std::error_code error;
    if (fs::path parent = fs::path(file).parent_path(); !parent.empty())
        fs::create_directories(parent, error);
    const Platform::Status written = Platform::Storage::WriteFileAtomically(file, *png);
    if (!written) {
        Platform::Console::Error("storyplayer: " + written.Error());
        return false;
    }
    return true;
}

// Reports the newest scene once its elements are made and shown, and the shell's start-up steps
// with the first scene.
class ShownScenes {
public:
    void Report(double ms, const Render::Main& shell)
    {
        const std::shared_ptr<Render::App> app = Render::Main::app;
        const Render::App::ScenePtr scene = app ? app->sceneCanvas : nullptr;
        const bool ready = scene && scene->IsMountingDone();
        if (ready && (scene.get() != m_scene || !m_ready)) {
            char at[32];
            std::snprintf(at, sizeof at, "%.1f", ms);
            Platform::Console::Info("storyplayer: scene " + scene->GetId() + " shown at " + at + " ms");
            if (!m_stepsReported) {
                std::string steps;
                for (const auto& [name, stepMs] : shell._executeTime)
                    steps += (steps.empty() ? "" : ", ") + name + " " + std::to_string(stepMs) + " ms";
                Platform::Console::Info("storyplayer: start-up steps: " + steps);
                m_stepsReported = true;
            }
        }
        m_scene = scene.get();
        m_ready = ready;
    }

private:
    const void* m_scene = nullptr;
    bool m_ready = false;
    bool m_stepsReported = false;
};

} // namespace

int main(int argc, char** argv)
{
    std::variant<Options, int> parsed = ParseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Options options = std::get<Options>(parsed);

    const fs::path folder = options.folder;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        Platform::Console::Error("storyplayer: the game folder " + folder.string() + " does not exist or is no folder");
        return 1;
    }

    // The input script is read before anything starts, so a bad line is a usage error.
    std::optional<Platform::Input::InputScript> script;
    if (!options.input.empty()) {
        auto loaded = Platform::Input::InputScript::Load(options.input, [](float x, float y) {
            return Platform::Scene::Vec2{x, static_cast<float>(DesignHeight) - y};
        });
        if (!loaded) {
            std::cerr << "storyplayer: input script " << loaded.Error() << "\n";
            return 2;
        }
        script = std::move(*loaded);
    }

    // The data folder: given, or the XDG data folder's storyplayer/<file name of the app uuid>.
    fs::path data = options.data;
    if (data.empty())
        data = DefaultDataBase() / Render::Database::LocalDb::SafeFileName(PeekAppUuid(folder / "android.ab"));
    fs::create_directories(data, error);
    if (error) {
        Platform::Console::Error("storyplayer: the data folder " + data.string() +
                                 " cannot be made: " + error.message());
        return 1;
    }
    Render::Database::LocalDb::SetPersistentDataPath(data);
    if (options.debug)
        Render::Main::appEnv() = "dev";

    // The frame clock of a window counts from the engine's making; the shown scenes are timed from here too.
    const auto origin = std::chrono::steady_clock::now();
    Platform::Engine engine(options.headless ? Platform::ClockMode::Headless : Platform::ClockMode::Window);
    Platform::Scene::Screen::SetSize(DesignWidth, DesignHeight);

    // A window is opened after the first frame: that frame starts the shell, whose start-up wait
    // then runs while the window, its GL context and the sound device open (they take about as
    // long). Whether a display answers is known before anything starts.
    std::unique_ptr<Platform::Render::Renderer> renderer;
    std::optional<Platform::Render::WindowSize> windowSize;
    if (options.headless) {
        auto made = Platform::Render::Renderer::CreateOffscreen(DesignWidth, DesignHeight);
        if (!made) {
            Platform::Console::Error("storyplayer: cannot make the headless target: " + made.Error());
            return 1;
        }
        renderer = std::move(*made);
    } else {
        auto size = Platform::Render::FitWindowSize(DesignWidth, DesignHeight);
        if (!size) {
            Platform::Console::Error("storyplayer: cannot open a window: " + size.Error() +
                                     " (use --headless to run without a display)");
            return 1;
        }
        windowSize = *size;
    }
    Platform::Render::View view;
    if (renderer)
        view = Platform::Render::FitView(DesignWidth, DesignHeight, renderer->Width(), renderer->Height());

    Platform::Input::Input input;
    Platform::Widgets::EventSystem eventSystem;
    Platform::Input::SdlInputSource windowInput([&view](int x, int y) {
        return Platform::Render::TargetToDesign(view, DesignHeight, static_cast<float>(x), static_cast<float>(y));
    });
    Platform::Input::IInputSource& source = script ? static_cast<Platform::Input::IInputSource&>(script->input)
                                                   : static_cast<Platform::Input::IInputSource&>(windowInput);
    Platform::Widgets::UiFrame uiFrame(engine, input, source, eventSystem);

    Platform::AppEvents& events = engine.GetAppEvents();
    Platform::AppEvents::InstallSignalHandlers();

    // Sound: the machine's audio device in a window (a machine without one plays silently on the
    // null device, with a warning), the null device on the frame clock when headless. A window's
    // device opens with the window; nothing plays before the shell's start-up wait is over.
    std::unique_ptr<Platform::Audio::AudioDevice> audio;
    auto openAudio = [&audio] {
        if (auto opened = Platform::Audio::SdlAudioDevice::Open())
            audio = std::move(*opened);
        else
            Platform::Console::Warning("storyplayer: no sound: " + opened.Error());
        if (!audio)
            audio = std::make_unique<Platform::Audio::NullAudioDevice>();
        Render::Components::GameObjects::ZoAudio::SetOutputDevice(audio.get());
    };
    if (options.headless) {
        audio = std::make_unique<Platform::Audio::NullAudioDevice>();
        Render::Components::GameObjects::ZoAudio::SetOutputDevice(audio.get());
    }
    engine.AddHook(Platform::FrameStep::AdvanceClock, [&audio, &engine] {
        if (audio)
            audio->Advance(engine.GetClock().UnscaledDeltaMs());
    });
    Platform::Skeleton::SkeletonGraphic::AddFrameHook(engine);
    // Every text of the story is laid out in the fonts of the machine's font packages.
    Platform::Widgets::Text::SetDefaultLayout(
        std::make_shared<Platform::Text::TextLayout>(std::make_shared<Platform::Text::FontLibrary>()));

    Render::Main::streamingAssetsPath = folder;
    Render::Main& shell = Render::Main::CreateStartScene();
    // Debug lines of what a player sees: each scene once it is shown (after the frame that shows it
    // went to the screen in a window), and the start-up steps once the first one is.
    ShownScenes shown;

    std::size_t nextCommand = 0;
    long frame = 0;
    std::uint64_t drawnSerial = 0;
    bool drawnOnce = false;
    bool exposed = true;
    const double frameMs = Platform::Clock::HeadlessFrameMs;
    auto nextFrameAt = std::chrono::steady_clock::now();
    bool screenshotsFailed = false;
    bool lastWritten = false;

    // Draws the frame when something changed since the last one (or a picture is wanted).
    auto draw = [&](bool force) {
        const std::uint64_t serial = Platform::Scene::Node::ChangeSerial();
        const bool changed = !drawnOnce || serial != drawnSerial || engine.GetTweens().ActiveCount() > 0 || exposed;
        if (!changed && !force)
            return;
        Platform::Render::DrawList list;
        Platform::Widgets::BuildDrawList(list);
        renderer->BeginFrame();
        renderer->Draw(list, view);
        drawnSerial = Platform::Scene::Node::ChangeSerial();
        drawnOnce = true;
        exposed = false;
    };

    while (!events.QuitRequested()) {
        if (renderer && !options.headless) {
            const Platform::Render::PumpResult pumped = Platform::Render::PumpWindowEvents(windowInput, events);
            if (pumped.resized)
                view = Platform::Render::FitView(DesignWidth, DesignHeight, renderer->Width(), renderer->Height());
            exposed = exposed || pumped.exposed;
            if (events.QuitRequested())
                break;
        }
        engine.RunFrame();
        ++frame;
        if (!renderer) {
            auto made = Platform::Render::Renderer::OpenWindow("storyplayer", windowSize->width, windowSize->height);
            if (!made) {
                Platform::Console::Error("storyplayer: cannot open a window: " + made.Error() +
                                         " (use --headless to run without a display)");
                return 1;
            }
            renderer = std::move(*made);
            Platform::Render::MakeResizable(*renderer);
            view = Platform::Render::FitView(DesignWidth, DesignHeight, renderer->Width(), renderer->Height());
            openAudio();
        }
        const double now = engine.GetClock().NowMs();
        bool wantPicture = false;
        std::vector<std::string> shots;
        if (script) {
            while (nextCommand < script->commands.size() && script->commands[nextCommand].timeMs <= now) {
                const Platform::Input::ScriptCommand& command = script->commands[nextCommand++];
                switch (command.kind) {
                case Platform::Input::ScriptCommand::Kind::Screenshot:
                    shots.push_back(command.file);
                    wantPicture = true;
                    break;
                case Platform::Input::ScriptCommand::Kind::Pause: events.Raise(Platform::AppEvent::Pause); break;
                case Platform::Input::ScriptCommand::Kind::Resume: events.Raise(Platform::AppEvent::Resume); break;
                case Platform::Input::ScriptCommand::Kind::Quit: events.RequestQuit(); break;
                }
            }
            if (options.headless && nextCommand >= script->commands.size() && script->input.Finished() &&
                now >= script->lastEventMs + 1000.0)
                events.RequestQuit();
        }
        if (options.frames && frame >= *options.frames)
            events.RequestQuit();
        const bool last = events.QuitRequested() && !options.screenshot.empty();
        if (!options.headless || wantPicture || last) {
            draw(wantPicture || last);
            for (const std::string& shot : shots)
                screenshotsFailed = !WritePng(*renderer, shot) || screenshotsFailed;
            if (last) {
                screenshotsFailed = !WritePng(*renderer, options.screenshot) || screenshotsFailed;
                lastWritten = true;
            }
            renderer->EndFrame();
        }
        if (options.debug) {
            const double shownMs = options.headless
                                       ? now
                                       : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
            shown.Report(shownMs, shell);
        }
        if (!options.headless) {
            // Window runs are paced at 60 frames a second.
            nextFrameAt += std::chrono::microseconds(static_cast<long>(frameMs * 1000.0));
            const auto now = std::chrono::steady_clock::now();
            if (nextFrameAt > now)
                std::this_thread::sleep_for(nextFrameAt - now);
            else
                nextFrameAt = now;
        }
    }
    if (!options.screenshot.empty() && !lastWritten) {
        draw(true);
        screenshotsFailed = !WritePng(*renderer, options.screenshot) || screenshotsFailed;
        renderer->EndFrame();
    }
    const bool storyRan = Render::Main::app != nullptr || Render::Main::playing;
    // The save is written and the archives unloaded by the shell's quit handler.
    events.Raise(Platform::AppEvent::Quit);
    if (std::shared_ptr<Render::App> app = Render::Main::app) {
        app->Destroy().Detach();
        engine.RunFrames(2);
    }
    Render::Main::app.reset();
    // Sounds outlive their scenes: they go before the device they play on.
    for (const Render::App::ElementPtr& sound : std::vector(Render::App::audios))
        sound->Destroy();
    Render::App::audios.clear();
    Render::Components::GameObjects::ZoAudio::SetOutputDevice(nullptr);
    if (!storyRan) {
        Platform::Console::Error("storyplayer: the start-up of " + folder.string() + " ended early; no story ran");
        return 1;
    }
    return screenshotsFailed ? 1 : 0;
}
