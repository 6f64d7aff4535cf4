#pragma once
// The "game_log" table of "sys": the backlog, one row per shown scene, at most 100 rows.
#include "Render/Database/DataAccessObject.h"

namespace Render::Database::Sys {

class GameLog final : public DataAccessObject {
public:
    static constexpr size_t MaximumRows = 100;

    GameLog();
    // Drops the oldest row once when the table is full, then inserts as the base does.
    Json* InsertOne(Json row) override;
};

} // namespace Render::Database::Sys
