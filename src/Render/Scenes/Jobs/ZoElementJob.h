#pragma once
// The "element" job: patches, re-renders or drives an element object of the scene, or, before the
// scene is mounted, changes the element's record; then a re-render of the scene is due.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoElementJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
};

} // namespace Render::Scenes::Jobs
