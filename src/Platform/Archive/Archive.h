#pragma once
// Engine asset archives: zip files (libzip) whose entries are the game's files under
// "Assets/AssetBundleResources/...", named with exact case. An archive opens from a file or from
// bytes in memory (a download) and gives typed loads of its entries (see Asset.h for the types).
//
// Entry names that are absolute ("/x", "\x", "C:x") or that hold a ".." component are refused
// when the archive opens: they are logged once and cannot be loaded. Loads and reads run on the
// calling thread; an archive may be used from one thread at a time (the main thread).
#include "Platform/Archive/Asset.h"
#include "Platform/Core/Result.h"

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace Platform::Archive {

// The folder every game file sits under inside an archive.
inline constexpr std::string_view ResourceRoot = "Assets/AssetBundleResources";

enum class UnloadObjects { No, Yes };

// Whether an entry name stays inside the archive's tree (not absolute, no ".." component).
[[nodiscard]] bool IsSafeEntryName(std::string_view name);

class Archive {
public:
    // An error names the file.
    [[nodiscard]] static Result<std::shared_ptr<Archive>> OpenFile(const std::filesystem::path& path);
    // `name` labels the archive in log lines (e.g. the address it was downloaded from).
    [[nodiscard]] static Result<std::shared_ptr<Archive>> OpenBytes(std::vector<uint8_t> bytes, std::string name);

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    [[nodiscard]] const std::string& Name() const { return m_name; }
    // Entry names in archive order (refused and folder entries left out).
    [[nodiscard]] const std::vector<std::string>& EntryNames() const { return m_names; }
    [[nodiscard]] bool Contains(std::string_view entry) const;

    // The entry's bytes, or nothing when it is missing, refused or unreadable (the last is logged).
    // A stored entry that claims more bytes than the whole archive has is unreadable; memory grows
    // with the bytes actually read, never with the size an entry claims.
    [[nodiscard]] std::optional<std::vector<uint8_t>> ReadEntry(std::string_view entry);

    // A typed load: null when the entry is missing (silently: callers hand "none" on), when the
    // type does not take the entry's extension, when its data does not decode, or after Unload
    // (the last three are logged). Loading the same entry as the same type again gives the same
    // object until the archive is unloaded.
    [[nodiscard]] std::shared_ptr<Asset> Load(std::string_view entry, AssetType type);
    [[nodiscard]] std::shared_ptr<TextAsset> LoadText(std::string_view entry);
    [[nodiscard]] std::shared_ptr<PictureAsset> LoadPicture(std::string_view entry);
    [[nodiscard]] std::shared_ptr<AudioClipAsset> LoadAudioClip(std::string_view entry);
    [[nodiscard]] std::shared_ptr<VideoClipAsset> LoadVideoClip(std::string_view entry);
    [[nodiscard]] std::shared_ptr<TextAsset> LoadSkeletonFile(std::string_view entry);

    // Closes the archive; later loads give null. With UnloadObjects::Yes every object loaded from
    // it is released as well; with No they stay usable by whoever holds them.
    void Unload(UnloadObjects objects);
    [[nodiscard]] bool IsUnloaded() const { return m_zip == nullptr; }

private:
    Archive() = default;
    static Result<std::shared_ptr<Archive>> Index(std::unique_ptr<Archive> archive);
    std::shared_ptr<Asset> MakeAsset(const std::string& entry, AssetType type, Bytes bytes);

    std::string m_name;
    zip* m_zip = nullptr;
    std::vector<uint8_t> m_memory; // the archive's bytes when opened from memory
    uint64_t m_size = 0;           // the archive's size in bytes
    std::vector<std::string> m_names;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    template <class T>
    using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

    std::optional<std::vector<uint8_t>> ReadIndex(uint64_t index, std::string_view entry);

    NameMap<uint64_t> m_index;
    // Loaded objects by asset type, then entry name.
    std::array<NameMap<std::shared_ptr<Asset>>, 5> m_loaded;
    std::mutex m_lock;
};

} // namespace Platform::Archive
