/*
 * Reads a text script of timed events, one per line, into an InputScript. Load fetches the file
 * and passes its content to Parse, which takes each line apart from left to right: time, event
 * word, arguments. Pointer, key and wheel events go to script.input, while screenshot, pause,
 * resume and quit become entries in script.commands. The first bad line ends the parse with its
 * line number, and no partial script is returned.
 */
#include "Platform/Input/InputScript.h"

#include "Platform/Core/Clock.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Platform::Input {

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Also drops a carriage return, so files with Windows line endings parse the same way.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The next word of `rest` (removed from it).
std::string_view NextWord(std::string_view& rest)
{
    // Trimming first lets any run of spaces or tabs separate words. At the end of the line the
    // word comes back empty, which callers treat as a missing argument.
    rest = Trim(rest);
    const auto end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return word;
}

bool ParseNumber(std::string_view word, double& value)
{
    if (word.empty())
        return false;
    // The whole word must be consumed, so "12ms" is refused. from_chars also accepts "inf" and
    // "nan", which the isfinite test rejects.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

} // namespace

Result<InputScript> InputScript::Parse(std::string_view text, const DesignMapper& toScreen)
{
    InputScript script;
    double previous = 0.0;
    int number = 0;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first word.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // The number test lets an empty text enter once; it then counts as a blank line and gives an
    // empty script without error.
    while (!text.empty() || number == 0) {
        const auto newline = text.find('\n');
        std::string_view line = Trim(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // Counted before blank lines and comments are skipped, so error messages match the line
        // numbers in an editor.
        ++number;
        auto fail = [&](std::string_view why) {
            return Failure("line " + std::to_string(number) + ": " + std::string(why));
        };
        if (line.empty() || line.front() == '#') {
            if (text.empty())
                break;
            continue;
        }
        std::string_view rest = line;
        double ms = 0.0;
        if (!ParseNumber(NextWord(rest), ms) || ms < 0)
            return fail("the line does not start with a time in milliseconds");
        // Equal times are allowed: 100, 100, 250 passes, while 100, 250, 200 fails on the third
        // line.
        if (ms < previous)
            return fail("the time goes back");
        previous = ms;
        const std::string_view event = NextWord(rest);
        auto point = [&](Scene::Vec2& at) -> bool {
            double x = 0.0, y = 0.0;
            // The operands run from left to right, so X is taken before Y. Anything left after Y
            // makes the line invalid.
            if (!ParseNumber(NextWord(rest), x) || !ParseNumber(NextWord(rest), y) || !Trim(rest).empty())
                return false;
            at = toScreen(static_cast<float>(x), static_cast<float>(y));
            return true;
        };
        Scene::Vec2 at;
        const double frame = Clock::HeadlessFrameMs;
        if (event == "down" || event == "up" || event == "move" || event == "click") {
            if (!point(at))
                return fail("\"" + std::string(event) + "\" needs X and Y");
            if (event == "down")
                script.input.ButtonDown(ms, at);
            else if (event == "up")
                script.input.ButtonUp(ms, at);
            else if (event == "move")
                script.input.MoveTo(ms, at);
            else
                script.input.Click(ms, at, frame);
        } else if (event == "keydown" || event == "keyup" || event == "key") {
            // Takes the rest of the line rather than one word, because key names may contain
            // spaces, as in "mouse 0".
            const std::string name(Trim(rest));
            const std::vector<KeyCode> codes = KeyCodesFromName(name);
            if (codes.empty())
                return fail("unknown key \"" + name + "\"");
            // A name that stands for several keys sends only the first of them.
            if (event == "keydown")
                script.input.KeyDown(ms, codes.front());
            else if (event == "keyup")
                script.input.KeyUp(ms, codes.front());
            else
                script.input.KeyPress(ms, codes.front(), frame);
        } else if (event == "wheel") {
            double notches = 0.0;
            if (!ParseNumber(NextWord(rest), notches) || !Trim(rest).empty())
                return fail("\"wheel\" needs DY");
            script.input.Wheel(ms, static_cast<float>(notches));
        } else if (event == "screenshot") {
            const std::string file(Trim(rest));
            if (file.empty())
                return fail("\"screenshot\" needs FILE");
            script.commands.push_back({ms, ScriptCommand::Kind::Screenshot, file});
        } else if (event == "pause" || event == "resume" || event == "quit") {
            if (!Trim(rest).empty())
                return fail("\"" + std::string(event) + "\" takes no argument");
            const auto kind = event == "pause"    ? ScriptCommand::Kind::Pause
                              : event == "resume" ? ScriptCommand::Kind::Resume
                                                  : ScriptCommand::Kind::Quit;
            script.commands.push_back({ms, kind, {}});
        } else {
            return fail("unknown event \"" + std::string(event) + "\"");
        }
        // Times never go back, so the latest line holds the largest time. Blank lines and comments
        // do not reach this point.
        script.lastEventMs = ms;
        if (text.empty())
            break;
    }
    return script;
}

Result<InputScript> InputScript::Load(const std::string& path, const DesignMapper& toScreen)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Failure(path + ": cannot be read");
    std::ostringstream content;
    content << file.rdbuf();
    // The temporary string lives until Parse returns, and the file names that the script keeps are
    // copies, so no view into it remains.
    Result<InputScript> script = Parse(content.str(), toScreen);
    if (!script)
        return Failure(path + ": " + script.Error());
    return script;
}

} // namespace Platform::Input
