#pragma once
// The device's protected store: the account's credentials ("token", "user") as one JSON object in
// "protected-store.json" of the data folder, a file only its owner may read or write (mode 0600).
// The file is read once, when the store is made, and written through at every change (atomically:
// a new owner-only file replaces it, so a file once readable by others is not after the first
// change). Main thread only.
//
// What it does not do: encrypt the values. They are as safe as the owner's account on this
// machine. A file that cannot be read or is not a JSON object is a warning line naming it, and the
// store starts empty.
#include "Platform/Core/Result.h"
#include "Platform/Storage/TextStore.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform::Storage {

class ProtectedStore final : public TextStore {
public:
    static constexpr std::string_view FileName = "protected-store.json";

    // The store of the data folder (the folder is made at the first change).
    explicit ProtectedStore(std::filesystem::path folder);

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }

    [[nodiscard]] std::string GetString(std::string_view key) const override;
    [[nodiscard]] Status SetString(std::string_view key, std::string_view value) override;

private:
    std::filesystem::path m_path;
    nlohmann::ordered_json m_values;
};

} // namespace Platform::Storage
