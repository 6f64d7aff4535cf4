#pragma once
// State shared by the sources of Db: the key cache, the accessors, the schema index and the global
// save. Main thread only, except where a member says otherwise.
#include "Render/Models/Db.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace Render::Models::DbState {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};
template<typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Every key parsed so far, under the key as written.
TextMap<PathStruct>& CachedPaths();
// The property of (table, field) of Db::_dbConfig; rebuilt whenever the schema is installed.
void IndexSchema();
// Drops the accessors, the key cache and the schema index.
void Forget();

// Main thread: whether a refresh of the global row waits for its timer.
extern bool globalSavePending;
extern bool cgPlaying;

} // namespace Render::Models::DbState
