#pragma once
// The "prop" kind: the templated text of `from` becomes the scene prop named by `to`, in both the
// resolved and the translated props (made when the scene has none), and the scene renders again.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoPropJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;
};

} // namespace Render::Scenes::Jobs
