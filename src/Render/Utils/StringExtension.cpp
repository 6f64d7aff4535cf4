#include "Render/Utils/StringExtension.h"

#include <stdexcept>
#include <vector>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Render::Utils {

namespace {

enum class Case { Upper, Lower };

std::string ChangeCase(std::string_view text, size_t index, size_t count, bool toEnd, Case to)
{
    // Decode once into code points with their byte ranges.
    std::vector<std::pair<UChar32, std::string_view>> characters;
    int32_t offset = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (offset < length) {
        int32_t start = offset;
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, length, c);
        characters.emplace_back(c, text.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
    if (index > characters.size())
        throw std::out_of_range("index " + std::to_string(index) + " is outside a text of " +
                                std::to_string(characters.size()) + " characters");
    if (toEnd)
        count = characters.size() - index;
    if (count > characters.size() - index)
        throw std::out_of_range("count " + std::to_string(count) + " from index " + std::to_string(index) +
                                " is outside a text of " + std::to_string(characters.size()) + " characters");
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < characters.size(); ++i) {
        auto [c, bytes] = characters[i];
        if (i < index || i >= index + count || c < 0) {
            out += bytes;
            continue;
        }
        UChar32 changed = to == Case::Upper ? u_toupper(c) : u_tolower(c);
        char buffer[U8_MAX_LENGTH];
        int32_t written = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buffer), written, U8_MAX_LENGTH, changed, error);
        (void)error;
        out.append(buffer, static_cast<size_t>(written));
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
