#pragma once
// Atomic replacement of files: a reader sees the old file or the whole new one, never a part.
//
// A write goes to a temporary file with a unique, random name in the target's folder (made when
// missing); it is written, then (durable writes) flushed to the device, renamed over the target and
// the folder's entry table synced, so a crash or power cut at any step leaves the old file whole.
// Cache writes skip the two syncs: the file still appears whole or not at all, but a power cut may
// lose it. Any failure removes the temporary file and is returned; nothing here throws.
//
// The streamed form serves data that arrives in pieces (downloads): open, append, then commit or
// abandon; a stream destroyed without a commit removes its temporary file.
//
// Thread-safe in the sense that separate writes share nothing; one stream is used by one thread at
// a time (a worker may append and the main thread commit, with a hand-over between them).
#include "Platform/Core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace Platform::Storage {

enum class Durability {
    Synced, // files that hold progress: synced before and after the rename
    Cache,  // files that can be fetched again: no syncs
};

// Who may read the file written (the process's umask may take more away, never add).
enum class Readers {
    Everyone,  // owner reads and writes, everyone else reads
    OwnerOnly, // files that hold secrets: the owner alone reads and writes
};

// The two steps of a write that can fail half way, overridable so that tests can make them fail.
class WriteSteps {
public:
    virtual ~WriteSteps() = default;
    // Writes every byte to the open descriptor.
    virtual Status WriteBytes(int descriptor, std::string_view bytes);
    // Renames the finished temporary file over the target.
    virtual Status Rename(const std::filesystem::path& from, const std::filesystem::path& to);

    // The plain steps.
    [[nodiscard]] static WriteSteps& System();
};

class AtomicFileStream {
public:
    // Creates the target's folder when needed and a new temporary file beside the target, which
    // becomes the target with the readers given. `steps` must outlive the stream.
    [[nodiscard]] static Result<AtomicFileStream> Open(std::filesystem::path target,
                                                       Durability durability = Durability::Synced,
                                                       WriteSteps& steps = WriteSteps::System(),
                                                       Readers readers = Readers::Everyone);

    AtomicFileStream(AtomicFileStream&& other) noexcept;
    AtomicFileStream& operator=(AtomicFileStream&& other) noexcept;
    AtomicFileStream(const AtomicFileStream&) = delete;
    AtomicFileStream& operator=(const AtomicFileStream&) = delete;
    // Abandons the write unless it was committed.
    ~AtomicFileStream();

    // Adds bytes at the end. A failure abandons the write; so does any call after a failure.
    Status Append(std::string_view bytes);
    Status Append(std::span<const uint8_t> bytes);
    // Puts the written file in the target's place. The stream is closed afterwards either way; on
    // failure the temporary file is gone and the target unchanged.
    Status Commit();
    // Removes the temporary file; the target is unchanged. Closed streams ignore it.
    void Abandon();

    // Open: neither committed nor abandoned yet.
    [[nodiscard]] bool IsOpen() const { return m_descriptor >= 0; }
    [[nodiscard]] const std::filesystem::path& Target() const { return m_target; }
    // The file the bytes go to until the commit (complete there once appended, for a check of the
    // content before it is committed); empty once closed.
    [[nodiscard]] const std::filesystem::path& TemporaryPath() const { return m_temporary; }

private:
    AtomicFileStream(std::filesystem::path target, std::filesystem::path temporary, int descriptor,
                     Durability durability, WriteSteps& steps);
    Status Fail(Status failure);

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_descriptor = -1;
    Durability m_durability = Durability::Synced;
    WriteSteps* m_steps = nullptr;
};

// Replaces the target with the bytes in one go (see the top of this file).
[[nodiscard]] Status WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                         Durability durability = Durability::Synced,
                                         WriteSteps& steps = WriteSteps::System(),
                                         Readers readers = Readers::Everyone);
[[nodiscard]] Status WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                                         Durability durability = Durability::Synced,
                                         WriteSteps& steps = WriteSteps::System(),
                                         Readers readers = Readers::Everyone);

} // namespace Platform::Storage
