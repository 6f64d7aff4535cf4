#pragma once
// The files that come with the player (the folder resources/app of the source tree, installed below
// <prefix>/share/storyplayer/resources), found by resource name: the path below that folder with "/"
// separators and without the file extension ("Render/LoadingCycle/ring" is Render/LoadingCycle/ring.png).
//
// The folder: the one set with SetFolder; else the installed folder beside the running program
// (<program folder>/../share/storyplayer/resources); else the source tree's folder (a build run where
// it was built); else the configured install folder. Pictures are decoded once and kept for the run.
// Main thread only.
#include "Platform/Core/Result.h"
#include "Platform/Widgets/Graphic.h"

#include <filesystem>
#include <string_view>

namespace Render::Utils {

class AppResources {
public:
    [[nodiscard]] static std::filesystem::path Folder();
    // Replaces the folder (an empty path goes back to the search above) and forgets the kept pictures.
    static void SetFolder(std::filesystem::path folder);

    // The picture of that name (a .png or .jpg file), as a sprite named by the resource name.
    [[nodiscard]] static Platform::Result<Platform::Widgets::SpritePtr> LoadSprite(std::string_view name);
};

} // namespace Render::Utils
