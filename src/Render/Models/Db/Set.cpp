#include "Render/Models/Db/DbState.h"

#include "Render/LogLog.h"
#include "Render/Models/I18n.h"

#include "Platform/Core/Console.h"

#include <fmt/format.h>

namespace Render::Models {

std::optional<Json> Db::Set(std::string_view key, Json value, bool isCgPlaying)
{
    const DbState::Resolved& resolved = DbState::Resolve(key);
    const PathStruct& path = *resolved.path;
    Database::DataAccessObject* dao = resolved.dao;
    if (!dao)
        return std::nullopt;
    const bool game = path.dbName == "db";

    Json* row = dao->FindById(path.id);
    if (!row) {
        if (game) {
            LogLog::Debug("Db.Set key not exists " + std::string(key));
            return std::nullopt;
        }
        if (path.tableName == "cg") {
            // The gallery's rows are the description's CG entries (Db::InstallCg); a row made here
            // would show an entry that no CG backs.
            Platform::Console::Warning(fmt::format("Db.Set {0}: no CG entry has the number {1}; nothing is stored", key, path.id));
            return std::nullopt;
        }
        // A player table: the table's own rule creates the row, findable again under the same key.
        Json identity = dao->IdentityOf(path.id);
        Json fields = identity;
        fields[path.fieldName] = value;
        if (!dao->UpdateOrCreateOne(identity, std::move(fields)))
            return std::nullopt;
        return value;
    }

    const DbState::FieldRule* rule = resolved.rule;
    auto field = row->find(path.fieldName);
    const bool lacksField = field == row->end() || field->is_null();
    if (!game && lacksField) {
        dao->UpdateFound(*row, Json {{path.fieldName, value}});
        return value;
    }

    const bool typedField = rule && rule->kind != DbState::FieldRule::Kind::None;
    if (game && !typedField)
        return std::nullopt; // a game field without a schema type stores nothing, not even its default
    // Typed before anything is stored, so a write that fails stores nothing.
    Json typed = typedField ? DbState::ApplyRule(*rule, std::move(value)) : std::move(value);

    (*row)[path.fieldName] = typed;
    if (game && !isCgPlaying && !DbState::cgPlaying)
        RestartGlobalSave();
    return typed;
}

void Db::SetLanguage(std::string_view language, std::string_view selectLanguage)
{
    I18n::SetLocale(std::string(language));
    Database::DataAccessObject* settings = GetDao("sys", "env");
    (void)settings->UpdateOrCreateOne({{"id", 1}},
                                      {{"id", 1}, {"language", language}, {"selectLanguage", selectLanguage}});
}

} // namespace Render::Models
