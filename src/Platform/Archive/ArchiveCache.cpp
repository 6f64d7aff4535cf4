/*
 * Finds asset archives in a disk cache or fetches them over HTTP, and hands the result back
 * through a download object that both routes share. A request first tries the file stored for its
 * name and version; failing that, it streams the transfer into a temporary file, test-opens that
 * file, commits it and reopens it from its cache path. The uncached route keeps the body in memory
 * and opens it from there. Whichever way a request ends, Finish records the archive or the error
 * and then runs the callback.
 */
#include "Platform/Archive/ArchiveCache.h"

#include "Platform/Crypto/Digest.h"
#include "Platform/Storage/AtomicFile.h"

#include <fmt/format.h>

#include <system_error>

namespace Platform::Archive {

// Packs the digest big-endian, bytes 0-7 into high and 8-15 into low, so ToString gives the
// digest's usual hex form.
Hash128 Hash128::Of(std::string_view text) {
    const Crypto::Md5Digest digest = Crypto::Md5(text);
    Hash128 hash;
    for (int i = 0; i < 8; ++i) {
        hash.high = hash.high << 8 | digest[size_t(i)];
        hash.low = hash.low << 8 | digest[size_t(i + 8)];
    }
    return hash;
}

// The length check gives each half exactly 16 digits, so no digit is shifted out. Upper-case
// digits are taken too, though ToString writes lower case.
std::optional<Hash128> Hash128::Parse(std::string_view hex) {
    if (hex.size() != 32)
        return std::nullopt;
    Hash128 hash;
    for (size_t i = 0; i < 32; ++i) {
        char c = hex[i];
        // For example 'b' gives 98 - 97 + 10 = 11; -1 marks a character that is no hex digit.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        uint64_t& half = i < 16 ? hash.high : hash.low;
        half = half << 4 | uint64_t(digit);
    }
    return hash;
}

// Both halves are padded with zeros: high 1 and low 255 give "000000000000000100000000000000ff".
// Without the padding Parse would refuse the cache's own file names.
std::string Hash128::ToString() const { return fmt::format("{:016x}{:016x}", high, low); }

// The done flag comes first because an archive from the cache has no transfer to ask. A failed
// download also reports 1.0 once finished.
double ArchiveDownload::Progress() const {
    if (m_done)
        return 1.0;
    return m_transfer ? m_transfer->Progress() : 0.0;
}

uint64_t ArchiveDownload::DownloadedBytes() const { return m_transfer ? m_transfer->DownloadedBytes() : 0; }

std::optional<std::string> ArchiveDownload::ResponseHeader(std::string_view name) const {
    return m_transfer ? m_transfer->ResponseHeader(name) : std::nullopt;
}

Net::Headers ArchiveDownload::ResponseHeaders() const {
    return m_transfer ? m_transfer->ResponseHeaders() : Net::Headers{};
}

// The result and the done flag are set before the callback runs, since the callback reads them
// from this object. Moving the callback into a local lets its captures go when this call ends
// instead of staying with the download.
void ArchiveDownload::Finish(std::shared_ptr<Archive> archive, std::string error) {
    m_archive = std::move(archive);
    m_error = std::move(error);
    m_done = true;
    if (auto done = std::move(m_onDone))
        done(*this);
}

ArchiveCache::ArchiveCache(std::filesystem::path folder, Net::HttpClient& client)
    : m_folder(std::move(folder)), m_client(client) {}

// Hashing turns a name of any length, with slashes or other special characters, into a single
// folder name of 64 hex digits.
std::filesystem::path ArchiveCache::NameFolder(std::string_view name) const {
    return m_folder / Crypto::ToHex(Crypto::Sha256(name));
}

// Tests that the file exists, not that it opens as an archive. With the error code, a missing
// folder gives false instead of throwing.
bool ArchiveCache::IsVersionCached(std::string_view name, Hash128 version) const {
    std::error_code error;
    return std::filesystem::is_regular_file(NameFolder(name) / (version.ToString() + ".ab"), error);
}

size_t ArchiveCache::ClearOtherCachedVersions(std::string_view name, Hash128 keep) {
    size_t removed = 0;
    std::error_code error;
    // A name that was never cached has no folder; the error code then makes the loop empty and the
    // count 0.
    for (const auto& entry : std::filesystem::directory_iterator(NameFolder(name), error)) {
        const auto& path = entry.path();
        if (path.extension() != ".ab")
            continue;
        auto version = Hash128::Parse(path.stem().string());
        // Files whose stem is not 32 hex digits stay, and a file that could not be deleted is not
        // counted.
        if (version && *version != keep && std::filesystem::remove(path, error))
            ++removed;
    }
    return removed;
}

std::shared_ptr<ArchiveDownload> ArchiveCache::Request(std::string url, std::string_view name, Hash128 version,
                                                       ArchiveDownload::DoneCallback done) {
    // The download takes its own copy of the address, because `url` is moved into the HTTP request
    // further down.
    auto download = std::make_shared<ArchiveDownload>(url);
    download->m_onDone = std::move(done);
    const auto folder = NameFolder(name);
    const auto cached = folder / (version.ToString() + ".ab");

    std::error_code error;
    if (std::filesystem::is_regular_file(cached, error)) {
        auto opened = Archive::OpenFile(cached);
        if (opened) {
            download->m_fromCache = true;
            download->Finish(std::move(*opened), {});
            return download;
        }
        // A damaged cache file is fetched again.
        std::filesystem::remove(cached, error);
    }

    // The name beside its versions says whose they are; the stream below makes the folder.
    if (Status named = Storage::WriteFileAtomically(folder / "name.txt", name, Storage::Durability::Cache); !named) {
        // As with a cache hit, the callback runs here before the caller has the returned pointer.
        download->Finish(nullptr, fmt::format("cannot set up the cache of {}: {}", download->Url(), named.Error()));
        return download;
    }
    Result<Storage::AtomicFileStream> opened = Storage::AtomicFileStream::Open(cached, Storage::Durability::Cache);
    if (!opened) {
        download->Finish(nullptr, fmt::format("cannot cache {}: {}", download->Url(), opened.Error()));
        return download;
    }
    // Appended on the client's worker while the transfer runs, then committed or abandoned on the
    // main thread once it is done; dropped with the request, it removes its temporary file.
    auto file = std::make_shared<Storage::AtomicFileStream>(std::move(*opened));
    Net::HttpRequest request;
    request.url = std::move(url);
    request.bodySink = [file](std::span<const uint8_t> bytes) { return file->Append(bytes); };
    download->m_transfer = m_client.Send(std::move(request), [download, file, cached](Net::HttpTransfer& transfer) {
        const auto& response = transfer.Response();
        if (!response.Succeeded()) {
            file->Abandon();
            download->Finish(nullptr, response.ErrorText());
            return;
        }
        // Opening the temporary file is the test that the body really is an archive; it comes
        // before the commit so that a bad body never takes the cache name.
        auto check = Archive::OpenFile(file->TemporaryPath());
        if (!check) {
            file->Abandon();
            download->Finish(nullptr, fmt::format("{} is no asset archive: {}", download->Url(), check.Error()));
            return;
        }
        (*check)->Unload(UnloadObjects::Yes);
        // The test archive is unloaded by now, so it no longer holds the file open, which on some
        // platforms would block the rename.
        if (Status committed = file->Commit(); !committed) {
            download->Finish(nullptr, fmt::format("cannot store {}: {}", cached.string(), committed.Error()));
            return;
        }
        auto opened = Archive::OpenFile(cached);
        download->Finish(opened ? std::move(*opened) : nullptr, opened.Error());
    });
    return download;
}

std::shared_ptr<ArchiveDownload> ArchiveCache::DownloadUncached(Net::HttpClient& client, std::string url,
                                                                ArchiveDownload::DoneCallback done) {
    auto download = std::make_shared<ArchiveDownload>(url);
    download->m_onDone = std::move(done);
    // The lambda's copy of the pointer keeps the download alive until completion, even if the
    // caller drops its own.
    download->m_transfer = client.Get(std::move(url), [download](Net::HttpTransfer& transfer) {
        auto& response = transfer.Response();
        if (!response.Succeeded()) {
            download->Finish(nullptr, response.ErrorText());
            return;
        }
        auto opened = Archive::OpenBytes(std::move(response.body), download->Url());
        download->Finish(opened ? std::move(*opened) : nullptr, opened.Error());
    });
    return download;
}

} // namespace Platform::Archive
