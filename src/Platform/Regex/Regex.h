#pragma once
// Regular expressions for the whole code base: the one place that talks to the PCRE2 library.
//
// Patterns and subjects are UTF-8 text. A pattern is compiled once, when the Regex is made; a
// pattern that does not compile gives an invalid Regex (IsValid() false, Error() says why) that
// matches nothing, so no call here throws on bad input. Supported: Perl syntax with lookahead and
// lookbehind, numbered groups, named groups written (?<name>...) or (?'name'...) (a name may be
// used twice), backreferences. \d, \w and \s are ASCII-only unless RegexOptions::Unicode is given.
// Subjects with invalid UTF-8 are matched as far as they are valid instead of being refused.
//
// A Regex is cheap to copy (the compiled code is shared and never changed) and may be used from
// several threads at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

enum class RegexOptions : unsigned {
    None = 0,
    IgnoreCase = 1u << 0,
    Multiline = 1u << 1,  // ^ and $ also at line breaks
    DotAll = 1u << 2,     // . also matches a line break
    Extended = 1u << 3,   // blanks and # comments in the pattern are ignored
    Unicode = 1u << 4,    // \d, \w, \s and case folding by Unicode properties
};

constexpr RegexOptions operator|(RegexOptions a, RegexOptions b)
{
    return static_cast<RegexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasOption(RegexOptions set, RegexOptions flag)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// One capture group of a match. Offsets are byte offsets into the subject.
struct RegexGroup {
    bool matched = false;
    size_t offset = 0;
    size_t length = 0;
    std::string text;
};

// The result of one search: group 0 is the whole match. A failed search has Success() false and
// no groups; LimitExceeded() tells a search stopped by the match limit from a plain miss.
class RegexMatch {
public:
    [[nodiscard]] bool Success() const { return !m_groups.empty(); }
    explicit operator bool() const { return Success(); }
    [[nodiscard]] bool LimitExceeded() const { return m_limitExceeded; }

    [[nodiscard]] size_t Offset() const { return Group(0).offset; }
    [[nodiscard]] size_t Length() const { return Group(0).length; }
    [[nodiscard]] size_t End() const { return Offset() + Length(); }
    [[nodiscard]] const std::string& Value() const { return Group(0).text; }

    // Number of groups including group 0 (0 for a failed search).
    [[nodiscard]] size_t GroupCount() const { return m_groups.size(); }
    // Group by number; a number past the pattern's groups gives an unmatched, empty group.
    [[nodiscard]] const RegexGroup& Group(size_t number) const;
    // Group by name; with a name used twice, the first of them that took part in the match. An
    // unknown name gives an unmatched, empty group.
    [[nodiscard]] const RegexGroup& Group(std::string_view name) const;
    // The text of a group, empty when it did not take part in the match.
    [[nodiscard]] const std::string& operator[](size_t number) const { return Group(number).text; }
    [[nodiscard]] const std::string& operator[](std::string_view name) const { return Group(name).text; }

private:
    friend class Regex;
    std::vector<RegexGroup> m_groups;
    std::shared_ptr<const std::vector<std::pair<std::string, size_t>>> m_names;
    bool m_limitExceeded = false;
};

class Regex {
public:
    using Evaluator = std::function<std::string(const RegexMatch&)>;

    // Default limit on backtracking steps of one search; a search that needs more fails.
    static constexpr uint32_t DefaultMatchLimit = 10'000'000;

    // An invalid Regex that matches nothing.
    Regex();
    explicit Regex(std::string_view pattern, RegexOptions options = RegexOptions::None);

    [[nodiscard]] bool IsValid() const { return m_code != nullptr; }
    // Why the pattern did not compile ("" when it did), with the byte offset in the pattern.
    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] const std::string& Pattern() const { return m_pattern; }
    // Number of capture groups, group 0 not counted.
    [[nodiscard]] size_t CaptureCount() const { return m_captureCount; }

    void SetMatchLimit(uint32_t limit) { m_matchLimit = limit; }

    // Searches from byte offset `start` (lookbehind sees the text before it).
    [[nodiscard]] RegexMatch Match(std::string_view subject, size_t start = 0) const;
    [[nodiscard]] bool IsMatch(std::string_view subject, size_t start = 0) const;
    // A match that covers the whole subject.
    [[nodiscard]] RegexMatch FullMatch(std::string_view subject) const;
    // Every match from left to right; after an empty match the search moves on by one character.
    [[nodiscard]] std::vector<RegexMatch> Matches(std::string_view subject) const;

    // Replaces the first `count` matches (every match when count is negative). In the
    // replacement, $n and ${n} stand for group n, ${name} for a named group, $& and $0 for the
    // whole match, $$ for a dollar; anything else is literal.
    [[nodiscard]] std::string Replace(std::string_view subject, std::string_view replacement, int count = -1) const;
    // The same with a callback that returns the text for each match.
    [[nodiscard]] std::string Replace(std::string_view subject, const Evaluator& evaluator, int count = -1) const;

    // The pieces between matches (captured groups are not included); a subject without a match
    // gives one piece, the subject itself.
    [[nodiscard]] std::vector<std::string> Split(std::string_view subject) const;

    // The text with every character that has a meaning in a pattern escaped.
    [[nodiscard]] static std::string Escape(std::string_view text);

private:
    struct Code;
    std::shared_ptr<const Code> m_code;
    std::shared_ptr<const std::vector<std::pair<std::string, size_t>>> m_names;
    std::string m_pattern;
    std::string m_error;
    size_t m_captureCount = 0;
    uint32_t m_matchLimit = DefaultMatchLimit;

    RegexMatch Search(std::string_view subject, size_t start, bool anchoredWhole) const;
};

} // namespace Platform
