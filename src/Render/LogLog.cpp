#include "Render/LogLog.h"

#include "Platform/Core/Console.h"

#include <chrono>
#include <fmt/format.h>

namespace Render {

namespace {

bool g_enableDebug = false;

int CurrentMillisecond()
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}

} // namespace

void LogLog::Error(std::string_view message)
{
    Platform::Console::Error(fmt::format(".{0} {1}", CurrentMillisecond(), message));
}

void LogLog::Debug(std::string_view message, std::source_location where)
{
    if (!g_enableDebug)
        return;
    // FIXME: per-file colours from the fixed table and the path from "Render" on.
    Platform::Console::Info(fmt::format(".{0} <color=#FFFFFF>[{1}:{2}] {3}</color>", CurrentMillisecond(),
                                        where.file_name(), where.function_name(), message));
}

void LogLog::SetEnv(std::string_view env)
{
    if (env == "dev")
        g_enableDebug = true;
}

bool LogLog::DebugEnabled() { return g_enableDebug; }

} // namespace Render
