#pragma once
#include "Render/Structs/Game/Element.h"

#include <string>
#include <vector>

namespace Render::Structs::App {

// Parameters of a scene change, also the configuration a scene object is built with.
struct DispatchPayload {
    int width = 0;
    int height = 0;
    std::string to; // target scene uuid; empty: the next scene in story order
    std::string exitTransitionSceneUuid;
    bool force = false;
    bool isLoadByRecord = false;
    bool skipDbJob = false;
    bool stopAllPlugin = false;
    std::vector<Game::Element> sounds; // music to recreate after a load

    DispatchPayload() = default;
    DispatchPayload(int width, int height, std::string to, std::string exitTransitionSceneUuid, bool force,
                    bool isLoadByRecord, bool skipDbJob, bool stopAllPlugin, std::vector<Game::Element> sounds)
        : width(width), height(height), to(std::move(to)), exitTransitionSceneUuid(std::move(exitTransitionSceneUuid)),
          force(force), isLoadByRecord(isLoadByRecord), skipDbJob(skipDbJob), stopAllPlugin(stopAllPlugin),
          sounds(std::move(sounds))
    {
    }

    // Clears the target, the exit-transition scene, the sounds and the four flags; keeps the size.
    void Reset()
    {
        to.clear();
        exitTransitionSceneUuid.clear();
        sounds.clear();
        force = isLoadByRecord = skipDbJob = stopAllPlugin = false;
    }
};

} // namespace Render::Structs::App
