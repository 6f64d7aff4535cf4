#include "Render/Database/FileStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Render::Database {

namespace {

std::string SystemError(int code) { return std::strerror(code); }

// Flushes a folder's entry table so a rename inside it survives a power cut; best effort.
void SyncFolder(const std::filesystem::path& folder)
{
    int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

bool FileStore::Exists(const std::filesystem::path& path) const
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> FileStore::ReadAll(const std::filesystem::path& path, std::string& error) const
{
    error.clear();
    std::error_code status;
    if (!std::filesystem::exists(path, status))
        return std::nullopt;
    if (!std::filesystem::is_regular_file(path, status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = SystemError(errno);
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        error = "read error";
        return std::nullopt;
    }
    return std::move(content).str();
}

std::filesystem::path FileStore::TemporaryPath(const std::filesystem::path& target)
{
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

StoreResult FileStore::WriteAtomic(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return StoreResult::Failed(error.message());
    }
    const std::filesystem::path temporary = TemporaryPath(path);
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return StoreResult::Failed(SystemError(errno));

    StoreResult result = WriteBytes(descriptor, bytes);
    if (result && ::fsync(descriptor) != 0)
        result = StoreResult::Failed(SystemError(errno));
    if (::close(descriptor) != 0 && result)
        result = StoreResult::Failed(SystemError(errno));
    if (result)
        result = Rename(temporary, path);
    if (!result) {
        ::unlink(temporary.c_str());
        return result;
    }
    SyncFolder(folder);
    return StoreResult::Ok();
}

StoreResult FileStore::Copy(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::string error;
    std::optional<std::string> content = ReadAll(from, error);
    if (!content)
        return StoreResult::Failed(error.empty() ? "file not found" : error);
    return WriteAtomic(to, *content);
}

StoreResult FileStore::Remove(const std::filesystem::path& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return StoreResult::Failed(SystemError(errno));
    return StoreResult::Ok();
}

StoreResult FileStore::WriteBytes(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return StoreResult::Failed(SystemError(errno));
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return StoreResult::Ok();
}

StoreResult FileStore::Rename(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return StoreResult::Failed(SystemError(errno));
    return StoreResult::Ok();
}

} // namespace Render::Database
