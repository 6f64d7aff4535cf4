#pragma once
// A store whose asynchronous operations are its synchronous ones, run at once on the calling thread
// and handed back as completed futures.
#include "Render/Database/IDatabase.h"

namespace Render::Database {

class SyncDatabase : public IDatabase, public IDatabaseAsync {
public:
    [[nodiscard]] std::future<DatabasePtr> SelectAsync(const std::string& name) override { return Completed(Select(name)); }
    [[nodiscard]] std::future<Platform::Status> InsertAsync(const std::string& name, DatabasePtr database) override
    {
        return Completed(Insert(name, std::move(database)));
    }
    [[nodiscard]] std::future<Platform::Status> UpdateAsync(const std::string& name, DatabasePtr database) override
    {
        return Completed(Update(name, std::move(database)));
    }
    [[nodiscard]] std::future<Platform::Status> DeleteAsync(const std::string& name) override { return Completed(Delete(name)); }
};

} // namespace Render::Database
