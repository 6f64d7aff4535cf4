#pragma once
// The typed settings every element object parses from its record. Rebuilt from the whole record
// each time the record is set or patched; times are in seconds. A present text that does not parse
// gives 0 (numbers) or false (flags), not the default.
#include "Render/Structs/Game/Element.h"

#include <optional>
#include <string>
#include <vector>

namespace Render::Components {

struct ZoElementConfig {
    std::string id;
    std::string handoffKey;
    Structs::Game::List<std::string> handoffConfig;
    float x = 0;
    float y = 0;
    std::string textureSource;
    std::string text;
    std::string url;
    bool autoplay = true;
    float delay = 0;
    int repeat = -1;
    float repeatDelay = 0;
    float volume = 1;
    std::vector<Structs::Game::ElementAnim> anims;
    std::vector<std::string> skins;
    float timeScale = 1;
    float mixDuration = 0;
    float alpha = 1;
    float angle = 0;
    float width = 0;
    float height = 0;
    bool visible = true;
    Structs::Game::Text backgroundColor;
    bool flipX = false;
    bool flipY = false;
    Structs::Game::Text fontSize;
    Structs::Game::Text color;
    std::string align = "center";

    [[nodiscard]] static ZoElementConfig From(const Structs::Game::Element& record);

    // The parse rules of the settings (white space around the value allowed).
    // Whole numbers: an optional sign and digits.
    [[nodiscard]] static std::optional<int> ParseWhole(std::string_view text);
    // Plain decimals: an optional sign, digits, an optional point with digits.
    [[nodiscard]] static std::optional<float> ParseDecimal(std::string_view text);
    // "true" or "false" in any letter case.
    [[nodiscard]] static std::optional<bool> ParseFlag(std::string_view text);
};

} // namespace Render::Components
