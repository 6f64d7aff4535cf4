#pragma once
// Reading the description's records from JSON and writing them back.
//
// Reading follows the description's rules for every record: keys are the field names (six renamed:
// "for", "params", "else", "event", "short", "default"), matched exactly first and then ignoring
// letter case; unknown keys are ignored; a missing key leaves a field empty or at its default, a
// null leaves it empty; a number or boolean given for a text keeps its token's exact text ("0.50");
// a value that does not convert is logged as a warning ("忽略錯誤: " + where and what) and skipped,
// and reading goes on.
//
// Writing gives every key of the record, null for the texts, lists and maps that are absent.
#include "Render/Structs/Game/Root.h"

#include <optional>
#include <string>
#include <string_view>

namespace Render::Structs {

// Reads a JSON document whose top level is a T. A document that is not JSON, or whose top level is
// not an object, gives one error line naming `source`, the line and the column, and nothing.
template <class T>
[[nodiscard]] std::optional<T> ReadRecord(std::string_view text, std::string_view source = "game.json");

// Reads a T from a JSON value already parsed (a database row, a save row); a value that is not an
// object is a warning and gives an all-empty T. Reals given for texts take the general form.
template <class T> [[nodiscard]] T RecordFromJson(const Game::Json& value, std::string_view source = "record");

// Every key of the record; absent texts, lists and maps as null.
template <class T> [[nodiscard]] Game::Json RecordToJson(const T& record);

// The game description from its text, or from a file (a file that cannot be read is an error line).
[[nodiscard]] std::optional<Game::Root> ReadRoot(std::string_view text, std::string_view source = "game.json");
[[nodiscard]] std::optional<Game::Root> ReadRootFile(const std::string& path);

} // namespace Render::Structs
