#pragma once
// Shared by the benchmark programs that read the tests' media files or write files of their own.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace Bench {

// The media fixtures of the tests, found from this file's place in the source tree.
inline std::filesystem::path FixturePath(const char* name)
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "media" / name;
}

// A path of this process in the temporary folder, "storyplayer-bench-<name>-<pid>" (plus `extension`),
// so that programs running at the same time keep apart. Nothing is created.
inline std::filesystem::path TemporaryPath(const std::string& name, const std::string& extension = "")
{
    return std::filesystem::temp_directory_path() /
           ("storyplayer-bench-" + name + "-" + std::to_string(::getpid()) + extension);
}

} // namespace Bench
