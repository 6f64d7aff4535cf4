#pragma once
// The "save" table of "sys": one row per save key ("1", "2", ..., "global"), addressed by its key.
#include "Render/Database/DataAccessObject.h"

namespace Render::Database::Sys {

class Save final : public DataAccessObject {
public:
    Save();
    // The first row whose "key", as text, is the id in decimal.
    [[nodiscard]] Json* FindById(int id) override;
    // An existing row receives the fields and a new "updated_at"; a new row gets "created_at" and
    // "updated_at" (one value) and is appended. Rows carry no "id".
    Json* UpdateOrCreateOne(const Json& conditions, Json row) override;
    void UpdateFound(Json& found, Json fields) override;
    [[nodiscard]] Json IdentityOf(int id) const override;
    [[nodiscard]] bool CanCreate() const override { return true; }
};

} // namespace Render::Database::Sys
