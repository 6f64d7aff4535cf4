#pragma once
// Shared by the benchmark programs that read the tests' media files.
#include <filesystem>

namespace Bench {

// The media fixtures of the tests, found from this file's place in the source tree.
inline std::filesystem::path FixturePath(const char* name)
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "media" / name;
}

} // namespace Bench
