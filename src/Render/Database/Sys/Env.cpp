/*
 * Maintains the settings row: a new one is filled with defaults around what the writer supplies,
 * and an existing one gains late-added fields on its next update. The starting volumes are shared
 * by every Env object and read only while a row is being created, so SetInitialVolumes must run
 * before that; later calls leave stored rows as they are.
 */
#include "Render/Database/Sys/Env.h"

#include "Render/Database/TimeStamp.h"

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
// Must equal the number of entries in LateField's array: a larger count reads past its end, a
// smaller one leaves the last fields out.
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
    if (!Structs::Game::IsNotBlank(volume))
        return 0.6;
    return ParseReal(*volume).value_or(0);
}

void Env::UpdateFound(Json& found, Json fields)
{
    StampUpdated(fields);
    for (size_t index = 0; index < LateFieldCount; ++index) {
        const auto& [name, value] = LateField(index);
        // A default fills a gap only: a value already stored, or one supplied by this update, wins
        // over it.
        if (!found.contains(name) && !fields.contains(name))
            fields[name] = value;
    }
    DataAccessObject::UpdateFound(found, std::move(fields));
}

Json* Env::UpdateOrCreateOne(const Json& conditions, Json row)
{
    if (Json* found = UpdateFirstMatch(conditions, row))
        return found;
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
    // The writer's values win here too, timestamps included: a row arriving with "music" 0.3 keeps
    // 0.3 and receives only the fields it lacks.
    for (const auto& [name, value] : newRow)
        if (!row.contains(name))
            row[name] = value;
    return Append(std::move(row));
}

} // namespace Render::Database::Sys
