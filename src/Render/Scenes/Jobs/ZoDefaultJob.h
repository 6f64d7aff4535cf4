#pragma once
// The "default" kind: a record with an event binds like a "bind" job; without one it does nothing.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoDefaultJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
};

} // namespace Render::Scenes::Jobs
