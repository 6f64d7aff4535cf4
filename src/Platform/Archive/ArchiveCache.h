#pragma once
// The versioned download cache of asset archives, keyed by a name and a 128-bit version.
//
// Layout: <folder>/<hex SHA-256 of the name>/<version as 32 hex digits>.ab, with the name itself in
// name.txt beside it. A version that is in the cache opens without any request. A download goes to
// a temporary file in the same folder and is renamed to its place only once the archive opens, so
// a failed, cut or broken download never leaves a cache entry.
//
// Runs on the main thread: Request and the done callbacks (downloads complete through the HTTP
// client's poster); the progress of a running download may be read at any time.
#include "Platform/Archive/Archive.h"
#include "Platform/Net/HttpClient.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Archive {

struct Hash128 {
    uint64_t high = 0;
    uint64_t low = 0;

    // The 128-bit digest of a text (an archive's address serves as its own version).
    [[nodiscard]] static Hash128 Of(std::string_view text);
    // 32 hex digits; nothing for anything else.
    [[nodiscard]] static std::optional<Hash128> Parse(std::string_view hex);
    [[nodiscard]] std::string ToString() const;
    bool operator==(const Hash128&) const = default;
};

class ArchiveDownload {
public:
    using DoneCallback = std::function<void(ArchiveDownload&)>;

    [[nodiscard]] const std::string& Url() const { return m_url; }
    [[nodiscard]] bool IsDone() const { return m_done; }
    // Opened from the cache, without a request.
    [[nodiscard]] bool FromCache() const { return m_fromCache; }
    [[nodiscard]] double Progress() const;
    [[nodiscard]] uint64_t DownloadedBytes() const;
    [[nodiscard]] std::optional<std::string> ResponseHeader(std::string_view name) const;
    [[nodiscard]] Net::Headers ResponseHeaders() const;
    // Once done: the archive, or null with the error text (the transfer's, "HTTP/1.1 <status>", or
    // why the received file is no archive).
    [[nodiscard]] const std::shared_ptr<Archive>& GetArchive() const { return m_archive; }
    [[nodiscard]] const std::string& Error() const { return m_error; }

    explicit ArchiveDownload(std::string url) : m_url(std::move(url)) {}

private:
    friend class ArchiveCache;
    void Finish(std::shared_ptr<Archive> archive, std::string error);

    std::string m_url;
    bool m_done = false;
    bool m_fromCache = false;
    std::shared_ptr<Net::HttpTransfer> m_transfer;
    std::shared_ptr<Archive> m_archive;
    std::string m_error;
    DoneCallback m_onDone;
};

class ArchiveCache {
public:
    ArchiveCache(std::filesystem::path folder, Net::HttpClient& client);

    // The archive `name` at `version`: from the cache when there (done, and the callback run,
    // before this returns), else downloaded from `url` and cached.
    std::shared_ptr<ArchiveDownload> Request(std::string url, std::string_view name, Hash128 version,
                                             ArchiveDownload::DoneCallback done = {});
    // Removes every cached version of `name` except `keep`; returns how many were removed.
    size_t ClearOtherCachedVersions(std::string_view name, Hash128 keep);
    [[nodiscard]] bool IsVersionCached(std::string_view name, Hash128 version) const;

    // A plain download into memory, opened from the bytes, never cached.
    static std::shared_ptr<ArchiveDownload> DownloadUncached(Net::HttpClient& client, std::string url,
                                                             ArchiveDownload::DoneCallback done = {});

private:
    [[nodiscard]] std::filesystem::path NameFolder(std::string_view name) const;

    std::filesystem::path m_folder;
    Net::HttpClient& m_client;
};

} // namespace Platform::Archive
