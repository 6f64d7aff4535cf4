#pragma once
// The store configuration of path "render" (the account service's store answer), kept by the
// director per store id: which platforms offer the sign-in popup and the advertisement plugin, in
// which languages, and the advertisement plugin's scene record.
#include "Render/Structs/Game/Scene.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Render::Structs::Classify {

struct StoreRenderPlatform {
    std::string platform;
    std::vector<std::string> supportLanguages;
};

struct RenderAdvertisementPlatform {
    std::string platform;
    std::vector<std::string> supportLanguages;
    Game::Scene scene;
};

struct StoreRender {
    // By platform word ("steam", "android", ...): any word is kept, the director looks up its own.
    std::map<std::string, StoreRenderPlatform> sign;
    std::map<std::string, RenderAdvertisementPlatform> advertisement;

    // Reads the answer by field name. What does not read is a warning naming `source` and is left
    // out: an answer that is not an object gives an empty configuration, an entry that is not an
    // object (or an advertisement whose scene is not a record) is dropped, a wrong field stays
    // empty. Never fails.
    [[nodiscard]] static StoreRender FromJson(const Game::Json& answer,
                                              std::string_view source = "store configuration");
};

} // namespace Render::Structs::Classify
