/*
 * Pins down how version texts are parsed and ordered and how the feed address is picked, calling
 * static functions of PCM91UpdateCheck with no fetcher, queue or fixture. The first two tests run
 * tables of cases. The parsing table sets which texts count as versions, and the ordering table
 * builds on that, since a text that does not parse can never win or lose a comparison.
 */
#include "editor/shell/PCM91UpdateCheck.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(UpdateVersion, ReadsDottedDecimalIntegersOnly)
{
    using List = std::vector<int64_t>;
    struct Case {
        const char* text;
        std::optional<List> components;
    };
    // One bad component refuses the whole text, so no partial list comes back. A leading zero
    // stays decimal: "08" gives 8.
    const Case cases[] = {
        {"2026.08.31.1", List{2026, 8, 31, 1}},
        {"7", List{7}},
        {"+1.-2", List{1, -2}},
        {"9223372036854775807.-9223372036854775808", List{INT64_MAX, INT64_MIN}},
        {"9223372036854775808", std::nullopt}, // overflow
        {"", std::nullopt},
        {"1..2", std::nullopt},
        {".1", std::nullopt},
        {"1.", std::nullopt},
        {"1.2 ", std::nullopt},
        {"1. 2", std::nullopt},
        {"1.2b", std::nullopt},
        {"v1.2", std::nullopt},
        {"+", std::nullopt},
        {"1.0x1", std::nullopt},
    };
    // Quotes in the failure message keep the empty text and the trailing space of "1.2 " visible.
    for (const auto& c : cases)
        EXPECT_EQ(PCM91UpdateCheck::versionComponents(c.text), c.components) << '"' << c.text << '"';
}

TEST(UpdateVersion, ComparesComponentWiseWithMissingOnesAsZero)
{
    struct Case {
        const char* candidate;
        const char* reference;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"1.2.0.1", "1.2", true},
        {"2026.8.31.1", "2026.08.31.1", false},
        {"2026.08.31.1.1", "2026.08.31.1", true},
        {"2026.08.30", "2026.08.31.1", false},
        {"2", "1.99.99", true},
        {"2", "not a version", false},
        {"not a version", "1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PCM91UpdateCheck::isVersion(c.candidate, c.reference), c.newer) << c.candidate << " vs " << c.reference;
}

TEST(UpdateVersion, FeedAddressComesFromTheDeveloperSettingOnlyWhenItParses)
{
    EXPECT_EQ(PCM91UpdateCheck::feedURL({}, "site.test"), "https://site.test/version.json");
    EXPECT_EQ(PCM91UpdateCheck::feedURL({{"OSTREL_UPDATE_FEED", "https://staging.test/v.json"}}, "site.test"),
              "https://staging.test/v.json");
    // A setting that does not parse falls back to the address built from the site name.
    EXPECT_EQ(PCM91UpdateCheck::feedURL({{"OSTREL_UPDATE_FEED", "not an address"}}, "site.test"),
              "https://site.test/version.json");
}

} // namespace
} // namespace ostrel
