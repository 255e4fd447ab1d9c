#include "platform/ISO8601.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono;

TimePoint utc(int y, unsigned mo, unsigned d, int h, int mi, int s)
{
    return TimePoint{sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s}};
}

TEST(ISO8601, WritesUTCInWholeSecondsDroppingAnyFraction)
{
    EXPECT_EQ(formatISO8601(utc(2026, 3, 7, 18, 4, 55)), "2026-03-07T18:04:55Z");
    EXPECT_EQ(formatISO8601(utc(2026, 3, 7, 18, 4, 55) + milliseconds(999)), "2026-03-07T18:04:55Z");
    EXPECT_EQ(formatISO8601(TimePoint{}), "1970-01-01T00:00:00Z");
    // Before the epoch the fraction still falls to the earlier second.
    EXPECT_EQ(formatISO8601(TimePoint{} - milliseconds(1)), "1969-12-31T23:59:59Z");
    EXPECT_EQ(formatISO8601(utc(2024, 2, 29, 23, 59, 59)), "2024-02-29T23:59:59Z");
}

TEST(ISO8601, ReadsWhatItWritesAndNumericOffsets)
{
    const TimePoint t = utc(2026, 8, 31, 0, 0, 1);
    EXPECT_EQ(parseISO8601(formatISO8601(t)), t);
    EXPECT_EQ(parseISO8601("2026-03-07T18:04:55Z"), utc(2026, 3, 7, 18, 4, 55));
    EXPECT_EQ(parseISO8601("2026-03-07T19:34:55+01:30"), utc(2026, 3, 7, 18, 4, 55));
    EXPECT_EQ(parseISO8601("2026-03-07T17:04:55-01:00"), utc(2026, 3, 7, 18, 4, 55));
    EXPECT_EQ(parseISO8601("2000-02-29T00:00:00Z"), utc(2000, 2, 29, 0, 0, 0));
}

TEST(ISO8601, EveryFourDigitYearReadsAndWritesBackUnchanged)
{
    // Far outside what 64-bit nanoseconds hold (about 1678 to 2261), where a date once read as
    // another one: year 1 as 1754, 9999 as 1816.
    const struct {
        const char* text;
        TimePoint moment;
    } cases[] = {
        {"0001-01-01T00:00:00Z", utc(1, 1, 1, 0, 0, 0)},
        {"1600-02-29T12:00:00Z", utc(1600, 2, 29, 12, 0, 0)},
        {"1677-09-21T00:12:43Z", utc(1677, 9, 21, 0, 12, 43)},
        {"2262-04-11T23:47:17Z", utc(2262, 4, 11, 23, 47, 17)},
        {"9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59)},
        {"0000-01-01T00:00:00Z", utc(0, 1, 1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseISO8601(c.text), c.moment) << c.text;
        EXPECT_EQ(formatISO8601(c.moment), c.text);
    }
    // An offset may carry the moment across a year boundary inside the range.
    EXPECT_EQ(parseISO8601("0001-01-01T00:30:00+01:00"), utc(0, 12, 31, 23, 30, 0));
    EXPECT_EQ(formatISO8601(utc(0, 12, 31, 23, 30, 0)), "0000-12-31T23:30:00Z");
}

TEST(ISO8601, RefusesEverythingElse)
{
    const char* refused[] = {
        "",
        "2026-03-07T18:04:55.250Z", // fraction of a second
        "2026-03-07T18:04:55",      // no zone designator
        "2026-03-07 18:04:55Z",     // blank instead of T
        "2026-03-07t18:04:55z",     // lower-case designators
        " 2026-03-07T18:04:55Z",    // surrounding blanks
        "2026-03-07T18:04:55Z ",
        "2026-3-07T18:04:55Z",      // short fields
        "26-03-07T18:04:55Z",
        "2026-02-29T00:00:00Z",     // not a leap year
        "1900-02-29T00:00:00Z",
        "2026-13-01T00:00:00Z",
        "2026-00-01T00:00:00Z",
        "2026-04-31T00:00:00Z",
        "2026-03-07T24:00:00Z",
        "2026-03-07T18:60:00Z",
        "2026-03-07T18:04:60Z",     // leap second
        "2026-03-07T18:04:55+0100", // offset without colon
        "2026-03-07T18:04:55+24:00",
        "2026-03-07T18:04:55+01:60",
        "2026-03-07T18:04:55ZZ",
        "+026-03-07T18:04:55Z",
        "2026-03-07T18:04:5aZ",
        "0000-01-01T00:30:00+01:00", // before year 0000 in UTC: could not be written back
        "9999-12-31T23:30:00-01:00", // after year 9999 in UTC
    };
    for (const char* text : refused)
        EXPECT_FALSE(parseISO8601(text).has_value()) << text;
}

} // namespace
} // namespace ostrel
