#pragma once
// Input scripts: timed player events in a text file, replayed through a ScriptedInputSource.
//
// UTF-8 text, one event a line; blank lines and lines starting with "#" are skipped. A line is
// `<ms> <event> [arguments]`, with <ms> the clock time in milliseconds since start (non-decreasing):
//   down X Y, up X Y, move X Y   mouse button 0 / the pointer, at design coordinates (origin top left)
//   click X Y                    move, down, and up one frame later at one place
//   keydown NAME, keyup NAME     a key by the input layer's lower-case name (KeyCode.h)
//   key NAME                     down, and up one frame later
//   wheel DY                     wheel notches, positive away from the user
//   screenshot FILE              the frame of that time as a PNG file
//   pause, resume                the application events of a window that is hidden and shown again
//   quit                         ends the run
// NAME and FILE are the rest of the line. Design coordinates become screen pixels (y up) through
// the mapper given to the parser.
#include "Platform/Core/Result.h"
#include "Platform/Input/InputSource.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Input {

struct ScriptCommand {
    enum class Kind { Screenshot, Pause, Resume, Quit };
    double timeMs = 0.0;
    Kind kind = Kind::Quit;
    std::string file; // Screenshot
};

struct InputScript {
    ScriptedInputSource input;
    std::vector<ScriptCommand> commands; // in time order
    double lastEventMs = 0.0;            // the time of the last line

    // Design coordinates (origin top left, y down) to screen pixels (y up).
    using DesignMapper = std::function<Scene::Vec2(float x, float y)>;

    // The script of a text; a bad line fails with "line N: what is wrong".
    [[nodiscard]] static Result<InputScript> Parse(std::string_view text, const DesignMapper& toScreen);
    // The script of a file; a file that cannot be read fails with its name.
    [[nodiscard]] static Result<InputScript> Load(const std::string& path, const DesignMapper& toScreen);
};

} // namespace Platform::Input
