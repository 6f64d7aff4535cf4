/*
 * Answers reads of game and system values by dotted key. Get takes the accessor and field rule
 * from DbState::Resolve, finds the row by id, and falls back to the schema default or translates
 * the text where that applies. GetLanguage reads the settings row and also decides whether Get
 * translates at all.
 */
#include "Render/Models/Db/DbState.h"

#include "Render/LogLog.h"
#include "Render/Models/I18n.h"

namespace Render::Models {

std::optional<Json> Db::Get(std::string_view key, bool needTranslate)
{
    const DbState::Resolved& resolved = DbState::Resolve(key);
    const PathStruct& path = *resolved.path;
    Database::DataAccessObject* dao = resolved.dao;
    if (!dao)
        return std::nullopt;

    if (path.fieldName.find('/') != std::string::npos) {
        // The count concerns the whole table, so the id in the key plays no part: "hero./count"
        // becomes db.hero./count.1 and gives the rows of "hero". Another name with a slash is
        // logged and then looked up as an ordinary field.
        if (path.fieldName == "/count")
            return Json(static_cast<std::int64_t>(dao->Get().size()));
        LogLog::Error("funcName not found!");
    }

    const Json* row = dao->FindById(path.id);
    if (!row) {
        LogLog::Debug("Db.Get null " + std::string(key));
        return std::nullopt;
    }
    auto value = row->find(path.fieldName);
    if (value == row->end() || value->is_null()) {
        // Rules are found by table and field alone, so the database name must be checked here, or
        // a "sys" table could pick up the default of a game table with the same name. A default
        // returned here is not translated.
        if (path.dbName == "db" && !Structs::Game::IsBlank(path.fieldName))
            if (resolved.rule && resolved.rule->property->defaultValue)
                return *resolved.rule->property->defaultValue;
        return std::nullopt;
    }
    if (needTranslate && value->is_string()) {
        if (const auto language = GetLanguage(); language && !Structs::Game::IsBlank(*language)) {
            // Translations of row values are keyed by the field name.
            I18n::Entries local = std::vector<Structs::Game::I18nConfig>();
            if (auto t = row->find("t"); t != row->end() && t->is_array())
                for (const Json& entry : *t)
                    if (entry.is_object())
                        local->push_back(Structs::Game::I18nConfig::FromJson(entry));
            return Json(I18n::Trans(path.fieldName, local, value->get_ref<const std::string&>()));
        }
    }
    return *value;
}

std::optional<std::string> Db::GetLanguage()
{
    Database::DataAccessObject* settings = GetDao("sys", "env");
    const Json* row = settings->FindOne({{"id", 1}});
    if (!row)
        return std::nullopt;
    auto language = row->find("language");
    return language == row->end() ? std::string() : Database::ValueText(*language);
}

} // namespace Render::Models
