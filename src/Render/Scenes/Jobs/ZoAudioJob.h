#pragma once
// The "audio" job: stops, pauses, resumes or plays the app-wide audio objects by kind or id.
// Before the scene is mounted, "playList" marks the listed records to play once they are made.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoAudioJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
};

} // namespace Render::Scenes::Jobs
