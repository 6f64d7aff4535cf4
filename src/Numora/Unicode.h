#pragma once
// Text helpers of the formula engine. Texts are UTF-16 inside the engine, so positions and lengths
// count UTF-16 units; the rest of the player speaks UTF-8. Invalid input becomes U+FFFD, never an
// error. Case rules and white space follow Unicode (simple, locale-independent mappings); ordering
// follows the root collation.
#include <string>
#include <string_view>

namespace Numora::Unicode {

[[nodiscard]] std::u16string FromUtf8(std::string_view text);
[[nodiscard]] std::string ToUtf8(std::u16string_view text);
// ASCII only, for numbers and names the engine writes itself.
[[nodiscard]] std::u16string FromAscii(std::string_view text);

[[nodiscard]] std::u16string ToUpper(std::u16string_view text);
[[nodiscard]] std::u16string ToLower(std::u16string_view text);
[[nodiscard]] bool IsWhiteSpace(char16_t unit);
// The key under which names that ignore case are stored: the name in upper case.
[[nodiscard]] std::u16string NameKey(std::u16string_view name);
// Without white space at both ends; inner runs are kept.
[[nodiscard]] std::u16string_view Trim(std::u16string_view text);

// Unit-by-unit comparison after simple case folding (positions stay those of the original).
[[nodiscard]] bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
// The first position of needle in haystack at or after start, ignoring case; npos when absent.
[[nodiscard]] size_t FindIgnoreCase(std::u16string_view haystack, std::u16string_view needle, size_t start = 0);

// Culture-independent ordering of texts (root collation): negative, zero or positive.
[[nodiscard]] int CompareInvariant(std::u16string_view a, std::u16string_view b);

// Letters, digits, marks and connector punctuation: the word characters of pattern matching.
[[nodiscard]] bool IsWordCharacter(char16_t unit);

} // namespace Numora::Unicode
