#pragma once
// What every fuzz target shares: the console is silenced (bad input is logged line by line, which
// would only slow the fuzzer down) and the input is seen as text.
#include "Platform/Core/Console.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Fuzz {

inline void SilenceConsole()
{
    static bool once = [] {
        (void)Platform::Console::SetSink([](Platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)once;
}

inline std::string_view Text(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace Fuzz
