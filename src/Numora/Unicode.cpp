/*
 * Converts text between UTF-8 and UTF-16 and answers the engine's questions about case, white
 * space, order and word characters. Encoding and case mapping walk the text by code point:
 * NextCodePoint joins surrogate pairs and the Append helpers write the result. Searching, trimming
 * and case-blind comparison go unit by unit instead, so their positions index the original text.
 * ASCII is handled by plain arithmetic in most helpers, and ICU is asked for the rest. The one
 * lasting state is the collator that CompareInvariant creates on its first call.
 */
#include "Numora/Unicode.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>

#include <memory>

namespace Numora::Unicode {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Code points from 0x10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

// The lead byte carries the length and the top bits, each following byte six more: U+20AC becomes
// E2 82 AC. Surrogates are not checked here, so ToUtf8 replaces them before the call.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Reads one code point at i (advancing it); a unit that pairs with nothing is returned as itself.
char32_t NextCodePoint(std::u16string_view text, size_t& i)
{
    // The caller must ensure i is inside the text; this first read is not checked.
    char16_t unit = text[i++];
    if (unit >= 0xD800 && unit < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000)
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i++] - 0xDC00);
    return unit;
}

// Maps one code point to one code point, so a letter whose full upper case is several letters,
// such as U+00DF, stays as it is.
template <typename Map>
std::u16string MapCodePoints(std::u16string_view text, Map map)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = NextCodePoint(text, i);
        AppendUtf16(out, static_cast<char32_t>(map(static_cast<UChar32>(code))));
    }
    return out;
}

// Folds a unit on its own. Surrogates come back unchanged, so characters beyond U+FFFF match only
// when their units are identical, and a fold that would not fit in one unit is dropped.
char16_t FoldUnit(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= 'A' && unit <= 'Z') ? static_cast<char16_t>(unit + 32) : unit;
    if (unit >= 0xD800 && unit < 0xE000)
        return unit;
    UChar32 folded = u_foldCase(unit, U_FOLD_CASE_DEFAULT);
    return folded < 0x10000 ? static_cast<char16_t>(folded) : unit;
}

} // namespace

// A bad sequence yields one U+FFFD and moves on by a single byte, so decoding picks up again at
// the next valid lead. E2 82 followed by "A" gives two U+FFFD and then "A".
std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++i;
            continue;
        }
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
        // The mask keeps the payload bits of the lead byte: 0x1F for one following byte, 0x0F for
        // two, 0x07 for three.
        char32_t code = extra > 0 ? (byte & (0x3F >> extra)) : 0;
        bool valid = extra > 0 && byte < 0xF5;
        size_t j = i + 1;
        for (int k = 0; valid && k < extra; ++k, ++j) {
            if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        // The smallest code point each length may encode. C0 80 decodes to 0, below 0x80, and is
        // refused as an overlong form.
        static constexpr char32_t Minimum[] = {0, 0x80, 0x800, 0x10000};
        if (valid && (code < Minimum[extra > 0 ? extra : 0] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)))
            valid = false;
        if (valid) {
            AppendUtf16(out, code);
            i = j;
        } else {
            out.push_back(static_cast<char16_t>(Replacement));
            ++i;
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = NextCodePoint(text, i);
        if (code >= 0xD800 && code < 0xE000)
            code = Replacement; // a lone surrogate has no UTF-8 form
        AppendUtf8(out, code);
    }
    return out;
}

// Widens each char without decoding, so bytes from 0x80 up would not become the characters they
// encode.
std::u16string FromAscii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string ToUpper(std::u16string_view text) { return MapCodePoints(text, u_toupper); }
std::u16string ToLower(std::u16string_view text) { return MapCodePoints(text, u_tolower); }

// Pure ASCII names are converted in place without ICU. Both paths give the same result for ASCII
// letters, which keeps keys comparable whichever path made them.
std::u16string NameKey(std::u16string_view name)
{
    for (char16_t c : name)
        if (c >= 0x80)
            return ToUpper(name);
    std::u16string key(name);
    for (char16_t& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char16_t>(c - 32);
    return key;
}

bool IsWhiteSpace(char16_t unit)
{
    if (unit < 0x80)
        return unit == ' ' || (unit >= 0x09 && unit <= 0x0D);
    return u_isUWhiteSpace(unit);
}

// The result points into the argument's storage and must not outlive it.
std::u16string_view Trim(std::u16string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Texts of different length are unequal at once, since folding here never changes the number of
// units.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldUnit(a[i]) != FoldUnit(b[i]))
            return false;
    return true;
}

size_t FindIgnoreCase(std::u16string_view haystack, std::u16string_view needle, size_t start)
{
    if (start > haystack.size())
        return std::u16string_view::npos;
    if (needle.empty())
        return start;
    // The sum on the left avoids subtracting sizes, which would wrap around when the needle is
    // longer than the haystack.
    for (size_t i = start; i + needle.size() <= haystack.size(); ++i)
        if (EqualsIgnoreCase(haystack.substr(i, needle.size()), needle))
            return i;
    return std::u16string_view::npos;
}

int CompareInvariant(std::u16string_view a, std::u16string_view b)
{
    // Made once; ICU collators are safe to use from one thread, and the engine runs on one.
    static const std::unique_ptr<icu::Collator> collator = [] {
        // ICU functions do nothing when the status passed in already holds a failure, so it must
        // start as U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (collator) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result = collator->compare(reinterpret_cast<const UChar*>(a.data()),
                                                    static_cast<int32_t>(a.size()),
                                                    reinterpret_cast<const UChar*>(b.data()),
                                                    static_cast<int32_t>(b.size()), status);
        if (U_SUCCESS(status))
            return result;
    }
    // Without a working collator the order falls back to plain unit values, with the same results
    // of -1, 0 and 1.
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// Judges a single unit, so a surrogate half is not a word character even when its pair encodes a
// letter.
bool IsWordCharacter(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
               unit == '_';
    int8_t type = u_charType(unit);
    return u_isalnum(unit) || type == U_NON_SPACING_MARK || type == U_CONNECTOR_PUNCTUATION;
}

} // namespace Numora::Unicode
