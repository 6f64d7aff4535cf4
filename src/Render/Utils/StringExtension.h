#pragma once
// Case changes of part of a text. Index and count are in characters (code points) of the UTF-8
// text; an index or count that reaches outside the text throws std::out_of_range.
#include <string>
#include <string_view>

namespace Render::Utils {

struct StringExtension {
    // From index to the end.
    [[nodiscard]] static std::string ToUpper(std::string_view text, size_t index);
    [[nodiscard]] static std::string ToUpper(std::string_view text, size_t index, size_t count);
    [[nodiscard]] static std::string ToLower(std::string_view text, size_t index);
    [[nodiscard]] static std::string ToLower(std::string_view text, size_t index, size_t count);
};

} // namespace Render::Utils
