#pragma once
// The memory cache of databases by name; it never touches a file.
#include "Render/Database/SyncDatabase.h"

#include <unordered_map>

namespace Render::Database {

class CacheDb final : public SyncDatabase {
public:
    [[nodiscard]] DatabasePtr Select(const std::string& name) override;
    // Stores the database only when the name is not cached yet.
    Platform::Status Insert(const std::string& name, DatabasePtr database) override;
    // Stores the database, replacing a cached one that is another object.
    Platform::Status Update(const std::string& name, DatabasePtr database) override;
    Platform::Status Delete(const std::string& name) override;
    void Destroy() override;

private:
    std::unordered_map<std::string, DatabasePtr> m_cache;
};

} // namespace Render::Database
