/*
 * Wraps PCRE2 for UTF-8 patterns, with matching, splitting and replacing built on one search
 * routine. The constructor compiles the pattern and records its group count and names; a failure
 * leaves no code, only an error text, and searches then find nothing. Search runs the library and
 * copies the groups into a RegexMatch. Matches and both forms of Replace call it repeatedly and
 * step past empty matches by a whole character, while Split works from the list Matches returns.
 * Offsets are in bytes throughout.
 */
#include "Platform/Regex/Regex.h"

// Has to precede pcre2.h, which uses it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <cstring>

namespace Platform {

struct Regex::Code {
    pcre2_code* code = nullptr;
    // pcre2_code_free accepts null, so a Code that was never filled can be destroyed as well.
    ~Code() { pcre2_code_free(code); }
};

namespace {

const RegexGroup& EmptyGroup()
{
    // Lives until the program ends, so callers can hold the returned reference without a match
    // behind it.
    static const RegexGroup empty;
    return empty;
}

uint32_t CompileFlags(RegexOptions options)
{
    // Invalid UTF-8 in a subject does not raise an error; matches just cannot include the bad
    // bytes. Duplicate names let several groups share one name, which the lookup by name has to
    // allow for.
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DUPNAMES;
    if (HasOption(options, RegexOptions::IgnoreCase))
        flags |= PCRE2_CASELESS;
    if (HasOption(options, RegexOptions::Multiline))
        flags |= PCRE2_MULTILINE;
    if (HasOption(options, RegexOptions::DotAll))
        flags |= PCRE2_DOTALL;
    if (HasOption(options, RegexOptions::Extended))
        flags |= PCRE2_EXTENDED;
    if (HasOption(options, RegexOptions::Unicode))
        flags |= PCRE2_UCP;
    return flags;
}

std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    // The library returns a negative length for a code it does not know or a text that does not
    // fit.
    if (length < 0)
        return "unknown error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

// Byte offset just past the character that begins at `offset`.
size_t NextCharacter(std::string_view subject, size_t offset)
{
    // Continuation bytes have the form 10xxxxxx and are skipped: from offset 0 of a two-byte
    // character the result is 2. At the end of the subject the result is size + 1, which is what
    // ends the callers' loops.
    ++offset;
    while (offset < subject.size() && (static_cast<unsigned char>(subject[offset]) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

} // namespace

const RegexGroup& RegexMatch::Group(size_t number) const
{
    return number < m_groups.size() ? m_groups[number] : EmptyGroup();
}

// Several groups may carry the name. The first one that took part in the match wins; if none did,
// the first of that name is returned unmatched, and an unknown name gives the shared empty group.
const RegexGroup& RegexMatch::Group(std::string_view name) const
{
    if (!m_names)
        return EmptyGroup();
    const RegexGroup* first = nullptr;
    for (const auto& [groupName, number] : *m_names) {
        if (groupName != name)
            continue;
        const RegexGroup& group = Group(number);
        if (group.matched)
            return group;
        if (!first)
            first = &group;
    }
    return first ? *first : EmptyGroup();
}

Regex::Regex() { m_error = "no pattern"; }

Regex::Regex(std::string_view pattern, RegexOptions options)
    : m_pattern(pattern)
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                                     CompileFlags(options), &errorCode, &errorOffset, nullptr);
    if (!code) {
        // m_code stays null on this path, and Search takes that as the sign of an unusable
        // pattern.
        m_error = ErrorText(errorCode) + " at offset " + std::to_string(errorOffset);
        return;
    }
    // JIT is an optimisation only; the interpreter is used when it is not available.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    // From here the shared owner frees the compiled code, also if a later allocation throws.
    auto owned = std::make_shared<Code>();
    owned->code = code;

    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    m_captureCount = captures;

    uint32_t nameCount = 0, entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &nameCount);
    auto names = std::make_shared<std::vector<std::pair<std::string, size_t>>>();
    if (nameCount > 0) {
        pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
        pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
        for (uint32_t i = 0; i < nameCount; ++i) {
            PCRE2_SPTR entry = table + static_cast<size_t>(i) * entrySize;
            // An entry starts with the group number in two bytes, high byte first, followed by the
            // zero-terminated name. Bytes 1 and 2 mean group 258.
            size_t number = (static_cast<size_t>(entry[0]) << 8) | entry[1];
            names->emplace_back(reinterpret_cast<const char*>(entry + 2), number);
        }
    }
    m_names = std::move(names);
    m_code = std::move(owned);
}

// Common core of Match and FullMatch. The result has groups only when the pattern matched; no
// match, an error and an invalid pattern leave them empty.
RegexMatch Regex::Search(std::string_view subject, size_t start, bool anchoredWhole) const
{
    RegexMatch result;
    result.m_names = m_names;
    // A start equal to the size is allowed, because an empty match can still be found at the end.
    if (!m_code || start > subject.size())
        return result;

    // Match data and context are reused per thread; a pattern with many groups gets its own.
    struct Scratch {
        pcre2_match_data* data = pcre2_match_data_create(64, nullptr);
        pcre2_match_context* context = pcre2_match_context_create(nullptr);
        ~Scratch()
        {
            pcre2_match_data_free(data);
            pcre2_match_context_free(context);
        }
    };
    thread_local Scratch scratch;
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> own(nullptr, pcre2_match_data_free);
    pcre2_match_data* data = scratch.data;
    // The shared block holds 64 offset pairs, one of them for the whole match. A pattern with 63
    // groups still fits; one with 64 needs its own block.
    if (m_captureCount + 1 > 64) {
        own.reset(pcre2_match_data_create_from_pattern(m_code->code, nullptr));
        data = own.get();
    }
    pcre2_match_context* context = scratch.context;
    if (!data || !context)
        return result;
    // Set before each match because the context is shared by the patterns used on this thread,
    // each with its own limit.
    pcre2_set_match_limit(context, m_matchLimit);
    // Anchoring both ends makes the library try other alternatives until one reaches the end:
    // "a|ab" fully matches "ab", which a length check after an ordinary search would miss.
    uint32_t flags = anchoredWhole ? (PCRE2_ANCHORED | PCRE2_ENDANCHORED) : 0;
    // An empty view may carry a null pointer, which the library refuses even with length 0.
    static const char emptySubject = '\0';
    const char* text = subject.data() ? subject.data() : &emptySubject;
    int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(text), subject.size(), start, flags, data,
                         context);
    // Recorded separately so that a search that gave up can be told from one that found nothing.
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        result.m_limitExceeded = true;
    // A positive rc is the highest group that matched plus one. For "(a)|(b)|(c)" on "b" it is 3:
    // group 1 is unset, group 2 holds "b" and group 3 lies beyond rc, yet the result still has
    // four entries.
    if (rc > 0) {
        PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        result.m_groups.resize(m_captureCount + 1);
        for (size_t i = 0; i <= m_captureCount; ++i) {
            RegexGroup& group = result.m_groups[i];
            PCRE2_SIZE from = ovector[2 * i], to = ovector[2 * i + 1];
            // An end before the start would make the unsigned length wrap, so such a pair is left
            // unmatched.
            if (static_cast<int>(i) >= rc || from == PCRE2_UNSET || to < from)
                continue;
            group.matched = true;
            group.offset = from;
            group.length = to - from;
            group.text.assign(subject.substr(from, to - from));
        }
    }
    return result;
}

// start is an offset into the whole subject, not a cut: lookbehind sees the text before it, and
// "^" does not match there merely because the search begins there.
RegexMatch Regex::Match(std::string_view subject, size_t start) const { return Search(subject, start, false); }

bool Regex::IsMatch(std::string_view subject, size_t start) const { return Match(subject, start).Success(); }

RegexMatch Regex::FullMatch(std::string_view subject) const { return Search(subject, 0, true); }

std::vector<RegexMatch> Regex::Matches(std::string_view subject) const
{
    std::vector<RegexMatch> matches;
    size_t position = 0;
    while (position <= subject.size()) {
        RegexMatch match = Match(subject, position);
        if (!match)
            break;
        // An empty match would be found again at the same place, so the search moves on by one
        // character. "a*" on "baa" gives an empty match at 0, "aa" at 1 and an empty match at 3.
        // This must run before the match is moved away.
        position = match.Length() == 0 ? NextCharacter(subject, match.Offset()) : match.End();
        matches.push_back(std::move(match));
    }
    return matches;
}

// copied marks how much of the subject is already in the output, position where the next search
// starts. A negative count replaces every match, and 0 returns the subject unchanged.
std::string Regex::Replace(std::string_view subject, const Evaluator& evaluator, int count) const
{
    std::string out;
    size_t copied = 0, position = 0;
    int done = 0;
    while (position <= subject.size() && (count < 0 || done < count)) {
        RegexMatch match = Match(subject, position);
        if (!match)
            break;
        out.append(subject.substr(copied, match.Offset() - copied));
        out += evaluator(match);
        copied = match.End();
        position = match.Length() == 0 ? NextCharacter(subject, match.Offset()) : match.End();
        // Replacing "x*" by "-" in "ab" gives "-a-b-": each skipped character is written after the
        // replacement. At the end of the subject there is none left to keep.
        if (match.Length() == 0 && match.Offset() < subject.size()) {
            // Keep the character the empty match stood before.
            out.append(subject.substr(match.Offset(), position - match.Offset()));
            copied = position;
        }
        ++done;
    }
    if (copied < subject.size())
        out.append(subject.substr(copied));
    return out;
}

// Expands $$, $&, $n, ${n} and ${name} for each match through the other Replace. A reference that
// names no group of the pattern stays in the output as written.
std::string Regex::Replace(std::string_view subject, std::string_view replacement, int count) const
{
    return Replace(
        subject,
        [&](const RegexMatch& match) {
            std::string text;
            for (size_t i = 0; i < replacement.size(); ++i) {
                char c = replacement[i];
                if (c != '$' || i + 1 >= replacement.size()) {
                    text += c;
                    continue;
                }
                char next = replacement[i + 1];
                if (next == '$') {
                    text += '$';
                    ++i;
                } else if (next == '&') {
                    text += match.Value();
                    ++i;
                } else if (next >= '0' && next <= '9') {
                    // The longest run of digits that still names a group of the pattern.
                    size_t number = 0, end = i + 1;
                    // With one group, "$12" gives group 1 followed by "2"; with twelve groups it
                    // gives group 12. Stopping as soon as the number passes the group count also
                    // keeps it from overflowing.
                    size_t best = 0, bestEnd = 0;
                    while (end < replacement.size() && replacement[end] >= '0' && replacement[end] <= '9') {
                        number = number * 10 + static_cast<size_t>(replacement[end] - '0');
                        ++end;
                        if (number > m_captureCount)
                            break;
                        best = number;
                        bestEnd = end;
                    }
                    // Not even the first digit names a group. Only the dollar sign is written
                    // here; the digits follow as plain text in the next rounds.
                    if (bestEnd == 0) {
                        text += c;
                        continue;
                    }
                    text += match[best];
                    // The loop's own increment then lands on the first character after the
                    // reference.
                    i = bestEnd - 1;
                } else if (next == '{') {
                    size_t close = replacement.find('}', i + 2);
                    if (close == std::string_view::npos) {
                        text += c;
                        continue;
                    }
                    std::string_view name = replacement.substr(i + 2, close - i - 2);
                    // An empty name is not numeric and matches no group name, so "${}" stays
                    // literal.
                    bool numeric = !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
                    if (numeric) {
                        // A number too long to name a group is literal text (and must not overflow).
                        size_t number = 0;
                        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
                        (void)end;
                        if (error != std::errc() || number > m_captureCount) {
                            text += c;
                            continue;
                        }
                        text += match[number];
                    } else {
                        bool known = false;
                        // m_names is set here, since this code runs only after a match and so only
                        // for a compiled pattern. The check separates an unknown name, kept as
                        // text, from a known group that took no part in the match.
                        for (const auto& entry : *m_names)
                            known = known || entry.first == name;
                        if (!known) {
                            text += c;
                            continue;
                        }
                        text += match[name];
                    }
                    i = close;
                } else {
                    text += c;
                }
            }
            return text;
        },
        count);
}

std::vector<std::string> Regex::Split(std::string_view subject) const
{
    std::vector<std::string> pieces;
    size_t copied = 0;
    for (const RegexMatch& match : Matches(subject)) {
        // Empty matches at either end would only add empty pieces, so an empty pattern splits
        // "abc" into "a", "b" and "c".
        if (match.Length() == 0 && (match.Offset() == 0 || match.Offset() == subject.size()))
            continue;
        pieces.emplace_back(subject.substr(copied, match.Offset() - copied));
        copied = match.End();
    }
    // The rest is added even when empty: splitting "a,b," at "," gives "a", "b" and "", and a
    // subject without a match comes back as one piece.
    pieces.emplace_back(subject.substr(copied));
    return pieces;
}

std::string Regex::Escape(std::string_view text)
{
    // A backslash before punctuation makes it literal in PCRE2. "-" matters inside a character
    // class and "#" starts a comment in extended mode; "a.b" becomes "a\.b".
    static constexpr std::string_view special = "\\^$.|?*+()[]{}-/#";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace Platform
