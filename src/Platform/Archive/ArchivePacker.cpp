#include "Platform/Archive/ArchivePacker.h"

#include "Platform/Archive/Archive.h"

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

std::filesystem::path TemporaryPath(const std::filesystem::path& output) {
    auto temporary = output;
    temporary += ".part";
    return temporary;
}

} // namespace

PackResult PackEntries(const std::vector<PackEntry>& entries, const std::filesystem::path& output) {
    std::set<std::string_view> seen;
    for (const auto& entry : entries) {
        if (!IsSafeEntryName(entry.name) || entry.name.ends_with('/'))
            return {false, fmt::format("entry name \"{}\" is absolute, leaves the archive or is a folder", entry.name), 0};
        if (!seen.insert(entry.name).second)
            return {false, fmt::format("entry name \"{}\" appears twice", entry.name), 0};
    }

    auto temporary = TemporaryPath(output);
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    int code = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        PackResult result{false, fmt::format("cannot create {}: {}", temporary.string(), zip_error_strerror(&error)), 0};
        zip_error_fini(&error);
        return result;
    }
    auto fail = [&](const std::string& what) {
        PackResult result{false, fmt::format("{}: {}", what, zip_strerror(archive)), 0};
        zip_discard(archive);
        std::filesystem::remove(temporary, ignored);
        return result;
    };
    for (const auto& entry : entries) {
        // The buffer is read when the archive is closed; `entries` outlives that.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (!source)
            return fail("cannot add " + entry.name);
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail("cannot add " + entry.name);
        }
        bool media = IsMediaExtension(ExtensionOf(entry.name));
        if (zip_set_file_compression(archive, zip_uint64_t(index), media ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(archive, zip_uint64_t(index), FixedEntryTime, 0) != 0)
            return fail("cannot set up " + entry.name);
    }
    if (zip_close(archive) != 0)
        return fail("cannot write " + temporary.string());
    std::error_code renamed;
    std::filesystem::rename(temporary, output, renamed);
    if (renamed) {
        std::filesystem::remove(temporary, ignored);
        return {false, fmt::format("cannot write {}: {}", output.string(), renamed.message()), 0};
    }
    return {true, {}, entries.size()};
}

PackResult PackFolder(const std::filesystem::path& folder, const std::filesystem::path& output,
                      const std::string& prefix) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return {false, fmt::format("{} is not a folder", folder.string()), 0};
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && !it->is_symlink(error))
            files.push_back(it->path());
    }
    if (error)
        return {false, fmt::format("cannot list {}: {}", folder.string(), error.message()), 0};
    std::vector<PackEntry> entries;
    for (const auto& file : files) {
        std::string relative = file.lexically_relative(folder).generic_string();
        std::error_code notThere;
        if (std::filesystem::equivalent(file, output, notThere))
            continue; // the archive being written inside its own folder
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return {false, fmt::format("cannot read {}", file.string()), 0};
        PackEntry entry;
        entry.name = prefix.empty() ? relative : prefix + "/" + relative;
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return PackEntries(entries, output);
}

} // namespace Platform::Archive
