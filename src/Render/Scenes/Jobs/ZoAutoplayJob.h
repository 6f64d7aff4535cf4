#pragma once
// The "autoplay" kind: sets how the scene plays on by itself and the extra wait before it does.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoAutoplayJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
};

} // namespace Render::Scenes::Jobs
