#pragma once
// A store of text values by key that outlives the run: what the protected store and the
// preferences have in common, and all the account client needs of them (tests give it a store in
// memory). Main thread only.
#include "Platform/Core/Result.h"

#include <string>
#include <string_view>

namespace Platform::Storage {

class TextStore {
public:
    virtual ~TextStore() = default;
    // The stored text; empty when the key holds none.
    [[nodiscard]] virtual std::string GetString(std::string_view key) const = 0;
    // Stores the text and writes the store through at once. On failure the store keeps the value
    // it had, in memory and on disk, and the error names the file.
    [[nodiscard]] virtual Status SetString(std::string_view key, std::string_view value) = 0;
};

} // namespace Platform::Storage
