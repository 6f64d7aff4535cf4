/*
 * Locates the folder of the player's own pictures and turns resource names into sprites. One
 * process-wide state holds the folder and the sprites made so far: Folder fills the first on
 * demand, LoadSprite decodes a file only when the name is not yet kept, and SetFolder resets both.
 */
#include "Render/Utils/AppResources.h"

#include "Platform/Image/ImageCodec.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace Render::Utils {

namespace fs = std::filesystem;

namespace {

struct State {
    fs::path folder; // set by SetFolder; empty: searched
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, Platform::Widgets::SpritePtr, std::less<>> sprites;
};

State& TheState()
{
    static State state;
    return state;
}

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

fs::path SearchFolder()
{
    std::error_code error;
    // Linux's link to the running program; where it cannot be read, this candidate is skipped.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Two steps up lead from the program to its prefix: /opt/x/bin/player gives /opt/x.
        const fs::path besideProgram = program.parent_path().parent_path() / STORYPLAYER_RESOURCES_RELATIVE_DIR;
        if (IsFolder(besideProgram))
            return besideProgram;
    }
    if (IsFolder(STORYPLAYER_RESOURCES_SOURCE_DIR))
        return STORYPLAYER_RESOURCES_SOURCE_DIR;
    // Returned unchecked, so a missing folder shows only when a sprite is loaded.
    return STORYPLAYER_RESOURCES_INSTALL_DIR;
}

} // namespace

fs::path AppResources::Folder()
{
    State& state = TheState();
    if (state.folder.empty())
        state.folder = SearchFolder();
    return state.folder;
}

void AppResources::SetFolder(fs::path folder)
{
    State& state = TheState();
    state.folder = std::move(folder);
    state.sprites.clear();
}

Platform::Result<Platform::Widgets::SpritePtr> AppResources::LoadSprite(std::string_view name)
{
    State& state = TheState();
    if (auto kept = state.sprites.find(name); kept != state.sprites.end())
        return kept->second;
    const fs::path base = Folder() / fs::path(std::string(name));
    for (const char* extension : {".png", ".jpg"}) {
        fs::path file = base;
        // Appending keeps dots in the name: "a.b" becomes "a.b.png".
        file += extension;
        std::ifstream in(file, std::ios::binary);
        if (!in)
            continue;
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto decoded = Platform::Image::Decode(bytes);
        // A damaged .png ends the search without trying the .jpg.
        if (!decoded)
            return Platform::Failure("The app resource " + file.string() + " is no picture: " + decoded.Error());
        auto sprite = Platform::Widgets::Sprite::Create(std::move(*decoded), std::string(name));
        state.sprites.emplace(std::string(name), sprite);
        return sprite;
    }
    return Platform::Failure("The app resource \"" + std::string(name) + "\" is missing: no " + base.string() +
                             ".png or .jpg");
}

} // namespace Render::Utils
