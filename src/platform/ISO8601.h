#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// A point in time on the wall clock, as documents and session files record it.
using TimePoint = std::chrono::system_clock::time_point;

// Where "now" comes from for anything that stamps a time into a file; tests pass a fixed clock.
using WallClock = std::function<TimePoint()>;
TimePoint systemNow();

// The internet date-time form in UTC with whole seconds, e.g. 2026-03-07T18:04:55Z. A fraction of
// a second in `time` is dropped, never rounded up.
std::string formatISO8601(TimePoint time);

// Reads exactly YYYY-MM-DDTHH:MM:SS followed by Z or a numeric offset (+HH:MM / -HH:MM). Anything
// else gives nullopt: a fraction of a second, a missing zone, lower-case designators, surrounding
// blanks, an impossible date (2026-02-29) or time (24:00:00, a leap second).
std::optional<TimePoint> parseISO8601(std::string_view text);

} // namespace ostrel
