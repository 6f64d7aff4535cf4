/*
 * Translates a key by linear search through lists of entries, using a locale and a global table
 * kept in static state. Setting either one replaces the whole value, and the next translation
 * already reads it, since nothing is cached in between.
 */
#include "Render/Models/I18n.h"

namespace Render::Models {

namespace {

// The pointer leads into `entries`, so it is valid only while that list stays unchanged.
const Structs::Game::Text* Lookup(const std::vector<Structs::Game::I18nConfig>& entries, std::string_view key)
{
    for (const Structs::Game::I18nConfig& entry : entries) {
        if (entry.lang == I18n::locale && entry.key && *entry.key == key)
            return &entry.value;
    }
    return nullptr;
}

bool HasText(const Structs::Game::Text* value) { return value && *value && !(*value)->empty(); }

} // namespace

std::string I18n::SetLocale(std::string code)
{
    locale = std::move(code);
    return locale;
}

I18n::Entries I18n::SetConfig(Entries table)
{
    config = std::move(table);
    return config;
}

std::string I18n::Trans(std::string_view key, const Entries& local, std::string_view defaultValue)
{
    if (Structs::Game::IsBlank(locale) || Structs::Game::IsBlank(key) || !local)
        return std::string(defaultValue);
    // A description without a global table still translates through the local lists.
    const Structs::Game::Text* value = config ? Lookup(*config, key) : nullptr;
    // Lookup stops at the first match, so an empty global text leads straight to the local list,
    // even when a later duplicate has text.
    if (!HasText(value))
        value = Lookup(*local, key);
    return HasText(value) ? **value : std::string(defaultValue);
}

} // namespace Render::Models
