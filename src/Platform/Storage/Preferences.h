#pragma once
// The preferences: small values by key that outlive the run ("StorePlayTimeUUID", "uiMode", ...),
// kept as one JSON object in "preferences.json" of the data folder (readable by everyone, as the
// umask allows). The file is read once, when the store is made, and written through at every
// change. Main thread only.
//
// A file that is missing starts an empty store; one that cannot be read or is not a JSON object is
// a warning line naming it, and the store starts empty (the next change replaces the file).
#include "Platform/Core/Result.h"
#include "Platform/Storage/AtomicFile.h"
#include "Platform/Storage/TextStore.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Storage {

namespace Detail {

using Json = nlohmann::ordered_json;

// The JSON object of the file; an empty object when the file is missing, and also, with a warning
// line, when it cannot be read or holds something else.
[[nodiscard]] Json ReadValuesFile(const std::filesystem::path& path);
// The text at the key; empty when there is none or another kind.
[[nodiscard]] std::string TextAt(const Json& values, std::string_view key);
// Sets the key and replaces the file with the object as indented JSON (atomically and synced,
// readable by `readers`); on failure `values` and the file stay as they were.
[[nodiscard]] Status Replace(Json& values, const std::filesystem::path& path, std::string_view key, Json value,
                             Readers readers);

} // namespace Detail

class Preferences final : public TextStore {
public:
    static constexpr std::string_view FileName = "preferences.json";

    // The preferences of the data folder (the folder is made at the first change).
    explicit Preferences(std::filesystem::path folder);

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    [[nodiscard]] bool HasKey(std::string_view key) const;

    // A text value; empty when the key holds none or holds another kind.
    [[nodiscard]] std::string GetString(std::string_view key) const override;
    [[nodiscard]] Status SetString(std::string_view key, std::string_view value) override;
    // An integer value; none when the key holds none or holds another kind.
    [[nodiscard]] std::optional<int64_t> GetInt(std::string_view key) const;
    [[nodiscard]] Status SetInt(std::string_view key, int64_t value);

private:
    [[nodiscard]] Status Set(std::string_view key, Detail::Json value);

    std::filesystem::path m_path;
    Detail::Json m_values;
};

} // namespace Platform::Storage
