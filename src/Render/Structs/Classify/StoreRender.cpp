/*
 * Turns a store answer into a configuration while tolerating bad data: each problem becomes a
 * console warning and reading goes on with the rest. FromJson checks the whole answer, then
 * Entries walks the "sign" and "advertisement" maps and hands each object to a small reader, which
 * pulls its fields through TextField and Languages. A path text grows along the way, so a warning
 * tells exactly where the bad value sits. Absent and null fields are normal and stay silent.
 */
#include "Render/Structs/Classify/StoreRender.h"

#include "Platform/Core/Console.h"
#include "Render/Structs/RecordJson.h"

#include <fmt/format.h>

namespace Render::Structs::Classify {

namespace {

using Game::Json;

void Warn(std::string_view where, std::string_view what, const Json& found)
{
    // Dumping with the replace handler matters: the default one throws on invalid UTF-8, which
    // would turn a warning into a failure. The cut at 60 bytes keeps a large value from flooding
    // the log.
    Platform::Console::Warning(fmt::format("忽略錯誤: {0} {1}, found {2}", where, what,
                                           found.dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 60)));
}

std::string TextField(const Json& entry, std::string_view key, const std::string& where)
{
    auto found = entry.find(key);
    if (found == entry.end() || found->is_null())
        return {};
    if (!found->is_string()) {
        Warn(where + "." + std::string(key), "is not a text", *found);
        return {};
    }
    return found->get<std::string>();
}

std::vector<std::string> Languages(const Json& entry, const std::string& where)
{
    std::vector<std::string> languages;
    auto found = entry.find("supportLanguages");
    if (found == entry.end() || found->is_null())
        return languages;
    if (!found->is_array()) {
        Warn(where + ".supportLanguages", "is not a list", *found);
        return languages;
    }
    // A bad item costs only itself: ["en", 5, "ja"] gives "en" and "ja" plus one warning.
    for (const Json& item : *found) {
        if (item.is_string())
            languages.push_back(item.get<std::string>());
        else
            Warn(where + ".supportLanguages", "holds an item that is not a text", item);
    }
    return languages;
}

// The entries of the map at `key` that are objects, each handed to `read` with its path.
template <class Entry, class Read>
std::map<std::string, Entry> Entries(const Json& answer, std::string_view key, std::string_view source, Read read)
{
    std::map<std::string, Entry> entries;
    auto found = answer.find(key);
    if (found == answer.end() || found->is_null())
        return entries;
    const std::string where = fmt::format("{0}: {1}", source, key);
    if (!found->is_object()) {
        Warn(where, "is not an object", *found);
        return entries;
    }
    for (const auto& [word, entry] : found->items()) {
        // With source "store configuration", key "sign" and word "steam" this gives "store
        // configuration: sign.steam"; the field readers append ".platform" and the like.
        const std::string path = where + "." + word;
        if (!entry.is_object()) {
            Warn(path, "is not an object", entry);
            continue;
        }
        // A reader returns nothing to drop its entry, and must have warned itself, since no
        // warning is given here.
        if (std::optional<Entry> value = read(entry, path))
            entries.emplace(word, std::move(*value));
    }
    return entries;
}

} // namespace

StoreRender StoreRender::FromJson(const Game::Json& answer, std::string_view source)
{
    StoreRender config;
    if (answer.is_null())
        return config;
    if (!answer.is_object()) {
        Warn(source, "is not an object", answer);
        return config;
    }
    config.sign = Entries<StoreRenderPlatform>(
        answer, "sign", source, [](const Json& entry, const std::string& path) -> std::optional<StoreRenderPlatform> {
            return StoreRenderPlatform{TextField(entry, "platform", path), Languages(entry, path)};
        });
    config.advertisement = Entries<RenderAdvertisementPlatform>(
        answer, "advertisement", source,
        [](const Json& entry, const std::string& path) -> std::optional<RenderAdvertisementPlatform> {
            auto scene = entry.find("scene");
            if (scene == entry.end() || !scene->is_object()) {
                // A missing scene is reported as a null value, because the end iterator must not
                // be dereferenced.
                Warn(path + ".scene", "is not a scene record", scene == entry.end() ? Json() : *scene);
                return std::nullopt;
            }
            return RenderAdvertisementPlatform{TextField(entry, "platform", path), Languages(entry, path),
                                               RecordFromJson<Game::Scene>(*scene, path + ".scene")};
        });
    return config;
}

} // namespace Render::Structs::Classify
