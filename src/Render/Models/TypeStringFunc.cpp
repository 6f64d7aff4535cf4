/*
 * Carries out the function calls of template texts: Invoke looks a name up in a table and hands
 * the evaluated argument texts to one static method, which answers with a text. Each method parses
 * its own numbers, and yes-or-no answers are the words "True" and "False". The language functions
 * share one ordered code list, while the gallery functions and the paged database read share the
 * same page arithmetic. Game data is read anew on each call and no answer is kept; the random pick
 * draws from the formula engine's generator.
 */
#include "Render/Models/TypeStringFunc.h"

#include "Render/Database/JsonValue.h"
#include "Render/Database/Sys/Cg.h"
#include "Render/Models/Db.h"
#include "Render/Models/Game.h"
#include "Render/Models/TypeString.h"
#include "Render/Utils/Number.h"

#include <algorithm>
#include <climits>
#include <random>
#include <unordered_map>

namespace Render::Models {

namespace {

using Structs::Game::Json;

// Every occurrence of `from` replaced in one pass from the left.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // `copied` is the end of the last match, so inserted text is never searched again. `from` must
    // not be empty, or the search would find the same place forever.
    std::string replaced;
    size_t copied = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, copied)) {
        replaced.append(text.substr(copied, at - copied)).append(to);
        copied = at + from.size();
    }
    return replaced.append(text.substr(copied));
}

int NumberArgument(const TypeStringFunc::Arguments& arguments, size_t position)
{
    return Utils::Number::FromString(arguments.at(position));
}

// The item n = i + s * (p - 1) of the page arguments at `first`, kept inside the integer range.
long long PageItem(const TypeStringFunc::Arguments& arguments, size_t first)
{
    // In 64 bits the product of two ints cannot overflow. Page 3, size 6, index 2 gives 2 + 6 * 2
    // = 14.
    const long long page = NumberArgument(arguments, first);
    const long long size = NumberArgument(arguments, first + 1);
    const long long index = NumberArgument(arguments, first + 2);
    return std::clamp(index + size * (page - 1), static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX));
}

// The default language takes the first place even when it is unset, as an empty code, so the list
// is never empty. Blank codes and repeats of the default are dropped: default "en" with "ja",
// "en", "de" gives "en", "de", "ja".
std::vector<std::string> LanguageCodes()
{
    const Structs::Game::App& app = Game::staticData.app;
    const std::string defaultLanguage = app.default_lang.value_or("");
    std::vector<std::string> others;
    if (app.meta.languages)
        for (const std::string& code : *app.meta.languages)
            if (!Structs::Game::IsBlank(code) && code != defaultLanguage)
                others.push_back(code);
    std::stable_sort(others.begin(), others.end());
    std::vector<std::string> codes {defaultLanguage};
    codes.insert(codes.end(), others.begin(), others.end());
    return codes;
}

std::string LanguageCodeAt(long long index)
{
    const std::vector<std::string> codes = LanguageCodes();
    // Tested before the subtraction, since index 0 would turn into a huge size_t.
    if (index <= 0 || index > static_cast<long long>(codes.size()))
        return {};
    return codes[static_cast<size_t>(index - 1)];
}

// `table` is null when the object found is not the CG table; `rows` is then 0, and both visibility
// functions answer "False" for items from 1 on.
struct CgGallery {
    Database::Sys::Cg* table;
    long long rows;
};

CgGallery Gallery()
{
    auto* table = dynamic_cast<Database::Sys::Cg*>(Db::GetDao("sys", "cg"));
    return {table, table ? static_cast<long long>(table->Get().size()) : 0};
}

bool IsUnlocked(const CgGallery& gallery, long long item)
{
    // The cast loses nothing because PageItem has already clamped the item to the int range.
    return gallery.table && gallery.table->IsUnlock(static_cast<int>(item));
}

} // namespace

std::string TypeStringFunc::Invoke(std::string_view name, const Arguments& arguments)
{
    using Function = std::string (*)(const Arguments&);
    // Built on the first call. The keys are views of string literals, which live as long as the
    // program.
    static const std::unordered_map<std::string_view, Function> functions {
        {"getRandomStringFromArray", &GetRandomStringFromArray},
        {"languageGetCode", &LanguageGetCode},
        {"languageGetDisplayName", &LanguageGetDisplayName},
        {"languageButtonVisible", &LanguageButtonVisible},
        {"cgImgVisible", &CgImgVisible},
        {"cgLockTextVisible", &CgLockTextVisible},
        {"gameLogText", &GameLogText},
        {"getDbValueByPagination", &GetDbValueByPagination},
    };
    auto found = functions.find(name);
    return found == functions.end() ? std::string() : found->second(arguments);
}

std::string TypeStringFunc::GetRandomStringFromArray(const Arguments& arguments)
{
    // Escaped commas stay escaped until after the split, so they do not separate items:
    // "isArray:a,b|CommaEscape|c" gives two items, and the second is returned as "b,c".
    const std::string list = ReplaceAll(arguments.at(0), TypeString::arrayFlag, "");

    std::vector<std::string_view> items;
    // The items are views into `list`, which therefore has to outlive them.
    std::string_view rest = list;
    while (true) {
        const size_t comma = rest.find(',');
        // At least one item is added even for an empty list, so items.size() - 1 below cannot wrap
        // around.
        items.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    std::uniform_int_distribution<size_t> draw(0, items.size() - 1);
    return ReplaceAll(items[draw(TypeString::Engine().Random())], TypeString::commaEscape, ",");
}

std::string TypeStringFunc::LanguageGetCode(const Arguments& arguments)
{
    return LanguageCodeAt(NumberArgument(arguments, 0));
}

std::string TypeStringFunc::LanguageGetDisplayName(const Arguments& arguments)
{
    const std::string code = LanguageCodeAt(NumberArgument(arguments, 0));
    // Searched from the back, so the last configuration with this code wins.
    const auto& configurations = Game::staticData.app.meta.langConfigList;
    if (configurations)
        for (auto entry = configurations->rbegin(); entry != configurations->rend(); ++entry)
            if (entry->code && *entry->code == code)
                return entry->shortName.value_or(code);
    return code;
}

std::string TypeStringFunc::LanguageButtonVisible(const Arguments& arguments)
{
    int index = 0;
    // The whole text has to be an integer here, unlike in NumberArgument; index 0 then finds no
    // language.
    if (!Structs::Game::TryParseInteger(arguments.at(0), index))
        index = 0;
    return Structs::Game::IsBlank(LanguageCodeAt(index)) ? "False" : "True";
}

std::string TypeStringFunc::CgImgVisible(const Arguments& arguments)
{
    const long long item = PageItem(arguments, 0);
    const CgGallery gallery = Gallery();
    return IsUnlocked(gallery, item) && item <= gallery.rows ? "True" : "False";
}

std::string TypeStringFunc::CgLockTextVisible(const Arguments& arguments)
{
    const long long item = PageItem(arguments, 0);
    const CgGallery gallery = Gallery();
    // Not the opposite of CgImgVisible: a slot past the last row is "False" in both. With 8 rows,
    // page 2, size 6, index 3 is item 9, which shows neither picture nor lock text.
    return item > gallery.rows || IsUnlocked(gallery, item) ? "False" : "True";
}

std::string TypeStringFunc::GameLogText(const Arguments& arguments)
{
    const int count = NumberArgument(arguments, 0);
    const bool ascending = arguments.at(1) == "asc";

    Database::DataAccessObject* backlog = Db::GetDao("sys", "game_log");
    // Sorting pointers leaves the stored rows in place and copies no JSON.
    std::vector<const Json*> rows;
    if (backlog)
        for (const Json& row : backlog->Get())
            rows.push_back(&row);
    // Rows with the same id keep their stored order in both directions.
    auto id = [](const Json* row) {
        // A row without an id sorts as id 0.
        auto found = row->find("id");
        return found == row->end() ? 0 : Database::IdOf(*found);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Json* a, const Json* b) {
        return ascending ? id(a) < id(b) : id(b) < id(a);
    });

    std::string text;
    // The count is cast only when positive; a negative one would become a huge number and show
    // every row.
    const size_t shown = count > 0 ? std::min(rows.size(), static_cast<size_t>(count)) : 0;
    for (size_t i = 0; i < shown; ++i)
        for (const char* field : {"title", "content"})
            if (auto value = rows[i]->find(field); value != rows[i]->end() && !value->is_null())
                text += TypeString::WrittenText(*value) + "\n";
    return text;
}

std::string TypeStringFunc::GetDbValueByPagination(const Arguments& arguments)
{
    const std::string& key = arguments.at(0);
    const long long item = PageItem(arguments, 1);
    // Key "a.b" with page 2, size 4, index 1 reads "a.b.5".
    const std::optional<Json> value = Db::Get(key + "." + std::to_string(item));
    return value ? TypeString::WrittenText(*value) : std::string();
}

} // namespace Render::Models
