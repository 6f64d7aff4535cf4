// Props resolution and the translation of element records and jobs.
#include "Render/LogLog.h"
#include "Render/Models/I18n.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Utils/JSON.h"
#include "Render/Utils/Number.h"

#include "Platform/Core/Console.h"

#include <algorithm>

namespace Render::Scenes::Helpers {

namespace {

using Models::I18n;
using Models::TypeString;
using Structs::Game::I18nConfig;
using Structs::Game::Json;
using Structs::Game::List;
using Structs::Game::Text;

constexpr std::string_view DebugSource = "Render/Scenes/Helpers/ZoSceneHelper";

// A missing list holds no key. Callers ask first so that a value without an entry keeps its JSON
// type and is not turned into text by Trans.
bool HoldsKey(const List<I18nConfig>& entries, std::string_view key)
{
    return entries && std::any_of(entries->begin(), entries->end(),
                                  [&](const I18nConfig& entry) { return entry.key && *entry.key == key; });
}

// A translated field: a field that is missing stays missing unless a translation is found.
void TranslateField(Text& field, std::string_view key, const List<I18nConfig>& entries)
{
    const std::string current = field.value_or("");
    // The current text is passed along as the fallback, which makes "no translation" show up as an
    // unchanged text.
    std::string translated = I18n::Trans(key, entries, current);
    if (field || translated != current)
        field = std::move(translated);
}

// The key of a translation entry of an opening job without its leading "params" and the dot.
std::string TargetOf(std::string_view key)
{
    // "params.title" and "title" both give "title"; a bare "params" gives an empty target, which
    // SetProps skips.
    if (key.starts_with("params"))
        key.remove_prefix(6);
    if (key.starts_with("."))
        key.remove_prefix(1);
    return std::string(key);
}

} // namespace

// Fills props with the untranslated values and returns a parallel map with the translated ones.
// Without a configuration it returns nothing and leaves props alone. Entries of tConfig are
// applied last, so they also reach values that came in as parameters.
std::optional<ZoSceneHelper::JsonMap>
ZoSceneHelper::SetProps(JsonMap& props, const Structs::Game::Map<Structs::Game::Prop>& propsConfig,
                        const JsonMap* parameters, const List<I18nConfig>& tConfig)
{
    if (!propsConfig)
        return std::nullopt;
    JsonMap translatedProps;
    // Definitions are copies: nothing below writes into the description.
    const Structs::Game::OrderedMap<Structs::Game::Prop> definitions = *propsConfig;
    for (const auto& [name, definition] : definitions) {
        // A parameter that is present but null counts as given: it takes the default value, yet it
        // is not translated by the definition and raises no warning.
        const bool given = parameters && parameters->contains(name);
        Json value;
        if (given && !parameters->at(name).is_null())
            value = parameters->at(name);
        else if (definition.defaultValue)
            value = *definition.defaultValue;
        else if (!given)
            Platform::Console::Warning("prop \"" + name + "\" has neither a parameter nor a default value; it is null");
        if (value.is_string())
            value = TypeString::Stringlize(value.get<std::string>(), &props, false, false);

        // The definition's own translations belong to its default, so a given value is not looked
        // up in them.
        const bool translate = definition.t && !definition.t->empty() && !given;
        Json translated;
        const std::string type = definition.type.value_or("");
        if (type == "options") {
            // The value of an options prop is an index into its list. With a list of a, b and c, a
            // value of 1 becomes "b" and is translated under the key "list.1". An index outside
            // the list makes both results empty strings.
            const int index = Utils::Number::FromString(TypeString::WrittenText(value));
            const std::vector<std::string> options = definition.list.value_or(std::vector<std::string>{});
            if (index < 0 || static_cast<size_t>(index) >= options.size()) {
                value = "";
                translated = "";
            } else {
                const std::string& option = options[static_cast<size_t>(index)];
                value = option;
                const std::string key = "list." + std::to_string(index);
                translated = translate && HoldsKey(definition.t, key) ? I18n::Trans(key, definition.t, option) : option;
            }
        } else if (type == "array") {
            translated = value;
            // Items are translated one by one under "default.0", "default.1" and so on. An item
            // without an entry keeps its type, a translated one becomes text, and the array stored
            // in props is untouched.
            if (translate && value.is_array()) {
                for (size_t index = 0; index < translated.size(); ++index) {
                    const std::string key = "default." + std::to_string(index);
                    if (HoldsKey(definition.t, key))
                        translated[index] = I18n::Trans(key, definition.t, TypeString::WrittenText(translated[index]));
                }
            }
        } else {
            translated = value;
            if (translate && HoldsKey(definition.t, "default"))
                translated = I18n::Trans("default", definition.t, TypeString::WrittenText(value));
        }
        // Stored at the end of each round, which is what lets the templates of later definitions
        // see this value.
        props[name] = std::move(value);
        translatedProps[name] = std::move(translated);
    }

    if (tConfig) {
        for (const I18nConfig& entry : *tConfig) {
            const std::string fullKey = entry.key.value_or("");
            const std::string target = TargetOf(fullKey);
            if (Structs::Game::IsBlank(target))
                continue;
            const size_t dot = target.find('.');
            if (dot == std::string::npos) {
                // The subscript creates the prop if no definition named it, starting from null. A
                // dotted key, in contrast, is skipped when its prop is unknown.
                Json& current = translatedProps[target];
                current = I18n::Trans(fullKey, tConfig, TypeString::WrittenText(current));
                continue;
            }
            // Split at the first dot: "params.items.0.name" gives the prop "items" and the path
            // "0.name".
            const std::string first = target.substr(0, dot);
            const std::string path = target.substr(dot + 1);
            if (!translatedProps.contains(first)) {
                LogLog::Debug("translation entry \"" + fullKey + "\" names no prop \"" + first + "\"; skipped",
                              DebugSource, "SetProps");
                continue;
            }
            Json& prop = translatedProps[first];
            // Only a path that already exists is overwritten, so a translation never adds new
            // members to a prop.
            if (const Json* found = Utils::JSON::Get(prop, path))
                Utils::JSON::Set(prop, path, I18n::Trans(fullKey, tConfig, TypeString::WrittenText(*found)));
        }
    }
    return translatedProps;
}

// The url serves as both key and fallback and is looked up even if the record has no translations
// of its own. Texture follows the url at each step, because the entries of the record may change
// it a second time.
void ZoSceneHelper::TranslateElement(Element& record)
{
    static const List<I18nConfig> noEntries = std::vector<I18nConfig>{};
    if (record.url)
        record.url = I18n::Trans(*record.url, noEntries, *record.url);
    record.texture = record.url;
    if (record.t && !record.t->empty()) {
        TranslateField(record.url, "url", record.t);
        record.texture = record.url;
        TranslateField(record.text, "text", record.t);
    }
}

// Edits the payload in place and needs one to be set. Its keys carry the prefix "payload.", unlike
// those of TranslateElement. Texture is not updated here; both callers run TranslateElement
// afterwards, which does that.
void ZoSceneHelper::TranslateJob(Job& job)
{
    static const List<I18nConfig> noEntries = std::vector<I18nConfig>{};
    Element& payload = *job.payload;
    if (payload.url)
        payload.url = I18n::Trans(*payload.url, noEntries, *payload.url);
    if (job.t && !job.t->empty()) {
        TranslateField(payload.url, "payload.url", job.t);
        TranslateField(payload.text, "payload.text", job.t);
    }
}

} // namespace Render::Scenes::Helpers
