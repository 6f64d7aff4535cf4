/*
 * Turns a clock reading into row text: Now takes the time from the installed source, or the system
 * clock when none is set, and Format splits it into whole seconds and 100-nanosecond ticks.
 */
#include "Render/Database/TimeStamp.h"

#include <ctime>
#include <fmt/format.h>

namespace Render::Database {

namespace {

TimeStamp::Source& CurrentSource()
{
    static TimeStamp::Source source;
    return source;
}

} // namespace

std::string TimeStamp::Now()
{
    const auto& source = CurrentSource();
    return Format(source ? source() : std::chrono::system_clock::now());
}

std::string TimeStamp::Format(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(when.time_since_epoch()).count();
    std::int64_t seconds = ticks / 10'000'000;
    std::int64_t fraction = ticks % 10'000'000;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 tick gives second 0
    // and fraction -1, corrected to second -1 and fraction 9999999.
    if (fraction < 0) {
        fraction += 10'000'000;
        --seconds;
    }
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm local {};
    localtime_r(&whole, &local);

    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (fraction != 0) {
        std::string digits = fmt::format("{:07}", fraction);
        // Stops before the text is empty because the fraction is not zero: 50000 becomes
        // "0050000", then "005".
        while (digits.back() == '0')
            digits.pop_back();
        text += '.';
        text += digits;
    }
    const long offset = local.tm_gmtoff;
    const long absolute = offset < 0 ? -offset : offset;
    // The sign is written separately from the magnitude: -12600 seconds gives "-03:30".
    text += fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', absolute / 3600, (absolute % 3600) / 60);
    return text;
}

TimeStamp::Source TimeStamp::SetSource(Source source)
{
    Source previous = std::move(CurrentSource());
    CurrentSource() = std::move(source);
    return previous;
}

} // namespace Render::Database
