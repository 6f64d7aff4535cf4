#pragma once
// Walking UTF-8 text character by character, and the few character properties the player asks of
// a character (simple case mapping, letters and digits), so that code above Platform needs no
// Unicode library of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::Text {

// Decodes the character that starts at byte `offset` (which must be < text.size()) and moves
// `offset` past it. Bytes that are no UTF-8 character give a negative value and are skipped as one
// unit: the longest prefix that could have begun a character, or one byte.
[[nodiscard]] std::int32_t NextCodePoint(std::string_view text, std::size_t& offset);

// Appends `codePoint` as UTF-8; nothing for a negative value, a surrogate or a value past U+10FFFF.
void AppendCodePoint(std::string& out, std::int32_t codePoint);

// Unicode's simple (one character to one character) case mappings; other values come back as
// they are.
[[nodiscard]] std::int32_t ToUpperCase(std::int32_t codePoint);
[[nodiscard]] std::int32_t ToLowerCase(std::int32_t codePoint);

// True for a letter of any script (general categories Lu, Ll, Lt, Lm, Lo) or a decimal digit (Nd).
[[nodiscard]] bool IsLetterOrDecimalDigit(std::int32_t codePoint);

} // namespace Platform::Text
