/*
 * Writes a file under a temporary name beside its target and renames it into place once complete.
 * AtomicFileStream carries one write from Open through Append to Commit, and its descriptor
 * doubles as the open flag: -1 means committed, abandoned or moved from. The write and rename
 * steps go through WriteSteps, which a caller can replace. WriteFileAtomically runs the whole
 * sequence for bytes already in memory.
 */
#include "Platform/Storage/AtomicFile.h"

#include "Platform/Crypto/Random.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Platform::Storage {

namespace {

// Takes the code as an argument so that callers hand over errno before a later call can change it.
std::string SystemError(int code) { return std::strerror(code); }

// Flushes a folder's entry table so a rename inside it survives a power cut; best effort: the
// rename has happened by then, and its file is whole either way.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Random names collide only when the random source is broken or someone guesses; a few tries
// tell the two apart.
constexpr int NameAttempts = 4;

} // namespace

// write may take fewer bytes than offered: if 4 of 10 go out, the loop offers the remaining 6. A
// signal that interrupts the call before any byte is written is retried, not reported.
Status WriteSteps::WriteBytes(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Failure(SystemError(errno));
        }
        bytes.remove_prefix(size_t(written));
    }
    return {};
}

// On POSIX systems rename replaces an existing target in one step, so no reader finds the name
// missing.
Status WriteSteps::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return Failure(SystemError(errno));
    return {};
}

// One instance serves all streams; it has no data members, so sharing it needs no lock.
WriteSteps& WriteSteps::System() {
    static WriteSteps steps;
    return steps;
}

// Each failure return leaves no temporary file, because one exists only once open has succeeded,
// and the stream then owns it.
Result<AtomicFileStream> AtomicFileStream::Open(std::filesystem::path target, Durability durability,
                                                WriteSteps& steps, Readers readers) {
    if (target.empty() || !target.has_filename())
        return Failure(fmt::format("cannot write \"{}\": not a file name", target.string()));
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return Failure(fmt::format("cannot write {}: its folder cannot be made: {}", target.string(),
                                       error.message()));
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        Result<std::string> suffix = Crypto::RandomHex(8);
        if (!suffix)
            return Failure(fmt::format("cannot name a temporary file for {}: {}", target.string(), suffix.Error()));
        std::filesystem::path temporary = target;
        // Appending to the path keeps the file in the target's folder, and so normally on the same
        // file system, which rename requires. For "save.dat" the name starts with "save.dat.tmp-".
        temporary += ".tmp-" + *suffix;
        const mode_t mode = readers == Readers::OwnerOnly ? 0600 : 0644;
        // O_EXCL makes open fail with EEXIST rather than reuse a file that is already there. The
        // mode is given at creation, so the file has no moment with wider access.
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0)
            return AtomicFileStream(std::move(target), std::move(temporary), descriptor, durability, steps);
        // Just a taken name is worth another try; a full disk or a missing permission would fail
        // again.
        if (errno != EEXIST)
            return Failure(fmt::format("cannot create {}: {}", temporary.string(), SystemError(errno)));
    }
    return Failure(fmt::format("cannot create a temporary file for {}: every name tried exists", target.string()));
}

AtomicFileStream::AtomicFileStream(std::filesystem::path target, std::filesystem::path temporary, int descriptor,
                                   Durability durability, WriteSteps& steps)
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_descriptor(descriptor),
      m_durability(durability), m_steps(&steps) {}

// The source is left with descriptor -1, so its destructor does not remove the file that now
// belongs to the new stream.
AtomicFileStream::AtomicFileStream(AtomicFileStream&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::exchange(other.m_temporary, {})),
      m_descriptor(std::exchange(other.m_descriptor, -1)), m_durability(other.m_durability),
      m_steps(other.m_steps) {}

// Drops this stream's own unfinished write before taking over the other. Without the self test
// that step would delete the very write being kept.
AtomicFileStream& AtomicFileStream::operator=(AtomicFileStream&& other) noexcept {
    if (this != &other) {
        Abandon();
        m_target = std::move(other.m_target);
        m_temporary = std::exchange(other.m_temporary, {});
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_durability = other.m_durability;
        m_steps = other.m_steps;
    }
    return *this;
}

AtomicFileStream::~AtomicFileStream() { Abandon(); }

// May be called repeatedly, also after Commit, since a closed stream returns at once.
void AtomicFileStream::Abandon() {
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

// The caller builds the message before this runs, as Abandon clears the temporary path that the
// message names.
Status AtomicFileStream::Fail(Status failure) {
    Abandon();
    return failure;
}

Status AtomicFileStream::Append(std::string_view bytes) {
    if (!IsOpen())
        return Failure(fmt::format("cannot write {}: the write was already ended", m_target.string()));
    if (Status written = m_steps->WriteBytes(m_descriptor, bytes); !written)
        return Fail(Failure(fmt::format("cannot write {}: {}", m_temporary.string(), written.Error())));
    return {};
}

Status AtomicFileStream::Append(std::span<const uint8_t> bytes) {
    return Append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The order carries the guarantee: contents are synced and closed before the rename, and the
// folder after it. Renaming first could leave the target's name on incomplete data after a power
// cut.
Status AtomicFileStream::Commit() {
    if (!IsOpen())
        return Failure(fmt::format("cannot write {}: the write was already ended", m_target.string()));
    if (m_durability == Durability::Synced && ::fsync(m_descriptor) != 0)
        return Fail(Failure(fmt::format("cannot write {}: {}", m_temporary.string(), SystemError(errno))));
    // The descriptor is given up before close, so a failed close is not repeated by the destructor
    // on a number that may already be reused.
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0) {
        // Copied before unlink, which may overwrite errno.
        const std::string error = SystemError(errno);
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return Failure(fmt::format("cannot write {}: {}", m_target.string(), error));
    }
    const std::filesystem::path temporary = std::exchange(m_temporary, {});
    if (Status renamed = m_steps->Rename(temporary, m_target); !renamed) {
        ::unlink(temporary.c_str());
        return Failure(fmt::format("cannot replace {}: {}", m_target.string(), renamed.Error()));
    }
    if (m_durability == Durability::Synced)
        SyncFolder(m_target.parent_path());
    return {};
}

Status WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, Durability durability,
                           WriteSteps& steps, Readers readers) {
    Result<AtomicFileStream> stream = AtomicFileStream::Open(target, durability, steps, readers);
    if (!stream)
        return Failure(stream.Error());
    // A failed Append has already removed the temporary file, so returning is enough.
    if (Status appended = stream->Append(bytes); !appended)
        return appended;
    return stream->Commit();
}

Status WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                           Durability durability, WriteSteps& steps, Readers readers) {
    return WriteFileAtomically(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               durability, steps, readers);
}

} // namespace Platform::Storage
