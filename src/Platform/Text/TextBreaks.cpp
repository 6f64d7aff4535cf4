/*
 * Finds grapheme, line-break and script boundaries in UTF-8 text with ICU and reports them as byte
 * offsets. Each thread lazily gets one object holding two reusable break iterators, and Boundaries
 * points one of them at the new text before walking it. If an iterator could not be opened, its
 * query falls back to a simpler answer. ScriptRuns needs no iterator and works straight from code
 * points.
 */
#include "Platform/Text/TextBreaks.h"

#include "Platform/Text/TextLayout.h"

#include <unicode/ubrk.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace Platform::Text {

TextBreaks::TextBreaks()
{
    UErrorCode status = U_ZERO_ERROR;
    m_characters = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
        m_characters = nullptr;
    }
    // ICU calls do nothing when handed a failed status, so it is reset before the second open.
    status = U_ZERO_ERROR;
    m_lines = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
        m_lines = nullptr;
    }
}

TextBreaks::~TextBreaks()
{
    if (m_characters != nullptr) {
        ubrk_close(m_characters);
    }
    if (m_lines != nullptr) {
        ubrk_close(m_lines);
    }
}

TextBreaks& TextBreaks::ForThisThread()
{
    thread_local TextBreaks breaks;
    return breaks;
}

// Offsets come out ascending and end with text.size(), except that empty text gives just {0} or
// nothing, depending on includeStart. The iterator must not be null; callers check that first.
std::vector<std::size_t> TextBreaks::Boundaries(UBreakIterator* iterator, std::string_view text, bool includeStart)
{
    std::vector<std::size_t> result;
    if (includeStart) {
        result.push_back(0);
    }
    if (text.empty()) {
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        result.push_back(text.size());
        return result;
    }
    ubrk_setUText(iterator, utext, &status);
    // ICU reports native UText indexes, which for UTF-8 are byte offsets. Iteration starts at 0,
    // so the first value is the boundary after it.
    for (int32_t boundary = ubrk_next(iterator); boundary != UBRK_DONE; boundary = ubrk_next(iterator)) {
        result.push_back(static_cast<std::size_t>(boundary));
    }
    utext_close(utext);
    if (result.empty() || result.back() != text.size()) {
        result.push_back(text.size());
    }
    return result;
}

std::vector<std::size_t> TextBreaks::Graphemes(std::string_view text)
{
    if (!m_characters) {
        std::vector<std::size_t> bytes;
        // Without ICU data each byte counts as a cluster, with both ends included as in the normal
        // path.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            bytes.push_back(i);
        }
        return bytes;
    }
    return Boundaries(m_characters, text, true);
}

std::vector<std::size_t> TextBreaks::LineBreaks(std::string_view text)
{
    if (!m_lines) {
        return {text.size()};
    }
    return Boundaries(m_lines, text, false);
}

std::vector<ScriptRun> ScriptRuns(std::string_view text, std::size_t begin, std::size_t end)
{
    std::vector<ScriptRun> runs;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t offset = static_cast<int32_t>(begin);
    const auto limit = static_cast<int32_t>(end);
    // The resulting runs touch each other and cover the whole range. In "1a" the digit opens a
    // common run that turns Latin at the letter; in "a1" the digit extends the Latin run.
    while (offset < limit) {
        const int32_t start = offset;
        UChar32 codePoint = 0;
        U8_NEXT(bytes, offset, limit, codePoint);
        UErrorCode status = U_ZERO_ERROR;
        // U8_NEXT yields a negative value for malformed bytes but still advances, so they join the
        // surrounding run and the loop ends.
        int script = codePoint < 0 ? USCRIPT_COMMON : uscript_getScript(codePoint, &status);
        const bool neutral = script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
        if (runs.empty()) {
            runs.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(offset), script});
        } else if (neutral || script == runs.back().script) {
            runs.back().end = static_cast<std::size_t>(offset);
        } else if (runs.back().script == USCRIPT_COMMON || runs.back().script == USCRIPT_INHERITED) {
            // A run of neutral characters so far takes the first real script that follows.
            runs.back().script = script;
            runs.back().end = static_cast<std::size_t>(offset);
        } else {
            runs.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(offset), script});
        }
    }
    return runs;
}

int GraphemeCount(std::string_view text)
{
    // There is one more boundary than there are clusters; empty text has the single boundary 0 and
    // so counts 0.
    return static_cast<int>(TextBreaks::ForThisThread().Graphemes(text).size()) - 1;
}

std::size_t GraphemePrefixBytes(std::string_view text, int count)
{
    if (count <= 0) {
        return 0;
    }
    const auto boundaries = TextBreaks::ForThisThread().Graphemes(text);
    const auto index = static_cast<std::size_t>(count);
    // With boundaries 0, 3, 4 a count of 1 gives 3 bytes, and a count of 3 or more gives the whole
    // text.
    return index < boundaries.size() ? boundaries[index] : text.size();
}

}  // namespace Platform::Text
