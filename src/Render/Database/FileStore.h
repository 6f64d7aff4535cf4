#pragma once
// The file access of the database: whole-file reads, atomic replacing writes, copies and deletes.
// A write goes to a temporary file in the same folder, is flushed to the device and renamed over the
// old file, so a crash or a failed write leaves the old file whole. The two steps that can fail half
// way (writing the bytes, renaming) are the storage's write steps, overridable so that tests can make
// them fail.
#include "Platform/Core/Result.h"
#include "Platform/Storage/AtomicFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Render::Database {

class FileStore : protected Platform::Storage::WriteSteps {
public:
    ~FileStore() override = default;

    [[nodiscard]] virtual bool Exists(const std::filesystem::path& path) const;
    // The whole content; no value when the file does not exist; an error (the system's text) when
    // it exists but cannot be read.
    [[nodiscard]] virtual Platform::Result<std::optional<std::string>> ReadAll(const std::filesystem::path& path) const;
    // Replaces the file with the bytes (creating its folder when needed), atomically.
    Platform::Status WriteAtomic(const std::filesystem::path& path, std::string_view bytes);
    // Copies a file's bytes to another name, atomically on the target side.
    Platform::Status Copy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Deletes the file; a file that does not exist is no error.
    virtual Platform::Status Remove(const std::filesystem::path& path);
};

} // namespace Render::Database
