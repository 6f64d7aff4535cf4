/*
 * Registers the engine's text functions as lambdas that receive their arguments as unevaluated
 * expressions. The lambdas evaluate them, test positions and counts against the text, and return a
 * Value or throw Error. Formula positions start at 1 while string indexes start at 0, so the shift
 * by one happens here: on the way in before find, substr or replace, and on the way out in
 * Position. No state is kept between calls.
 */
#include "Numora/Functions/Text.h"

#include "Numora/Functions/NumberFormat.h"
#include "Numora/Numora.h"
#include "Numora/Unicode.h"

#include <algorithm>
#include <string>

namespace Numora {

namespace {

// Callers rely on this never returning: the find, substr or replace after a range test runs with
// an index inside the text. It also keeps range failures an Error rather than the
// std::out_of_range that substr and replace would throw.
[[noreturn]] void OutsideText(const char* function)
{
    throw Error(std::string("The position or count given to ") + function + " is outside the text.");
}

// The number of units the text's first character takes (2 for a surrogate pair).
size_t FirstCharacterLength(std::u16string_view text)
{
    if (text.size() >= 2 && text[0] >= 0xD800 && text[0] < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
        return 2;
    return text.empty() ? 0 : 1;
}

// A miss becomes -1, not an error, and index 0 becomes position 1. FIND and SEARCH both answer
// through this, so they report misses alike.
Value Position(size_t found) { return Value(found == std::u16string::npos ? -1 : static_cast<int>(found) + 1); }

} // namespace

void Text::Register(Numora& engine)
{
    constexpr int Any = Numora::AnyNumber;
    engine.RegisterFunction("CHAR", 1, [](const Parameters& p) {
        int code = p[0]->EvaluateInteger();
        if (code < 0 || code > 0xFFFF)
            throw Error("CHAR needs a character code from 0 to 65535, not " + std::to_string(code) + ".");
        return Value(std::u16string(1, static_cast<char16_t>(code)));
    });
    engine.RegisterFunction("CODE", 1, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        if (text.empty())
            throw Error("CODE needs a text that is not empty.");
        return Value(static_cast<int>(text[0]));
    });
    engine.RegisterFunction("CONCATENATE", 1, Any, [](const Parameters& p) {
        std::u16string joined;
        for (const ExpressionPtr& argument : p)
            joined += argument->EvaluateText();
        return Value(std::move(joined));
    });
    engine.RegisterFunction("FIND", 2, 3, [](const Parameters& p) {
        std::u16string needle = p[0]->EvaluateText();
        std::u16string haystack = p[1]->EvaluateText();
        long long start = p.size() == 3 ? p[2]->EvaluateInteger() : 1;
        // start - 1 may equal the length, so a search may begin just past the last unit: for "abc"
        // start 4 is accepted and 5 is refused. At 4 only an empty needle is found, giving 4.
        if (start < 1 || start - 1 > static_cast<long long>(haystack.size()))
            OutsideText("FIND");
        return Position(haystack.find(needle, static_cast<size_t>(start - 1)));
    });
    engine.RegisterFunction("LEFT", 1, 2, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        long long count = p.size() == 2 ? p[1]->EvaluateInteger() : 1;
        if (count < 0 || count > static_cast<long long>(text.size()))
            OutsideText("LEFT");
        return Value(text.substr(0, static_cast<size_t>(count)));
    });
    engine.RegisterFunction("LEN", 1, [](const Parameters& p) {
        return Value(static_cast<int>(p[0]->EvaluateText().size()));
    });
    engine.RegisterFunction("LOWER", 1, [](const Parameters& p) { return Value(Unicode::ToLower(p[0]->EvaluateText())); });
    engine.RegisterFunction("MID", 3, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        long long start = p[1]->EvaluateInteger();
        long long count = p[2]->EvaluateInteger();
        // The sum is taken in long long, so two large int arguments don't overflow before the
        // comparison. For "abcd", start 2 and count 3 give 1 + 3 = 4, which just fits; count 4 is
        // refused.
        if (start < 1 || count < 0 || start - 1 + count > static_cast<long long>(text.size()))
            OutsideText("MID");
        return Value(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
    });
    engine.RegisterFunction("PROPER", 1, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        if (text.empty())
            throw Error("PROPER needs a text that is not empty.");
        // Cutting after a whole surrogate pair keeps ToUpper from getting half a character. The
        // capital goes to the text's first character alone: "hELLO wORLD" becomes "Hello world".
        size_t first = FirstCharacterLength(text);
        std::u16string_view view(text);
        return Value(Unicode::ToUpper(view.substr(0, first)) + Unicode::ToLower(view.substr(first)));
    });
    engine.RegisterFunction("REPLACE", 4, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        long long start = p[1]->EvaluateInteger();
        long long count = p[2]->EvaluateInteger();
        std::u16string replacement = p[3]->EvaluateText();
        // Count 0 is allowed and inserts without removing: on "abcd" with start 3 and replacement
        // "X" it gives "abXcd". Start 5 appends.
        if (start < 1 || count < 0 || start - 1 + count > static_cast<long long>(text.size()))
            OutsideText("REPLACE");
        return Value(text.replace(static_cast<size_t>(start - 1), static_cast<size_t>(count), replacement));
    });
    engine.RegisterFunction("REPT", 2, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        long long times = p[1]->EvaluateInteger();
        if (times <= 0 || text.empty())
            return Value(std::u16string());
        // Tested before the reserve, so an oversized request allocates nothing for the result. Ten
        // units repeated 3276 times make 32760 and pass; 3277 times make 32770 and throw.
        if (static_cast<long long>(text.size()) * times > MaxRepeatLength)
            throw Error("REPT would make a text longer than " + std::to_string(MaxRepeatLength) + " characters.");
        std::u16string repeated;
        repeated.reserve(text.size() * static_cast<size_t>(times));
        for (long long i = 0; i < times; ++i)
            repeated += text;
        return Value(std::move(repeated));
    });
    engine.RegisterFunction("RIGHT", 1, 2, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        long long count = p.size() == 2 ? p[1]->EvaluateInteger() : 1;
        if (count < 0 || count > static_cast<long long>(text.size()))
            OutsideText("RIGHT");
        return Value(text.substr(text.size() - static_cast<size_t>(count)));
    });
    engine.RegisterFunction("SEARCH", 2, [](const Parameters& p) {
        std::u16string needle = p[0]->EvaluateText();
        std::u16string haystack = p[1]->EvaluateText();
        return Position(Unicode::FindIgnoreCase(haystack, needle));
    });
    engine.RegisterFunction("SUBSTITUTE", 3, 4, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        std::u16string from = p[1]->EvaluateText();
        std::u16string to = p[2]->EvaluateText();
        long long instance = 0; // every occurrence
        if (p.size() == 4) {
            instance = p[3]->EvaluateInteger();
            if (instance < 1)
                throw Error("Invalid index in Substitute.");
        }
        // An empty search text would match at every position without moving the read position
        // forward, so the loop below must not see it.
        if (from.empty())
            return Value(std::move(text)); // nothing to look for
        std::u16string out;
        size_t at = 0;
        long long seen = 0;
        // Replacing every occurrence multiplies lengths, and nested calls compound that; like REPT,
        // a result that grows beyond the text limit is refused.
        const size_t limit = std::max(text.size(), static_cast<size_t>(MaxRepeatLength));
        // seen is at least 1 inside the loop, so with instance 0 the break never fires and every
        // match is replaced. For "a-b-c", "-" to "+" and instance 2, the first pass copies "a-",
        // the second "b+", and the append after the loop adds "c": "a-b+c".
        for (size_t found = text.find(from); found != std::u16string::npos; found = text.find(from, at)) {
            ++seen;
            out.append(text, at, found - at);
            out += (instance == 0 || seen == instance) ? to : from;
            if (out.size() > limit)
                throw Error("SUBSTITUTE would make a text longer than " + std::to_string(limit) + " characters.");
            // Searching resumes after the match in the source, so inserted text is never searched
            // again.
            at = found + from.size();
            if (seen == instance)
                break;
        }
        out.append(text, at, std::u16string::npos);
        return Value(std::move(out));
    });
    engine.RegisterFunction("T", 1, [](const Parameters& p) { return Value(p[0]->EvaluateText()); });
    engine.RegisterFunction("TEXT", 2, [](const Parameters& p) {
        double value = p[0]->EvaluateNumber();
        return Value(NumberFormat::Format(value, p[1]->EvaluateText()));
    });
    engine.RegisterFunction("TRIM", 1, [](const Parameters& p) {
        // The string is built while the evaluated temporary still exists, so a view into it
        // returned by Trim would stay valid for the copy.
        return Value(std::u16string(Unicode::Trim(p[0]->EvaluateText())));
    });
    engine.RegisterFunction("UPPER", 1, [](const Parameters& p) { return Value(Unicode::ToUpper(p[0]->EvaluateText())); });
    engine.RegisterFunction("VALUE", 1, [](const Parameters& p) {
        std::u16string text = p[0]->EvaluateText();
        if (std::optional<double> number = ParseNumber(text, true))
            return Value(*number);
        throw Error("VALUE can't read \"" + Unicode::ToUtf8(text) + "\" as a number.");
    });
}

} // namespace Numora
