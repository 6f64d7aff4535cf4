#pragma once
// Shared by the benchmark programs that play a story on the headless frame clock: a stand-in element
// kind, the story's database folder, the run of the director, and per-frame timing.
#include "Render/App/App.h"
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Database/LocalDb.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"

#include "Platform/Core/Engine.h"
#include "Platform/Scene/Node.h"

#include "BenchFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Bench {

// A stand-in element: a node of its own and nothing drawn, for the programs that measure the shell or
// the director rather than an element kind (those have programs of their own).
class PlainElement : public Render::Components::GameObjects::ZoGameObject {
public:
    PlainElement(Render::Scenes::ZoScene& scene, const Element& record) : ZoGameObject(&scene, record)
    {
        zoType = record.type.value_or("");
        Init();
    }
    void Prepare() override { _container = Platform::Scene::Node::Create(GetFormattedId()); }
    void OnDestroyed() override
    {
        if (Platform::Scene::Node* node = _container.Get())
            node->Destroy();
        ZoGameObject::OnDestroyed();
    }
};

// Makes every element of `kind` a PlainElement.
inline void RegisterPlainKind(const char* kind)
{
    Render::Scenes::Helpers::ZoSceneHelper::RegisterKind(
        kind, [](Render::Scenes::ZoScene& scene, const Render::Structs::Game::Element& record) {
            return std::make_shared<PlainElement>(scene, record);
        });
}

// Creates the temporary folder TemporaryPath(name) and keeps the story's database in it.
inline std::filesystem::path UseDataFolder(const std::string& name)
{
    const std::filesystem::path folder = TemporaryPath(name);
    std::filesystem::create_directories(folder);
    Render::Database::LocalDb::SetPersistentDataPath(folder);
    return folder;
}

// A story on a 1920 x 1080 design, its director updated by the engine's update step. `app` is set by
// Start and stays null before it.
struct StoryRun {
    Platform::Engine engine;
    std::unique_ptr<Render::App> app;

    // Starts the story and runs `frames` frames, so that its first scene is shown.
    void Start(Render::Structs::Game::Root root, int frames)
    {
        app = std::make_unique<Render::App>(Render::Structs::App::Config(1920, 1080, ""), std::move(root));
        engine.AddHook(Platform::FrameStep::Update, [this] { app->Update(); });
        app->Init();
        engine.RunFrames(frames);
    }
};

// Runs one frame per iteration of `state`, each after `beforeFrame`, and gives the wall time of a frame
// in milliseconds, the work of `beforeFrame` included.
template<typename BeforeFrame>
double TimeFrames(benchmark::State& state, Platform::Engine& engine, BeforeFrame beforeFrame)
{
    const auto begin = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    for (auto _ : state) {
        beforeFrame();
        engine.RunFrame();
        ++frames;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
           static_cast<double>(frames);
}

inline double TimeFrames(benchmark::State& state, Platform::Engine& engine)
{
    return TimeFrames(state, engine, [] {});
}

} // namespace Bench
