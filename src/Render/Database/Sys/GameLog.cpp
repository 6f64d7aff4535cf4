/*
 * Bounds the log by dropping row 0 before an insert at 100 rows; 120 rows lose just one.
 */
#include "Render/Database/Sys/GameLog.h"

namespace Render::Database::Sys {

GameLog::GameLog()
    : DataAccessObject("sys", "game_log")
{
}

Json* GameLog::InsertOne(Json row)
{
    Json& table = StoredTable();
    if (table.size() >= MaximumRows)
        table.erase(0);
    return DataAccessObject::InsertOne(std::move(row));
}

} // namespace Render::Database::Sys
