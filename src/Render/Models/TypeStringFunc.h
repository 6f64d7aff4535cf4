#pragma once
// The functions a template calls with "/name(arguments)". Each takes the evaluated argument texts
// and returns a text; numbers among the arguments are read as the first integer in the text.
// A missing argument throws std::out_of_range (the template then keeps its own text).
//
// Pagination: page p, page size s and index i address the item n = i + s * (p - 1).
#include <string>
#include <string_view>
#include <vector>

namespace Render::Models {

class TypeStringFunc {
public:
    using Arguments = std::vector<std::string>;

    // The function of that exact name (letter case counts) called with the arguments; "" for a name
    // that is not a template function.
    [[nodiscard]] static std::string Invoke(std::string_view name, const Arguments& arguments);

    // "getRandomStringFromArray" (list): one item of an array argument, drawn from the formula
    // engine's random source.
    [[nodiscard]] static std::string GetRandomStringFromArray(const Arguments& arguments);
    // "languageGetCode" (index): the game's language codes, the default first and then the others
    // in order of their code, at the 1-based index; "" outside the list.
    [[nodiscard]] static std::string LanguageGetCode(const Arguments& arguments);
    // "languageGetDisplayName" (index): the short name of that language's configuration, else its code.
    [[nodiscard]] static std::string LanguageGetDisplayName(const Arguments& arguments);
    // "languageButtonVisible" (index): "False" when there is no language at the index (an index that
    // is not an integer counts as 0), else "True".
    [[nodiscard]] static std::string LanguageButtonVisible(const Arguments& arguments);
    // "cgImgVisible" (page, size, index): "True" when CG n exists and is unlocked.
    [[nodiscard]] static std::string CgImgVisible(const Arguments& arguments);
    // "cgLockTextVisible" (page, size, index): "True" when CG n exists and is locked.
    [[nodiscard]] static std::string CgLockTextVisible(const Arguments& arguments);
    // "gameLogText" (count, order): title and content of the first `count` backlog rows by id,
    // ascending when the order is the text asc, else descending; each present field followed by "\n".
    [[nodiscard]] static std::string GameLogText(const Arguments& arguments);
    // "getDbValueByPagination" (key, page, size, index, optional format): the database value
    // key + "." + n as text, "" when there is none. The format changes nothing.
    [[nodiscard]] static std::string GetDbValueByPagination(const Arguments& arguments);
};

} // namespace Render::Models
