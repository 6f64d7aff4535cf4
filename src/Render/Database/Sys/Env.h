#pragma once
// The "env" table of "sys": the player's settings row (the row whose "id" is 1).
#include "Render/Database/DataAccessObject.h"
#include "Render/Structs/Game/App.h"

#include <string>

namespace Render::Database::Sys {

class Env final : public DataAccessObject {
public:
    Env();
    // An existing row receives the fields, a new "updated_at" and the defaults of the five fields that
    // older versions did not write; a new row gets "created_at" and every settings field it lacks.
    Json* UpdateOrCreateOne(const Json& conditions, Json row) override;
    void UpdateFound(Json& found, Json fields) override;
    [[nodiscard]] bool CanCreate() const override { return true; }

    // The initial volumes of a new settings row: the description's app.meta.render.initSysVolume
    // (texts; a blank or null text gives 0.6, a text that is not a number 0). The director sets them.
    using InitialVolumes = Structs::Game::AppMetaRenderInitSysVolume;
    static void SetInitialVolumes(InitialVolumes volumes);
    [[nodiscard]] static const InitialVolumes& GetInitialVolumes();
    // A volume text as the new row stores it.
    [[nodiscard]] static double VolumeOf(const Structs::Game::Text& text);
};

} // namespace Render::Database::Sys
