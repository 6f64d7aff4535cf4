/*
 * Holds the registry of scene builders and the screen size as function-local statics, built on
 * first use, so start-up code in other sources can register scenes before main runs. Load destroys
 * the roots that are not persistent, records the new name and then runs the builder; a change of
 * screen size marks the nodes changed.
 */
#include "Platform/Scene/SceneManager.h"

#include "Platform/Core/Console.h"
#include "Platform/Scene/Node.h"
#include "Platform/Scene/Screen.h"

#include <algorithm>
#include <map>

namespace Platform::Scene {

namespace {
struct Scenes {
    // The transparent comparison lets find() take a string_view without building a string.
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::string active;
};
Scenes& TheScenes()
{
    static Scenes scenes;
    return scenes;
}

struct ScreenSize {
    int width = 1920;
    int height = 1080;
};
ScreenSize& TheScreen()
{
    static ScreenSize size;
    return size;
}
}  // namespace

int Screen::Width() { return TheScreen().width; }
int Screen::Height() { return TheScreen().height; }
void Screen::SetSize(int width, int height)
{
    TheScreen() = {std::max(1, width), std::max(1, height)};
    Node::MarkChanged();
}

void SceneManager::Register(std::string name, Builder builder)
{
    TheScenes().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name)
{
    return TheScenes().builders.find(name) != TheScenes().builders.end();
}

bool SceneManager::Load(std::string_view name)
{
    auto& scenes = TheScenes();
    const auto it = scenes.builders.find(name);
    if (it == scenes.builders.end()) {
        Console::Error("Scene '" + std::string(name) + "' cannot be loaded: no scene of that name is registered.");
        return false;
    }
    for (const NodeHandle& root : Node::Roots())
        if (Node* node = root.Get(); node && !node->Persistent()) node->Destroy();
    // Set before the builder runs, so a builder that asks for the active name gets its own scene.
    scenes.active = it->first;
    const Builder builder = it->second;  // a builder may register scenes
    if (builder) builder();
    return true;
}

const std::string& SceneManager::ActiveSceneName() { return TheScenes().active; }

void SceneManager::Clear() { TheScenes().builders.clear(); }

}  // namespace Platform::Scene
