#include "Platform/Storage/Preferences.h"

#include "Platform/Core/Console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Platform::Storage {

namespace Detail {

namespace {

std::string SystemError(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// FIXME: a private writer until the shared atomic file writer of Storage is there; both stores
// move onto it then. Writes a temporary file next to the target with exactly `permissions`,
// flushes it to the device and renames it over the target, so a failed write leaves the old file.
// The temporary file of exact permissions is made readable by its owner only from the start.
Status WriteAtomically(const std::filesystem::path& path, std::string_view bytes,
                       std::optional<std::filesystem::perms> permissions) {
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return Failure("cannot make the folder of " + path.string() + ": " + error.message());
    const std::filesystem::path temporary = path.string() + ".tmp-" + std::to_string(::getpid());
    const mode_t mode = permissions ? static_cast<mode_t>(*permissions) : 0666;
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions ? 0600 : mode);
    if (descriptor < 0)
        return Failure(SystemError("cannot write", temporary));
    auto fail = [&](std::string why) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return Failure(std::move(why));
    };
    // Exact permissions: the umask may have taken bits away, and a temporary file left over from
    // an earlier run may have had others.
    if (permissions && ::fchmod(descriptor, mode) != 0)
        return fail(SystemError("cannot set the permissions of", temporary));
    for (size_t written = 0; written < bytes.size();) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail(SystemError("cannot write", temporary));
        written += size_t(count);
    }
    if (::fsync(descriptor) != 0)
        return fail(SystemError("cannot flush", temporary));
    if (::close(descriptor) != 0) {
        ::unlink(temporary.c_str());
        return Failure(SystemError("cannot write", temporary));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Status failed = Failure(SystemError("cannot replace", path));
        ::unlink(temporary.c_str());
        return failed;
    }
    return {};
}

} // namespace

Json ReadValuesFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return Json::object();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in) {
        Console::Warning("cannot read " + path.string() + "; starting with no stored values");
        return Json::object();
    }
    Json values = Json::parse(text.str(), nullptr, false);
    if (!values.is_object()) {
        Console::Warning(path.string() + " is not a JSON object; starting with no stored values");
        return Json::object();
    }
    return values;
}

Status WriteValuesFile(const std::filesystem::path& path, const Json& values,
                       std::optional<std::filesystem::perms> permissions) {
    return WriteAtomically(path, values.dump(2, ' ', false, Json::error_handler_t::replace), permissions);
}

std::string TextAt(const Json& values, std::string_view key) {
    auto found = values.find(key);
    return found != values.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Status Replace(Json& values, const std::filesystem::path& path, std::string_view key, Json value,
               std::optional<std::filesystem::perms> permissions) {
    Json changed = values;
    changed[std::string(key)] = std::move(value);
    Status written = WriteValuesFile(path, changed, permissions);
    if (written)
        values = std::move(changed);
    return written;
}

} // namespace Detail

Preferences::Preferences(std::filesystem::path folder)
    : m_path(std::move(folder) / FileName), m_values(Detail::ReadValuesFile(m_path)) {}

bool Preferences::HasKey(std::string_view key) const { return m_values.contains(key); }

std::string Preferences::GetString(std::string_view key) const { return Detail::TextAt(m_values, key); }

Status Preferences::SetString(std::string_view key, std::string_view value) { return Set(key, std::string(value)); }

std::optional<int64_t> Preferences::GetInt(std::string_view key) const {
    auto found = m_values.find(key);
    if (found == m_values.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<int64_t>();
}

Status Preferences::SetInt(std::string_view key, int64_t value) { return Set(key, value); }

Status Preferences::Set(std::string_view key, Detail::Json value) {
    return Detail::Replace(m_values, m_path, key, std::move(value), std::nullopt);
}

} // namespace Platform::Storage
