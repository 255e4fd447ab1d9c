/*
 * Checks the fixed set of fade durations: rounding a number to the nearest one, looking one up
 * exactly, and reading the stored setting. `nearest` accepts any number, `fromSeconds` only exact
 * matches, and `current` falls back to half a second when nothing is stored.
 */
#include "DocumentTestSupport.h"

#include "editor/documents/SnapshotFadeDuration.h"
#include "platform/UserDefaults.h"

#include <limits>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using D = SnapshotFadeDuration;

TEST(SnapshotFadeDuration, NearestPrefersTheShorterDurationOnATie)
{
    // Ties go down: 3.5 lies 1.5 from both 2 and 5 and gives 2, while 3.6 is closer to 5. Values
    // outside the range take the end case, but NaN and the infinities give half a second.
    const std::pair<double, D> cases[] = {
        {0.125, D::off},        {0.375, D::quarterSecond}, {0.75, D::halfSecond}, {1.5, D::oneSecond},
        {3.5, D::twoSeconds},   {3.6, D::fiveSeconds},     {100, D::fiveSeconds}, {-1, D::off},
        {0.3, D::quarterSecond}, {2, D::twoSeconds},
        {std::numeric_limits<double>::quiet_NaN(), D::halfSecond},
        {std::numeric_limits<double>::infinity(), D::halfSecond},
        {-std::numeric_limits<double>::infinity(), D::halfSecond},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(D::nearest(seconds), expected) << seconds;
}

TEST(SnapshotFadeDuration, OnlyTheSixExactDurationsAreCases)
{
    const double seconds[] = {0, 0.25, 0.5, 1, 2, 5};
    // Stops the test on a different count, since the loop indexes `seconds` by position.
    ASSERT_EQ(D::allCases.size(), 6u);
    for (size_t i = 0; i < D::allCases.size(); ++i) {
        EXPECT_EQ(D::allCases[i].seconds(), seconds[i]);
        EXPECT_EQ(D::fromSeconds(seconds[i]), D::allCases[i]);
    }
    EXPECT_EQ(D::fromSeconds(0.3), std::nullopt);
    EXPECT_EQ(D::fromSeconds(5.0000001), std::nullopt);
}

TEST(SnapshotFadeDuration, CurrentReadsTheSetting)
{
    testing::TemporaryFolder folder;
    UserDefaults defaults(folder / "defaults.json");
    EXPECT_EQ(D::current(defaults), D::halfSecond);

    // Numeric text is read as its number and `true` as 1. Text that is no number counts as 0, so
    // it means off and not the default.
    const std::pair<nlohmann::json, D> stored[] = {
        {0, D::off}, {0.3, D::quarterSecond}, {5, D::fiveSeconds}, {"2", D::twoSeconds}, {"soon", D::off}, {true, D::oneSecond},
    };
    for (const auto& [value, expected] : stored) {
        defaults.set(D::defaultsKey, value);
        EXPECT_EQ(D::current(defaults), expected) << value.dump();
    }
}

} // namespace
} // namespace ostrel
