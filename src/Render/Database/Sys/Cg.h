#pragma once
// The "cg" table of "sys": one row per CG entry of the description, with its unlock flag and the
// database state a replay starts from. Row ids are texts ("1", "2", ...).
#include "Render/Database/DataAccessObject.h"

namespace Render::Database::Sys {

class Cg final : public DataAccessObject {
public:
    Cg();
    // As the save table, except that a created row gets only "created_at".
    Json* UpdateOrCreateOne(const Json& conditions, Json row) override;
    void UpdateFound(Json& found, Json fields) override;
    [[nodiscard]] Json IdentityOf(int id) const override;
    [[nodiscard]] bool CanCreate() const override { return true; }

    // True when the settings row's "cg" reads as the integer 1 (the whole gallery is open), else the
    // "unlock" flag of the row with the id; false without such a row or flag.
    [[nodiscard]] bool IsUnlock(int id);
};

} // namespace Render::Database::Sys
