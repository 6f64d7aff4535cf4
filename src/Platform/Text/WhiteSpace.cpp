/*
 * Measures leading Unicode white space by decoding the UTF-8 text with ICU one character at a
 * time, stopping at the first character that does not qualify.
 */
#include "Platform/Text/WhiteSpace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace Platform::Text {

std::size_t LeadingWhiteSpaceBytes(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t offset = 0;
    while (offset < length) {
        int32_t next = offset;
        UChar32 codePoint = 0;
        U8_NEXT(bytes, next, length, codePoint);
        // U8_NEXT gives a negative value for malformed bytes; `offset` still excludes them here.
        if (codePoint < 0 || !u_isUWhiteSpace(codePoint)) {
            break;
        }
        offset = next;
    }
    return static_cast<std::size_t>(offset);
}

}  // namespace Platform::Text
