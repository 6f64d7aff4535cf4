#pragma once
// Writes asset archives: the entries in the order given, media (pictures, audio, video) stored
// uncompressed so they can be streamed, everything else deflated. Entry times are fixed, so the
// same input gives the same archive bytes. The archive is built in memory, then written to a
// temporary file next to the output and renamed over it once complete.
#include "Platform/Core/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Platform::Archive {

struct PackEntry {
    std::string name; // full entry name, e.g. "Assets/AssetBundleResources/img/a.png"
    std::vector<uint8_t> bytes;
};

// Both give the number of entries packed. Names must pass IsSafeEntryName and be unique; the first
// fault is the error and nothing is written.
[[nodiscard]] Result<size_t> PackEntries(const std::vector<PackEntry>& entries, const std::filesystem::path& output);

// Every regular file below `folder` (symbolic links are not followed), sorted by name, as
// `prefix` + "/" + its path relative to the folder with "/" separators.
[[nodiscard]] Result<size_t> PackFolder(const std::filesystem::path& folder, const std::filesystem::path& output,
                                   const std::string& prefix);

} // namespace Platform::Archive
