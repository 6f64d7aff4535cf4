#include "Render/Database/Sys/Env.h"

#include "Render/Database/TimeStamp.h"

#include <charconv>
#include <utility>

namespace Render::Database::Sys {

namespace {

Env::InitialVolumes& Volumes()
{
    static Env::InitialVolumes volumes;
    return volumes;
}

// Fields that rows written by older versions lack; an update adds them.
const std::pair<const char*, Json>& LateField(size_t index)
{
    static const std::pair<const char*, Json> fields[] = {
        {"checkpoint", 0},
        {"autoplayByType", "typewritingAndVoice"},
        {"autoplayAdditionalDelay", 2000},
        {"playtime", 0},
        {"playtimeMs", 0},
    };
    return fields[index];
}
constexpr size_t LateFieldCount = 5;

} // namespace

Env::Env()
    : DataAccessObject("sys", "env")
{
}

void Env::SetInitialVolumes(InitialVolumes volumes) { Volumes() = std::move(volumes); }

const Env::InitialVolumes& Env::GetInitialVolumes() { return Volumes(); }

double Env::VolumeOf(const Structs::Game::Text& volume)
{
    std::string_view text = volume ? std::string_view(*volume) : std::string_view();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return 0.6;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

void Env::UpdateFound(Json& found, Json fields)
{
    if (!fields.is_object())
        fields = Json::object();
    fields["updated_at"] = TimeStamp::Now();
    for (size_t index = 0; index < LateFieldCount; ++index) {
        const auto& [name, value] = LateField(index);
        if (!found.contains(name) && !fields.contains(name))
            fields[name] = value;
    }
    DataAccessObject::UpdateFound(found, std::move(fields));
}

Json* Env::UpdateOrCreateOne(const Json& conditions, Json row)
{
    if (!row.is_object())
        row = Json::object();
    if (Json* found = FindOne(conditions)) {
        UpdateFound(*found, std::move(row));
        return found;
    }
    const std::string now = TimeStamp::Now();
    const InitialVolumes& volumes = Volumes();
    // The settings fields in table order; "id", "language" and "selectLanguage" come from the writer.
    const std::pair<const char*, Json> newRow[] = {
        {"created_at", now},
        {"updated_at", now},
        {"cg", 0},
        {"music", VolumeOf(volumes.music)},
        {"sound", VolumeOf(volumes.sound)},
        {"voice", VolumeOf(volumes.voice)},
        {"video", VolumeOf(volumes.video)},
        {"resolutionType", 1},
        {"resolutionWidth", 1920},
        {"resolutionHeight", 1080},
        {"autoplay", 0},
        {"autoplayDelay", 1000},
        {"checkpoint", 0},
        {"autoplayByType", "typewritingAndVoice"},
        {"autoplayAdditionalDelay", 2000},
        {"playtime", 0},
        {"playtimeMs", 0},
    };
    for (const auto& [name, value] : newRow)
        if (!row.contains(name))
            row[name] = value;
    return Append(std::move(row));
}

} // namespace Render::Database::Sys
