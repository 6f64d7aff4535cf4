#pragma once
// The "db" kind: writes the templated or computed value of `from` to the templated database path
// `to`, then runs the watchers of that path. Scenes reached by loading a save skip it until mounted.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoDbJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
};

} // namespace Render::Scenes::Jobs
