#include "Render/Models/Db/DbState.h"

#include "Render/LogLog.h"

namespace Render::Models {

std::optional<Json> Db::Get(std::string_view key, bool needTranslate)
{
    const PathStruct& path = PathParse(key);
    Database::DataAccessObject* dao = GetDao(path.dbName, path.tableName);
    if (!dao)
        return std::nullopt;

    if (path.fieldName.find('/') != std::string::npos) {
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
        if (path.dbName == "db" && !Structs::Game::IsBlank(path.fieldName))
            if (const auto* property = GetProperty(path.tableName, path.fieldName); property && property->defaultValue)
                return *property->defaultValue;
        return std::nullopt;
    }
    (void)needTranslate; // FIXME: translation of row texts by their "t" list arrives with the translations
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
