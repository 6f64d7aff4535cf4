#pragma once
#include "Render/Structs/Game/I18nConfig.h"

namespace Render::Structs::Game {

// One field of a row of the game database; applied on every write.
struct DbSchemaProperty {
    Text type; // "integer", "float" or "string" are enforced; other words store the value as given
    JsonValue minLength;
    JsonValue maxLength;
    JsonValue minimum;
    JsonValue maximum;
    JsonValue precision;    // missing: 0 places
    JsonValue roundingMode; // missing: "round"
    JsonValue defaultValue; // key "default"
    List<I18nConfig> t;

    // The limit as text when its value is an integer, a real (general form: 100.0 gives "100",
    // 0.5 gives "0.5") or a text (as it stands); nothing when missing, null, a boolean, a list or an
    // object.
    [[nodiscard]] std::optional<std::string> minLengthStr() const { return LimitText(minLength); }
    [[nodiscard]] std::optional<std::string> maxLengthStr() const { return LimitText(maxLength); }
    [[nodiscard]] std::optional<std::string> minimumStr() const { return LimitText(minimum); }
    [[nodiscard]] std::optional<std::string> maximumStr() const { return LimitText(maximum); }
    [[nodiscard]] std::optional<std::string> precisionStr() const { return LimitText(precision); }
    [[nodiscard]] std::optional<std::string> roundingModeStr() const { return LimitText(roundingMode); }

    [[nodiscard]] static std::optional<std::string> LimitText(const JsonValue& value);
};

struct DbSchemaItems {
    Text type;
    List<std::string> required;
    Map<DbSchemaProperty> properties; // the fields of a row by name
};

// One table of the game database (key `db` of `Root` maps table names to these).
struct DbSchema {
    Text type;
    bool keepAlive = false; // kept only in the global save, never in a save slot
    DbSchemaItems items;
    List<JsonMap> defaultValue; // key "default": the rows the table starts with
};

} // namespace Render::Structs::Game
