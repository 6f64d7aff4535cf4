#pragma once
// A store of named databases. A database is a JSON object {table name: [row, ...]}; rows are JSON
// objects. Databases are handed out by shared handle: the handle is the cached object itself, and
// changes made through it are changes to the store.
#include "Render/Database/JsonValue.h"
#include "Platform/Core/Result.h"

#include <future>
#include <memory>
#include <string>

namespace Render::Database {

using DatabasePtr = std::shared_ptr<Json>;

class IDatabase {
public:
    virtual ~IDatabase() = default;

    // The database of the name, or null.
    [[nodiscard]] virtual DatabasePtr Select(const std::string& name) = 0;
    virtual Platform::Status Insert(const std::string& name, DatabasePtr database) = 0;
    virtual Platform::Status Update(const std::string& name, DatabasePtr database) = 0;
    virtual Platform::Status Delete(const std::string& name) = 0;
    virtual void Destroy() = 0;
};

// The same operations as already completed futures. They run on the calling thread: the store has
// no locks, and every caller is on the main thread.
class IDatabaseAsync {
public:
    virtual ~IDatabaseAsync() = default;

    [[nodiscard]] virtual std::future<DatabasePtr> SelectAsync(const std::string& name) = 0;
    [[nodiscard]] virtual std::future<Platform::Status> InsertAsync(const std::string& name, DatabasePtr database) = 0;
    [[nodiscard]] virtual std::future<Platform::Status> UpdateAsync(const std::string& name, DatabasePtr database) = 0;
    [[nodiscard]] virtual std::future<Platform::Status> DeleteAsync(const std::string& name) = 0;

protected:
    template<typename T>
    [[nodiscard]] static std::future<T> Completed(T value)
    {
        std::promise<T> promise;
        promise.set_value(std::move(value));
        return promise.get_future();
    }
};

} // namespace Render::Database
