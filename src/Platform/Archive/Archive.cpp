/*
 * Opens a zip archive from a file or from memory, indexes its entries by name and turns them into
 * typed assets on request. Both open functions end in Index, which fills the name table that
 * lookups use. Load checks its cache, reads and verifies the bytes through ReadIndex, and has
 * MakeAsset wrap them. One mutex covers the zip handle and the cache, because reads and Unload
 * share both. After Unload the handle is null, and further reads give nothing.
 */
#include "Platform/Archive/Archive.h"

#include "Platform/Audio/DecodeAudio.h"
#include "Platform/Core/Console.h"

#include <fmt/format.h>
#include <algorithm>
#include <zip.h>
#include <zlib.h>

namespace Platform::Archive {

namespace {

// The text belongs to the error object, so it is copied before zip_error_fini releases it.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

// Refuses absolute names and names with a ".." component, treating both slashes as separators on
// every platform. "a/../b" is refused, while "a..b" passes because only a whole component counts.
bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return name.find('\0') == std::string_view::npos;
}

// The handle is closed here, before the members are destroyed, because an archive opened from
// memory still reads from m_memory. Discarding closes it without writing anything.
Archive::~Archive() {
    if (m_zip)
        zip_discard(m_zip);
}

Result<std::shared_ptr<Archive>> Archive::OpenFile(const std::filesystem::path& path) {
    std::unique_ptr<Archive> archive(new Archive());
    archive->m_name = path.string();
    int code = 0;
    archive->m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive->m_zip)
        return Failure(fmt::format("cannot open archive {}: {}", archive->m_name, ZipErrorText(code)));
    std::error_code failed;
    archive->m_size = std::filesystem::file_size(path, failed);
    if (failed)
        archive->m_size = UINT64_MAX; // nothing to compare with: only the reads themselves are bounded

    return Index(std::move(archive));
}

Result<std::shared_ptr<Archive>> Archive::OpenBytes(std::vector<uint8_t> bytes, std::string name) {
    std::unique_ptr<Archive> archive(new Archive());
    archive->m_name = std::move(name);
    // The bytes must be in their final place before the source is created: libzip keeps a pointer
    // to them and does not copy. m_memory must stay unchanged while m_zip is open.
    archive->m_memory = std::move(bytes);
    archive->m_size = archive->m_memory.size();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive->m_memory.data(), archive->m_memory.size(), 0, &error);
    if (source)
        archive->m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive->m_zip) {
        std::string text = zip_error_strerror(&error);
        // A successful open takes over the source; after a failed one it still belongs to the
        // caller and must be freed here.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return Failure(fmt::format("cannot open archive {}: {}", archive->m_name, text));
    }
    zip_error_fini(&error);
    return Index(std::move(archive));
}

// Entries without a name, folders and refused names are left out, so lookups cannot reach them.
// One refused entry does not stop the archive from opening.
Result<std::shared_ptr<Archive>> Archive::Index(std::unique_ptr<Archive> archive) {
    zip_int64_t count = zip_get_num_entries(archive->m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Names are the raw bytes of the archive without conversion, so a lookup has to use the
        // same bytes.
        const char* raw = zip_get_name(archive->m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        std::string name(raw);
        if (name.ends_with('/'))
            continue; // a folder entry
        if (!IsSafeEntryName(name)) {
            Console::Error(fmt::format("Archive {}: entry \"{}\" refused: its name is absolute or leaves the archive",
                                       archive->m_name, name));
            continue;
        }
        // With duplicate names the first entry wins, and m_names lists the name once.
        if (archive->m_index.emplace(name, zip_uint64_t(i)).second)
            archive->m_names.push_back(std::move(name));
    }
    return std::shared_ptr<Archive>(archive.release());
}

// Needs no lock, since the index is complete before the archive is handed out and Unload leaves it
// alone. It can therefore still answer true after Unload.
bool Archive::Contains(std::string_view entry) const { return m_index.find(entry) != m_index.end(); }

// Gives the caller a fresh copy on each call and bypasses the asset cache. An unknown name gives
// nullopt without a message; failures while reading are logged by ReadIndex.
std::optional<std::vector<uint8_t>> Archive::ReadEntry(std::string_view entry) {
    std::lock_guard guard(m_lock);
    if (!m_zip)
        return std::nullopt;
    auto found = m_index.find(entry);
    if (found == m_index.end())
        return std::nullopt;
    return ReadIndex(found->second, entry);
}

// Under m_lock, with the archive open.
std::optional<std::vector<uint8_t>> Archive::ReadIndex(uint64_t index, std::string_view entry) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size must be known, because it limits the read loop and decides whether the entry is
    // complete.
    if (zip_stat_index(m_zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": {}", m_name, entry, zip_strerror(m_zip)));
        return std::nullopt;
    }
    // A stored entry holds its bytes as they are, so it cannot be larger than the archive.
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE && stat.size > m_size) {
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": it claims {} bytes, more than the archive's {}",
                                   m_name, entry, stat.size, m_size));
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) {
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": {}", m_name, entry, zip_strerror(m_zip)));
        return std::nullopt;
    }
    // The claimed size may still be a lie (a deflated entry can be any size): read in blocks, so the
    // buffer holds what really arrives.
    std::vector<uint8_t> bytes;
    // Reserves no more than the archive's own size, so a 1,000-byte archive claiming a
    // 5,000,000-byte entry reserves just 1,000 bytes. Real data beyond that makes the vector grow.
    bytes.reserve(size_t(std::min<uint64_t>(stat.size, m_size)));
    std::array<uint8_t, 64 * 1024> block;
    zip_int64_t read = 0;
    // Asks for no more than what is still due: an entry of 100,000 bytes takes at least two reads,
    // of up to 65,536 and 34,464 bytes. An empty entry skips the loop and counts as good.
    while (bytes.size() < stat.size) {
        read = zip_fread(file, block.data(), size_t(std::min<uint64_t>(block.size(), stat.size - bytes.size())));
        if (read <= 0)
            break;
        bytes.insert(bytes.end(), block.begin(), block.begin() + read);
    }
    bool good = read >= 0 && bytes.size() == stat.size;
    // libzip does not check the CRC of stored entries; a corrupted entry must fail here instead of
    // handing out wrong data.
    if (good && (stat.valid & ZIP_STAT_CRC) &&
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())) != stat.crc) {
        zip_fclose(file);
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": its data does not match its checksum", m_name, entry));
        return std::nullopt;
    }
    // The message belongs to the open entry, so it is copied before zip_fclose.
    std::string error = good ? std::string() : read < 0 ? zip_file_strerror(file) : "its data ends early";
    zip_fclose(file);
    if (!good) {
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": {}", m_name, entry, error));
        return std::nullopt;
    }
    return bytes;
}

// The class created for each type is what the typed Load functions cast to, so the two must change
// together. Audio is decoded at once, and a clip that fails to decode gives null.
std::shared_ptr<Asset> Archive::MakeAsset(const std::string& entry, AssetType type, Bytes bytes) {
    switch (type) {
    case AssetType::Text:
    case AssetType::Skeleton:
        return std::make_shared<TextAsset>(entry, type, std::move(bytes));
    case AssetType::Picture:
        return std::make_shared<PictureAsset>(entry, std::move(bytes));
    case AssetType::VideoClip:
        return std::make_shared<VideoClipAsset>(entry, std::move(bytes));
    case AssetType::AudioClip: {
        auto decoded = Audio::DecodeAudio(entry, std::move(bytes));
        if (!decoded) {
            Console::Error(fmt::format("Archive {}: audio clip \"{}\" does not decode: {}", m_name, entry,
                                       decoded.Error()));
            return nullptr;
        }
        return std::make_shared<AudioClipAsset>(entry, std::move(*decoded));
    }
    }
    return nullptr;
}

// The lock is held through reading and decoding, so two threads asking for the same entry and type
// get the same asset. A missing entry returns null silently, while a wrong extension or a failed
// read is logged.
std::shared_ptr<Asset> Archive::Load(std::string_view entry, AssetType type) {
    std::unique_lock guard(m_lock);
    if (!m_zip) {
        // Nothing shared is used from here on, so the lock is released before logging.
        guard.unlock();
        Console::Error(fmt::format("Archive {}: \"{}\" asked for after the archive was unloaded", m_name, entry));
        return nullptr;
    }
    // Each type has its own cache, so an entry loaded both as text and as skeleton gives two
    // separate assets.
    auto& loaded = m_loaded[size_t(type)];
    if (auto found = loaded.find(entry); found != loaded.end())
        return found->second;
    auto indexed = m_index.find(entry);
    if (indexed == m_index.end())
        return nullptr;
    std::string extension = ExtensionOf(entry);
    if (!Accepts(type, extension)) {
        Console::Error(fmt::format("Archive {}: \"{}\" cannot be loaded as {} (extension \"{}\")", m_name, entry,
                                   AssetTypeName(type), extension));
        return nullptr;
    }
    auto bytes = ReadIndex(indexed->second, entry);
    if (!bytes)
        return nullptr;
    auto asset = MakeAsset(indexed->first, type, std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
    // Failures are not cached, so a later call tries the entry again.
    if (asset)
        loaded.emplace(indexed->first, asset);
    return asset;
}

std::shared_ptr<TextAsset> Archive::LoadText(std::string_view entry) {
    // The unchecked cast relies on MakeAsset creating a TextAsset for this type; a null result
    // stays null.
    return std::static_pointer_cast<TextAsset>(Load(entry, AssetType::Text));
}

std::shared_ptr<PictureAsset> Archive::LoadPicture(std::string_view entry) {
    return std::static_pointer_cast<PictureAsset>(Load(entry, AssetType::Picture));
}

std::shared_ptr<AudioClipAsset> Archive::LoadAudioClip(std::string_view entry) {
    return std::static_pointer_cast<AudioClipAsset>(Load(entry, AssetType::AudioClip));
}

std::shared_ptr<VideoClipAsset> Archive::LoadVideoClip(std::string_view entry) {
    return std::static_pointer_cast<VideoClipAsset>(Load(entry, AssetType::VideoClip));
}

std::shared_ptr<TextAsset> Archive::LoadSkeletonFile(std::string_view entry) {
    // Skeleton files are TextAsset objects too, but keep their own type and cache.
    return std::static_pointer_cast<TextAsset>(Load(entry, AssetType::Skeleton));
}

// Takes the lock, so it waits for a running read or load to finish. The cache gives up its
// references either way; with UnloadObjects::Yes the assets are also released, which affects
// callers still holding them.
void Archive::Unload(UnloadObjects objects) {
    std::lock_guard guard(m_lock);
    for (auto& loaded : m_loaded) {
        if (objects == UnloadObjects::Yes)
            for (auto& [name, asset] : loaded)
                asset->Release();
        loaded.clear();
    }
    if (m_zip) {
        zip_discard(m_zip);
        // The null handle marks the archive as unloaded for ReadEntry and Load, and keeps the
        // destructor from discarding it twice.
        m_zip = nullptr;
    }
    // The bytes go only after the handle that reads from them is closed. Clearing alone keeps the
    // capacity, so shrink_to_fit asks for the memory back.
    m_memory.clear();
    m_memory.shrink_to_fit();
}

} // namespace Platform::Archive
