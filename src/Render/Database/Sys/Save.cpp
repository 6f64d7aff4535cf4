/*
 * Addresses save rows by "key" instead of "id": FindById and IdentityOf both turn the number into
 * decimal text, so a row keyed "global" is out of reach of a numeric id.
 */
#include "Render/Database/Sys/Save.h"

#include "Render/Database/TimeStamp.h"

namespace Render::Database::Sys {

Save::Save()
    : DataAccessObject("sys", "save")
{
}

Json* Save::FindById(int id)
{
    const std::string key = std::to_string(id);
    for (Json& row : Get()) {
        auto value = row.find("key");
        if (value != row.end() && ValueText(*value) == key)
            return &row;
    }
    return nullptr;
}

void Save::UpdateFound(Json& found, Json fields)
{
    StampUpdated(fields);
    DataAccessObject::UpdateFound(found, std::move(fields));
}

Json* Save::UpdateOrCreateOne(const Json& conditions, Json row)
{
    if (Json* found = UpdateFirstMatch(conditions, row))
        return found;
    const std::string now = TimeStamp::Now();
    // Both stamps overwrite whatever the caller's row held, and share one reading of the clock so
    // that they are equal.
    row["created_at"] = now;
    row["updated_at"] = now;
    return Append(std::move(row));
}

Json Save::IdentityOf(int id) const { return Json {{"key", std::to_string(id)}}; }

} // namespace Render::Database::Sys
