/*
 * Tells whether a text is Base64, either by its shape alone or by decoding it. The shape check
 * trims blanks at both ends and then looks at length, letters and padding; the other way leaves
 * the verdict to the platform decoder.
 */
#include "Render/Utils/Is.h"

#include "Platform/Crypto/Base64.h"

namespace Render::Utils {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A length that is a multiple of 4: Base64 letters, then at most three "=".
bool LettersThenPadding(std::string_view text)
{
    constexpr size_t maxPadding = 3;
    if (text.size() % 4 != 0)
        return false;
    size_t letters = 0;
    while (letters < text.size() && IsBase64Letter(text[letters]))
        ++letters;
    // Holds everything after the first character that is no letter, so "AB=C" fails on its "C" and
    // "====" on its four signs.
    std::string_view padding = text.substr(letters);
    return padding.size() <= maxPadding && padding.find_first_not_of('=') == std::string_view::npos;
}

} // namespace

bool Is::IsBase64String(std::string_view text, bool useTryCatch)
{
    if (!useTryCatch) {
        while (!text.empty() && IsBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsBlank(text.back()))
            text.remove_suffix(1);
        return LettersThenPadding(text);
    }
    return Platform::Crypto::DecodeBase64(text).Ok();
}

} // namespace Render::Utils
