#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

struct UBreakIterator;

namespace Platform::Text {

// ICU boundaries over UTF-8 text, as byte offsets. Keeps its iterators (they are costly to make);
// one instance per thread.
class TextBreaks {
public:
    TextBreaks();
    ~TextBreaks();
    TextBreaks(const TextBreaks&) = delete;
    TextBreaks& operator=(const TextBreaks&) = delete;

    // The instance of the calling thread.
    [[nodiscard]] static TextBreaks& ForThisThread();

    // Every grapheme-cluster boundary of `text`, from 0 to text.size() inclusive.
    [[nodiscard]] std::vector<std::size_t> Graphemes(std::string_view text);
    // Every line-break opportunity of `text` after offset 0, ending with text.size().
    [[nodiscard]] std::vector<std::size_t> LineBreaks(std::string_view text);

private:
    std::vector<std::size_t> Boundaries(UBreakIterator* iterator, std::string_view text, bool includeStart);

    UBreakIterator* m_characters = nullptr;  // owned; null when ICU has no break data
    UBreakIterator* m_lines = nullptr;
};

// Script runs of UTF-8 text [begin, end): characters of common or inherited script (spaces, digits,
// punctuation, combining marks) join the run around them.
struct ScriptRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    int script = 0;  // ICU UScriptCode
};
[[nodiscard]] std::vector<ScriptRun> ScriptRuns(std::string_view text, std::size_t begin, std::size_t end);

}  // namespace Platform::Text
