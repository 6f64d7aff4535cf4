/*
 * Keeps each database's shared handle in a map under its name, so lookups and replacements pass on
 * handles and copy no database content.
 */
#include "Render/Database/CacheDb.h"

namespace Render::Database {

DatabasePtr CacheDb::Select(const std::string& name)
{
    auto found = m_cache.find(name);
    return found == m_cache.end() ? nullptr : found->second;
}

Platform::Status CacheDb::Insert(const std::string& name, DatabasePtr database)
{
    if (database)
        m_cache.try_emplace(name, std::move(database));
    return {};
}

Platform::Status CacheDb::Update(const std::string& name, DatabasePtr database)
{
    if (!database)
        return {};
    // Passes a copy of the handle, because the next lines still need it when the name is already
    // taken.
    auto [slot, inserted] = m_cache.try_emplace(name, database);
    if (!inserted && slot->second != database)
        slot->second = std::move(database);
    return {};
}

Platform::Status CacheDb::Delete(const std::string& name)
{
    m_cache.erase(name);
    return {};
}

void CacheDb::Destroy() { m_cache.clear(); }

} // namespace Render::Database
