#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// A point in time on the wall clock, as documents and session files record it. Microseconds in 64
// bits reach every date a file can write (years 0001 to 9999 and far beyond); the system clock's
// nanoseconds would not (about 1678 to 2261), and a date outside them would read as another date.
using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

// Where "now" comes from for anything that stamps a time into a file; tests pass a fixed clock.
using WallClock = std::function<TimePoint()>;
TimePoint systemNow();

// Seconds since 1970 for the C library's calendar functions (localtime_r, strftime).
std::time_t toTimeT(TimePoint time);

// The internet date-time form in UTC with whole seconds, e.g. 2026-03-07T18:04:55Z. A fraction of
// a second in `time` is dropped, never rounded up.
std::string formatISO8601(TimePoint time);

// Reads exactly YYYY-MM-DDTHH:MM:SS followed by Z or a numeric offset (+HH:MM / -HH:MM). Anything
// else gives nullopt: a fraction of a second, a missing zone, lower-case designators, surrounding
// blanks, an impossible date (2026-02-29) or time (24:00:00, a leap second), or an offset that
// moves the moment out of the years 0000 to 9999, which the UTC form could not write back.
std::optional<TimePoint> parseISO8601(std::string_view text);

} // namespace ostrel
