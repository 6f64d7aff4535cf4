/*
 * Packs a list of entries or a whole folder into a zip archive. The folder route reads and sorts
 * the files, then passes them to the list route, which checks the names, has libzip build the
 * archive in a memory buffer and writes the finished bytes to the output in one atomic step. The
 * first failure on the way stops the work and comes back as text in the Result.
 */
#include "Platform/Archive/ArchivePacker.h"

#include "Platform/Archive/Archive.h"
#include "Platform/Storage/AtomicFile.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace Platform::Archive {

namespace {

// 2000-01-01 00:00:00 UTC: a fixed entry time keeps packed archives reproducible.
constexpr time_t FixedEntryTime = 946684800;

// libzip writes nothing for an archive without entries; an empty archive is just its
// end-of-central-directory record.
constexpr uint8_t EmptyArchive[22] = {'P', 'K', 5, 6};

// Uses up the error: the text belongs to it, so it is copied before the error is finalised.
std::string ZipError(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// The bytes of the archive made of `entries`, built in memory.
Result<std::vector<uint8_t>> BuildArchive(const std::vector<PackEntry>& entries) {
    if (entries.empty())
        return std::vector<uint8_t>(std::begin(EmptyArchive), std::end(EmptyArchive));
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that libzip writes the new archive into.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return Failure("cannot build the archive: " + ZipError(&error));
    // ZIP_TRUNCATE starts a new archive instead of trying to parse the empty buffer as an existing
    // one.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer); // a failed open leaves the source to its maker
        return Failure("cannot build the archive: " + ZipError(&error));
    }
    zip_source_keep(buffer); // the archive's close would free it; its bytes are read after that
    // The message is taken first, as discarding the archive frees it. The discard gives up the
    // archive's hold on the buffer, and the free after it the extra one kept above.
    auto fail = [&](const std::string& what) -> Result<std::vector<uint8_t>> {
        std::string text = fmt::format("{}: {}", what, zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return Failure(std::move(text));
    };
    for (const auto& entry : entries) {
        // The buffer is read when the archive is closed; `entries` outlives that.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (!source)
            return fail("cannot add " + entry.name);
        // On success the archive owns the source; on failure it is still ours, hence the free
        // below.
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail("cannot add " + entry.name);
        }
        // "img/A.PNG" has the extension "png" and is stored, while "data/a.json" is deflated at
        // level 9, the strongest.
        bool media = IsMediaExtension(ExtensionOf(entry.name));
        if (zip_set_file_compression(archive, zip_uint64_t(index), media ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(archive, zip_uint64_t(index), FixedEntryTime, 0) != 0)
            return fail("cannot set up " + entry.name);
    }
    // The compressing and writing happen here. A failed close leaves the archive open, so `fail`
    // can still read its error and discard it.
    if (zip_close(archive) != 0)
        return fail("cannot build the archive");

    std::vector<uint8_t> bytes;
    bool read = zip_source_open(buffer) == 0;
    if (read) {
        // A failed seek becomes size -1, which the next check turns into a read failure.
        zip_int64_t size = zip_source_seek(buffer, 0, SEEK_END) == 0 ? zip_source_tell(buffer) : -1;
        read = size >= 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0;
        if (read) {
            bytes.resize(size_t(size));
            // A short read counts as a failure too, so a truncated archive is not returned.
            read = zip_source_read(buffer, bytes.data(), bytes.size()) == size;
        }
        zip_source_close(buffer);
    }
    // The error text is copied out before the source that holds it is freed.
    std::string text = read ? std::string() : zip_error_strerror(zip_source_error(buffer));
    zip_source_free(buffer);
    if (!read)
        return Failure("cannot read the built archive: " + text);
    return bytes;
}

} // namespace

Result<size_t> PackEntries(const std::vector<PackEntry>& entries, const std::filesystem::path& output) {
    // The views point into the names in `entries`, which stay unchanged during the call. Names
    // compare by exact case, so "a.png" and "A.png" may both be packed.
    std::set<std::string_view> seen;
    for (const auto& entry : entries) {
        // A trailing slash is how zip marks a folder entry.
        if (!IsSafeEntryName(entry.name) || entry.name.ends_with('/'))
            return Failure(fmt::format("entry name \"{}\" is absolute, leaves the archive or is a folder", entry.name));
        if (!seen.insert(entry.name).second)
            return Failure(fmt::format("entry name \"{}\" appears twice", entry.name));
    }
    Result<std::vector<uint8_t>> bytes = BuildArchive(entries);
    if (!bytes)
        return Failure(fmt::format("cannot pack {}: {}", output.string(), bytes.Error()));
    if (Status written = Storage::WriteFileAtomically(output, *bytes); !written)
        return Failure(written.Error());
    return entries.size();
}

Result<size_t> PackFolder(const std::filesystem::path& folder, const std::filesystem::path& output,
                              const std::string& prefix) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return Failure(fmt::format("{} is not a folder", folder.string()));
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // is_regular_file follows links, so a link to a file would pass without the second test.
        if (it->is_regular_file(error) && !it->is_symlink(error))
            files.push_back(it->path());
    }
    // A walk that broke off fails the pack, as the archive would otherwise lack files without
    // notice.
    if (error)
        return Failure(fmt::format("cannot list {}: {}", folder.string(), error.message()));
    std::vector<PackEntry> entries;
    for (const auto& file : files) {
        std::string relative = file.lexically_relative(folder).generic_string();
        // Has its own error code because the output often does not exist yet; the comparison then
        // fails, gives false and the file is packed.
        std::error_code notThere;
        if (std::filesystem::equivalent(file, output, notThere))
            continue; // the archive being written inside its own folder
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return Failure(fmt::format("cannot read {}", file.string()));
        PackEntry entry;
        // With folder "res" and prefix "Assets", "res/img/a.png" becomes "Assets/img/a.png". An
        // empty prefix adds no slash, since a leading one would make the name absolute and
        // refused.
        entry.name = prefix.empty() ? relative : prefix + "/" + relative;
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }
    // Directory listings come in no fixed order; sorting by name keeps the archive bytes the same
    // from run to run. The order is by byte, so "B.txt" comes before "a.txt".
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return PackEntries(entries, output);
}

} // namespace Platform::Archive
