#include "Platform/Archive/Archive.h"

#include "Platform/Audio/DecodeAudio.h"
#include "Platform/Core/Console.h"

#include <fmt/format.h>
#include <zip.h>

namespace Platform::Archive {

namespace {

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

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

Archive::~Archive() {
    if (m_zip)
        zip_discard(m_zip);
}

Archive::OpenResult Archive::OpenFile(const std::filesystem::path& path) {
    std::unique_ptr<Archive> archive(new Archive());
    archive->m_name = path.string();
    int code = 0;
    archive->m_zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive->m_zip)
        return {nullptr, fmt::format("cannot open archive {}: {}", archive->m_name, ZipErrorText(code))};
    return Index(std::move(archive));
}

Archive::OpenResult Archive::OpenBytes(std::vector<uint8_t> bytes, std::string name) {
    std::unique_ptr<Archive> archive(new Archive());
    archive->m_name = std::move(name);
    archive->m_memory = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive->m_memory.data(), archive->m_memory.size(), 0, &error);
    if (source)
        archive->m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive->m_zip) {
        std::string text = zip_error_strerror(&error);
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return {nullptr, fmt::format("cannot open archive {}: {}", archive->m_name, text)};
    }
    zip_error_fini(&error);
    return Index(std::move(archive));
}

Archive::OpenResult Archive::Index(std::unique_ptr<Archive> archive) {
    zip_int64_t count = zip_get_num_entries(archive->m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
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
        if (archive->m_index.emplace(name, zip_uint64_t(i)).second)
            archive->m_names.push_back(std::move(name));
    }
    return {std::shared_ptr<Archive>(archive.release()), {}};
}

bool Archive::Contains(std::string_view entry) const { return m_index.contains(std::string(entry)); }

std::optional<std::vector<uint8_t>> Archive::ReadEntry(std::string_view entry) {
    std::lock_guard guard(m_lock);
    if (!m_zip)
        return std::nullopt;
    auto found = m_index.find(std::string(entry));
    if (found == m_index.end())
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, found->second, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": {}", m_name, entry, zip_strerror(m_zip)));
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(m_zip, found->second, 0);
    if (!file) {
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": {}", m_name, entry, zip_strerror(m_zip)));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size_t(stat.size));
    zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    // A short read or a CRC mismatch shows up here.
    bool good = read == zip_int64_t(bytes.size()) && zip_fread(file, nullptr, 0) == 0;
    std::string error = good ? std::string() : zip_file_strerror(file);
    zip_fclose(file);
    if (!good) {
        Console::Error(fmt::format("Archive {}: cannot read \"{}\": {}", m_name, entry, error));
        return std::nullopt;
    }
    return bytes;
}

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
        if (!decoded.clip) {
            Console::Error(fmt::format("Archive {}: audio clip \"{}\" does not decode: {}", m_name, entry,
                                       decoded.error));
            return nullptr;
        }
        return std::make_shared<AudioClipAsset>(entry, std::move(decoded.clip));
    }
    }
    return nullptr;
}

std::shared_ptr<Asset> Archive::Load(std::string_view entry, AssetType type) {
    if (IsUnloaded()) {
        Console::Error(fmt::format("Archive {}: \"{}\" asked for after the archive was unloaded", m_name, entry));
        return nullptr;
    }
    std::string name(entry);
    {
        std::lock_guard guard(m_lock);
        auto loaded = m_loaded.find({name, type});
        if (loaded != m_loaded.end())
            return loaded->second;
    }
    if (!Contains(name))
        return nullptr;
    std::string extension = ExtensionOf(name);
    if (!Accepts(type, extension)) {
        Console::Error(fmt::format("Archive {}: \"{}\" cannot be loaded as {} (extension \"{}\")", m_name, name,
                                   AssetTypeName(type), extension));
        return nullptr;
    }
    auto bytes = ReadEntry(name);
    if (!bytes)
        return nullptr;
    auto asset = MakeAsset(name, type, std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
    if (asset) {
        std::lock_guard guard(m_lock);
        m_loaded.emplace(std::pair{name, type}, asset);
    }
    return asset;
}

std::shared_ptr<TextAsset> Archive::LoadText(std::string_view entry) {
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
    return std::static_pointer_cast<TextAsset>(Load(entry, AssetType::Skeleton));
}

void Archive::Unload(UnloadObjects objects) {
    std::lock_guard guard(m_lock);
    if (objects == UnloadObjects::Yes)
        for (auto& [key, asset] : m_loaded)
            asset->Release();
    m_loaded.clear();
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    m_memory.clear();
    m_memory.shrink_to_fit();
}

} // namespace Platform::Archive
