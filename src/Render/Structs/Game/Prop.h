#pragma once
#include "Render/Structs/Game/I18nConfig.h"

namespace Render::Structs::Game {

// Definition of one prop of a scene, plugin, component or pack.
struct Prop {
    Text name;
    Text desc;
    int sortOrder = 0;
    Text type;
    JsonValue defaultValue; // key "default"
    List<std::string> list;
    List<I18nConfig> t;

    // A copy that owns its own default value and lists (value semantics make every copy deep).
    [[nodiscard]] static Prop DeepClone(const Prop& prop) { return prop; }
};

} // namespace Render::Structs::Game
