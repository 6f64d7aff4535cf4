/*
 * Changes the case of a run of characters in a UTF-8 text and copies the rest byte for byte. The
 * public overloads only choose the case and whether the run ends with the text; ChangeCase
 * decodes, checks the range and builds the result.
 */
#include "Render/Utils/StringExtension.h"

#include "Platform/Text/Utf8.h"

#include <stdexcept>
#include <vector>

namespace Render::Utils {

namespace {

enum class Case { Upper, Lower };

std::string ChangeCase(std::string_view text, size_t index, size_t count, bool toEnd, Case to)
{
    // Decode once into code points with their byte ranges.
    std::vector<std::pair<int32_t, std::string_view>> characters;
    for (size_t offset = 0; offset < text.size();) {
        const size_t start = offset;
        const int32_t c = Platform::Text::NextCodePoint(text, offset);
        characters.emplace_back(c, text.substr(start, offset - start));
    }
    // An index equal to the length is allowed and changes nothing: for "abc", 3 passes and 4
    // throws. This check must come first, since the unsigned subtractions below would wrap for a
    // larger index.
    if (index > characters.size())
        throw std::out_of_range("index " + std::to_string(index) + " is outside a text of " +
                                std::to_string(characters.size()) + " characters");
    if (toEnd)
        count = characters.size() - index;
    // Compared by subtraction, because index + count could overflow for a huge count; once this
    // has passed, the sum used in the loop is at most the number of characters.
    if (count > characters.size() - index)
        throw std::out_of_range("count " + std::to_string(count) + " from index " + std::to_string(index) +
                                " is outside a text of " + std::to_string(characters.size()) + " characters");
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < characters.size(); ++i) {
        auto [c, bytes] = characters[i];
        // A negative value from the decoder is no code point to convert, so its bytes are kept as
        // they were, though it still counts as one character.
        if (i < index || i >= index + count || c < 0) {
            out += bytes;
            continue;
        }
        Platform::Text::AppendCodePoint(out, to == Case::Upper ? Platform::Text::ToUpperCase(c)
                                                               : Platform::Text::ToLowerCase(c));
    }
    return out;
}

} // namespace

std::string StringExtension::ToUpper(std::string_view text, size_t index)
{
    return ChangeCase(text, index, 0, true, Case::Upper);
}
std::string StringExtension::ToUpper(std::string_view text, size_t index, size_t count)
{
    return ChangeCase(text, index, count, false, Case::Upper);
}
std::string StringExtension::ToLower(std::string_view text, size_t index)
{
    return ChangeCase(text, index, 0, true, Case::Lower);
}
std::string StringExtension::ToLower(std::string_view text, size_t index, size_t count)
{
    return ChangeCase(text, index, count, false, Case::Lower);
}

} // namespace Render::Utils
