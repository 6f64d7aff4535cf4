#pragma once
// The file access of the database: whole-file reads, atomic replacing writes, copies and deletes.
// A write goes to a temporary file in the same folder, is flushed to the device and renamed over the
// old file, so a crash or a failed write leaves the old file whole. The two steps that can fail half
// way (writing the bytes, renaming) are virtual so that tests can make them fail.
#include "Render/Database/StoreResult.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Render::Database {

class FileStore {
public:
    virtual ~FileStore() = default;

    [[nodiscard]] virtual bool Exists(const std::filesystem::path& path) const;
    // The whole content; nothing when the file does not exist; an error when it exists but cannot be
    // read (then `error` holds the system's text).
    [[nodiscard]] virtual std::optional<std::string> ReadAll(const std::filesystem::path& path, std::string& error) const;
    // Replaces the file with the bytes (creating its folder when needed), atomically.
    StoreResult WriteAtomic(const std::filesystem::path& path, std::string_view bytes);
    // Copies a file's bytes to another name, atomically on the target side.
    StoreResult Copy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Deletes the file; a file that does not exist is no error.
    virtual StoreResult Remove(const std::filesystem::path& path);

    // The name a write goes to before it is renamed over the target.
    [[nodiscard]] static std::filesystem::path TemporaryPath(const std::filesystem::path& target);

protected:
    // Writes every byte to the open descriptor.
    virtual StoreResult WriteBytes(int descriptor, std::string_view bytes);
    // Renames the finished temporary file over the target.
    virtual StoreResult Rename(const std::filesystem::path& from, const std::filesystem::path& to);
};

} // namespace Render::Database
