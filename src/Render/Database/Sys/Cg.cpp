/*
 * Answers whether a CG is unlocked, asking the settings row first and the CG's own row second, and
 * stamps rows as they are written: updates pass through UpdateFound, creations through
 * UpdateOrCreateOne.
 */
#include "Render/Database/Sys/Cg.h"

#include "Render/Database/Sys/Env.h"
#include "Render/Database/TimeStamp.h"

namespace Render::Database::Sys {

Cg::Cg()
    : DataAccessObject("sys", "cg")
{
}

void Cg::UpdateFound(Json& found, Json fields)
{
    StampUpdated(fields);
    DataAccessObject::UpdateFound(found, std::move(fields));
}

Json* Cg::UpdateOrCreateOne(const Json& conditions, Json row)
{
    // The row is passed without a move because it is still needed for the append when nothing
    // matches.
    if (Json* found = UpdateFirstMatch(conditions, row))
        return found;
    row["created_at"] = TimeStamp::Now();
    return Append(std::move(row));
}

// The id becomes text to agree with the table's row ids: 3 gives {"id": "3"}.
Json Cg::IdentityOf(int id) const { return Json {{"id", std::to_string(id)}}; }

bool Cg::IsUnlock(int id)
{
    Env settings;
    if (const Json* row = settings.FindById(1)) {
        auto everything = row->find("cg");
        if (everything != row->end() && ParseInteger(ValueText(*everything)) == 1)
            return true;
    }
    const Json* row = FindById(id);
    if (!row)
        return false;
    auto unlock = row->find("unlock");
    return unlock != row->end() && FlagOf(*unlock);
}

} // namespace Render::Database::Sys
