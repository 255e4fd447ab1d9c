/*
 * Converts between time points and fixed-width UTC text with the chrono calendar types, so the
 * machine's time zone plays no part. Parsing reads digits at fixed positions, checks the
 * separators and ranges, then takes the zone offset away and bounds the result. Formatting works
 * on whole seconds, so a fraction does not survive a round trip.
 */
#include "platform/ISO8601.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

using namespace std::chrono;

// Reads `count` ASCII digits at `at`; nullopt when any of them is not a digit.
std::optional<int> digits(std::string_view text, size_t at, size_t count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool hasAt(std::string_view text, size_t at, char c)
{
    return at < text.size() && text[at] == c;
}

} // namespace

TimePoint systemNow()
{
    return floor<microseconds>(system_clock::now());
}

std::time_t toTimeT(TimePoint time)
{
    // Floor goes towards the past on both sides of 1970: half a second before the epoch gives -1,
    // where a plain cast would give 0.
    return std::time_t(floor<seconds>(time).time_since_epoch().count());
}

std::string formatISO8601(TimePoint time)
{
    const auto second = floor<seconds>(time);
    // Flooring to the day keeps `second - day` between 0 and 23:59:59 for dates before 1970 too.
    const auto day = floor<days>(second);
    const year_month_day date{day};
    const hh_mm_ss clock{second - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", int(date.year()), unsigned(date.month()),
                       unsigned(date.day()), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count());
}

std::optional<TimePoint> parseISO8601(std::string_view text)
{
    // 2026-03-07T18:04:55Z
    // 0123456789012345678
    const auto yearValue = digits(text, 0, 4);
    const auto monthValue = digits(text, 5, 2);
    const auto dayValue = digits(text, 8, 2);
    const auto hourValue = digits(text, 11, 2);
    const auto minuteValue = digits(text, 14, 2);
    const auto secondValue = digits(text, 17, 2);
    if (!yearValue || !monthValue || !dayValue || !hourValue || !minuteValue || !secondValue)
        return std::nullopt;
    if (!hasAt(text, 4, '-') || !hasAt(text, 7, '-') || !hasAt(text, 10, 'T') || !hasAt(text, 13, ':')
        || !hasAt(text, 16, ':'))
        return std::nullopt;

    const year_month_day date{year{*yearValue}, month{unsigned(*monthValue)}, day{unsigned(*dayValue)}};
    // The values come from digits alone and cannot be negative, so upper bounds are enough for the
    // time; ok() refuses month 13, day 0 and days the month lacks.
    if (!date.ok() || *hourValue > 23 || *minuteValue > 59 || *secondValue > 59)
        return std::nullopt;

    int offsetMinutes = 0;
    // The seconds were read at positions 17 and 18, so the text has at least 19 characters and
    // substr cannot throw. With exactly 19 the zone is empty and is refused below.
    const std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offsetMinutes = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto offsetHours = digits(zone, 1, 2);
        const auto offsetMins = digits(zone, 4, 2);
        if (!offsetHours || !offsetMins || *offsetHours > 23 || *offsetMins > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: -05:30 gives -330.
        offsetMinutes = (*offsetHours * 60 + *offsetMins) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }

    const auto local = sys_days{date} + hours{*hourValue} + minutes{*minuteValue} + seconds{*secondValue};
    // A positive offset means the local clock is ahead, so it is subtracted: 18:04:55+02:00
    // becomes 16:04:55 UTC.
    const auto utc = local - minutes{offsetMinutes};
    constexpr sys_days first{year{0} / January / 1};
    constexpr sys_days pastLast{year{10000} / January / 1};
    // The offset can push a valid local date over the edge: 0000-01-01T00:30:00+01:00 falls in the
    // year before 0000.
    if (utc < first || utc >= pastLast)
        return std::nullopt;
    return TimePoint{utc};
}

} // namespace ostrel
