#pragma once
#include "Render/Structs/Game/Types.h"

namespace Render::Structs::Game {

// Version and asset-archive list of the game (key `build` of `Root`).
struct Build {
    // One asset archive.
    struct BuildAbListObj {
        Text key; // "main" is the main archive
        Text path;
        List<std::string> includeFileExtensions;
        List<std::string> excludeFileExtensions;
        int timestamp = 0;
    };

    struct BuildAb {
        List<BuildAbListObj> list;

        // The entries whose `key` is not exactly "main", in order; empty when `list` is missing.
        [[nodiscard]] std::vector<BuildAbListObj> GetFilteredList() const;
    };

    Text version;
    BuildAb ab;
};

} // namespace Render::Structs::Game
