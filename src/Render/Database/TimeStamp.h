#pragma once
// Time stamps of database rows: ISO 8601 local time with its offset, such as
// "2026-03-01T18:04:05.1234567+08:00" (seven fraction digits at most, trailing zeros dropped, no
// fraction when it is zero).
#include <chrono>
#include <functional>
#include <string>

namespace Render::Database {

class TimeStamp {
public:
    using Source = std::function<std::chrono::system_clock::time_point()>;

    // The current time in row form.
    [[nodiscard]] static std::string Now();
    // A time point in row form (local offset of the machine).
    [[nodiscard]] static std::string Format(std::chrono::system_clock::time_point when);

    // Replaces the clock the rows read (tests pin the time); an empty source restores the system
    // clock. Returns the source that was installed before.
    static Source SetSource(Source source);
};

} // namespace Render::Database
