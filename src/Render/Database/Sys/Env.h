#pragma once
// The "env" table of "sys": the player's settings row (the row whose "id" is 1).
#include "Render/Database/DataAccessObject.h"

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

    // The initial volumes of a new settings row, as the description writes them (texts; a blank text
    // gives 0.6, a text that is not a number 0). The director sets them from the description.
    struct InitialVolumes {
        std::string music = "0.6";
        std::string sound = "0.6";
        std::string voice = "0.6";
        std::string video = "0.6";
    };
    static void SetInitialVolumes(InitialVolumes volumes);
    [[nodiscard]] static const InitialVolumes& GetInitialVolumes();
    // A volume text as the new row stores it.
    [[nodiscard]] static double VolumeOf(std::string_view text);
};

} // namespace Render::Database::Sys
