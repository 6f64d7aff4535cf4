#pragma once
// The "plugin" kind: asks the director to open, update or close the plugin `to`, with the record's
// params templated against the translated props.
#include "Render/Scenes/Jobs/ZoJob.h"

namespace Render::Scenes::Jobs {

class ZoPluginJob final : public ZoJob {
public:
    void Execute(ZoScene& scene) override;

    // A string templated with the props (still a string); arrays and objects formatted member by
    // member; other values as they are.
    [[nodiscard]] static Structs::Game::Json FormatValue(Structs::Game::Json value, const JsonMap& propsT);
};

} // namespace Render::Scenes::Jobs
