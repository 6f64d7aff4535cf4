#pragma once
// The outcome of a store operation that can fail (a file write, a rename): ok, or the system's
// error text. Callers must look at it; a failed save is never reported as done.
#include <string>

namespace Render::Database {

struct [[nodiscard]] StoreResult {
    bool ok = true;
    std::string error;

    static StoreResult Ok() { return {}; }
    static StoreResult Failed(std::string error) { return {false, std::move(error)}; }
    explicit operator bool() const { return ok; }
};

} // namespace Render::Database
