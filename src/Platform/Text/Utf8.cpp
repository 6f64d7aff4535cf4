/*
 * Decodes and encodes single UTF-8 code points and answers case and character-class questions
 * through ICU. A negative value stands for malformed input: NextCodePoint returns it, and the
 * other functions pass it through, ignore it or answer false, so callers can chain them without a
 * check.
 */
#include "Platform/Text/Utf8.h"

#include <algorithm>
#include <cassert>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Platform::Text {

std::int32_t NextCodePoint(std::string_view text, std::size_t& offset)
{
    assert(offset < text.size());
    // ICU walks with 32-bit offsets; a longer text is walked from a window that starts at `offset`.
    const std::string_view rest = text.substr(offset);
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(rest.size(), INT32_MAX));
    std::int32_t at = 0;
    UChar32 codePoint = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(rest.data()), at, length, codePoint);
    // Moves at least one byte even on malformed input, so a loop over the text ends.
    offset += static_cast<std::size_t>(at);
    return codePoint;
}

void AppendCodePoint(std::string& out, std::int32_t codePoint)
{
    // The append macro below does no checking, so values that have no UTF-8 form must be turned
    // away here.
    if (codePoint < 0 || codePoint > 0x10FFFF || U_IS_SURROGATE(codePoint))
        return;
    char buffer[U8_MAX_LENGTH];
    std::int32_t written = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(buffer), written, codePoint);
    out.append(buffer, static_cast<std::size_t>(written));
}

// Maps one code point to one, so "ß", whose full upper case is two letters, stays as it is.
std::int32_t ToUpperCase(std::int32_t codePoint) { return codePoint < 0 ? codePoint : u_toupper(codePoint); }

std::int32_t ToLowerCase(std::int32_t codePoint) { return codePoint < 0 ? codePoint : u_tolower(codePoint); }

bool IsLetterOrDecimalDigit(std::int32_t codePoint)
{
    if (codePoint < 0)
        return false;
    // Other number classes are left out: "5" passes, "½" does not.
    switch (u_charType(codePoint)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER: return true;
    default: return false;
    }
}

} // namespace Platform::Text
