// Play time, the fan-out of database changes to the watchers, and the component cache.
#include "Render/App/App.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Utils/Number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace Render {

namespace {

constexpr std::string_view PlayTimeKey = "sys.env.playtime.1";
constexpr std::string_view PlayTimeMsKey = "sys.env.playtimeMs.1";

// The whole number a setting holds (as text, surrounding spaces allowed); 0 when it holds none.
std::int64_t StoredInteger(std::string_view key)
{
    const std::optional<Models::Json> value = Models::Db::Get(key);
    if (!value || !value->is_primitive() || value->is_null())
        return 0;
    const std::string text = Utils::ScalarText(*value);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return 0;
    const size_t last = text.find_last_not_of(" \t\r\n");
    const char* begin = text.data() + first + (text[first] == '+' ? 1 : 0);
    const char* end = text.data() + last + 1;
    std::int64_t number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    return error == std::errc() && stop == end ? number : 0;
}

template <class Each>
void WatchEach(const std::vector<std::shared_ptr<Each>>& list, const std::string& path, const char* what)
{
    // By index, so that a member added while the watchers run is reached too.
    for (size_t index = 0; index < list.size(); ++index) {
        const std::shared_ptr<Each> member = list[index];
        if (!member)
            continue;
        try {
            member->WatchHandler(path);
        } catch (const std::exception& error) {
            LogLog::Error(std::string(what) + " watch failed: " + error.what());
        }
    }
}

} // namespace

void App::IncreasePlayTime(float milliseconds)
{
    const std::int64_t seconds = StoredInteger(PlayTimeKey);
    const std::int64_t counted = StoredInteger(PlayTimeMsKey);
    // Whole milliseconds are stored; the part of one that a frame leaves over counts with the next.
    const double frame = std::isfinite(milliseconds) && milliseconds > 0 ? std::min<double>(milliseconds, 1e12) : 0.0;
    const double elapsed = frame + m_playTimeCarryMs;
    const double whole = std::floor(elapsed);
    m_playTimeCarryMs = elapsed - whole;
    const std::int64_t total = counted + static_cast<std::int64_t>(whole);
    if (total / 1000 != seconds) {
        Models::Db::Set(PlayTimeKey, total / 1000);
        WatchHandler(std::string(PlayTimeKey));
    }
    Models::Db::Set(PlayTimeMsKey, total);
    WatchHandler(std::string(PlayTimeMsKey));
}

void App::WatchHandler(const std::string& path)
{
    WatchEach(plugins, path, "plugin");
    WatchEach(scenes, path, "scene");
}

Structs::Game::Component App::GetComponent(const std::string& key)
{
    if (const auto cached = _cacheComp.find(key); cached != _cacheComp.end())
        return cached->second;
    const Structs::Game::List<Structs::Game::Component>& components = Models::Game::staticData.components;
    if (components)
        for (const Structs::Game::Component& component : *components)
            if (component.id == key)
                return _cacheComp[key] = component;
    return {};
}

} // namespace Render
