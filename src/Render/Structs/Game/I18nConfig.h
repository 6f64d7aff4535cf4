#pragma once
#include "Render/Structs/Game/Types.h"

namespace Render::Structs::Game {

// One translation entry: the global table is `app.meta.t`, local lists are the `t` fields of
// elements, jobs, props and packs and the "t" arrays of database rows.
struct I18nConfig {
    Text key;   // the translated key or field path
    Text value; // the translation
    Text lang;  // language code such as "en-US"

    // An entry from a JSON object such as a database row: "key", "value" and "lang" as text
    // (a number gives its text, a missing entry an empty field).
    [[nodiscard]] static I18nConfig FromJson(const Json& object);
};

} // namespace Render::Structs::Game
