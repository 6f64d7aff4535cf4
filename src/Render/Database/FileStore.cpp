/*
 * Reads, replaces and removes whole files and reports failures as returned values. Copy is built
 * from ReadAll and WriteAtomic, so it holds the whole file in memory and replaces the target in
 * one step. WriteAtomic passes this object on as the write steps, so a derived class can override
 * them.
 */
#include "Render/Database/FileStore.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Render::Database {

bool FileStore::Exists(const std::filesystem::path& path) const
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

Platform::Result<std::optional<std::string>> FileStore::ReadAll(const std::filesystem::path& path) const
{
    std::error_code status;
    if (!std::filesystem::exists(path, status))
        return std::optional<std::string>();
    if (!std::filesystem::is_regular_file(path, status))
        return Platform::Failure("not a regular file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Platform::Failure(std::strerror(errno));
    std::ostringstream content;
    content << file.rdbuf();
    // An empty file sets the fail bit of the string stream, as no character was inserted, so only
    // the file's bad bit is checked. The result is then an empty text, not the missing value of an
    // absent file.
    if (file.bad())
        return Platform::Failure("read error");
    return std::optional<std::string>(std::move(content).str());
}

Platform::Status FileStore::WriteAtomic(const std::filesystem::path& path, std::string_view bytes)
{
    return Platform::Storage::WriteFileAtomically(path, bytes, Platform::Storage::Durability::Synced, *this);
}

Platform::Status FileStore::Copy(const std::filesystem::path& from, const std::filesystem::path& to)
{
    Platform::Result<std::optional<std::string>> content = ReadAll(from);
    if (!content)
        return Platform::Failure(content.Error());
    // ReadAll counts a missing file as success without a value, but a copy has nothing to write
    // then and fails.
    if (!*content)
        return Platform::Failure("file not found");
    return WriteAtomic(to, **content);
}

Platform::Status FileStore::Remove(const std::filesystem::path& path)
{
    std::error_code error;
    // std::filesystem::remove would also delete an empty folder, so folders are refused first.
    if (std::filesystem::is_directory(path, error))
        return Platform::Failure(std::strerror(EISDIR));
    std::filesystem::remove(path, error);
    if (error)
        return Platform::Failure(error.message());
    return {};
}

} // namespace Render::Database
