#pragma once
// State shared by the sources of Db: the key cache, the accessors, the schema index and the global
// save. Main thread only, except where a member says otherwise.
#include "Render/Models/Db.h"

#include <optional>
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

// How a field of the schema types its writes, read once from its property when the schema is
// installed.
struct FieldRule {
    enum class Kind { None, Integer, Float, String, AsGiven };
    const Structs::Game::DbSchemaProperty* property = nullptr;
    Kind kind = Kind::None;
    int integerMinimum = 0;
    int integerMaximum = 0;
    float floatMinimum = 0;
    float floatMaximum = 0;
    int precision = 0;
    std::string roundingMode;
    std::optional<int> maxLength;
    std::string crossedBounds; // the error of a maximum below the minimum; empty when none
};

// The property rules of (table, field) of Db::_dbConfig; rebuilt whenever the schema is installed.
void IndexSchema();
[[nodiscard]] FieldRule MakeRule(const Structs::Game::DbSchemaProperty& property);
// The value as the rule stores it; throws DbSchemaError for a maximum below the minimum.
[[nodiscard]] Json ApplyRule(const FieldRule& rule, Json value);
[[nodiscard]] const FieldRule* GetRule(std::string_view tableName, std::string_view fieldName);

// A key with its accessor and field rule, cached under the key as written until the schema changes.
struct Resolved {
    const PathStruct* path = nullptr;
    Database::DataAccessObject* dao = nullptr;
    const FieldRule* rule = nullptr;
};
[[nodiscard]] const Resolved& Resolve(std::string_view key);
// Drops the accessors, the key cache and the schema index.
void Forget();

// Main thread: whether a refresh of the global row waits for its timer.
extern bool globalSavePending;
extern bool cgPlaying;

} // namespace Render::Models::DbState
