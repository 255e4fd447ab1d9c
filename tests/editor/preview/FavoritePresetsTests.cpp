#include "editor/preview/FavoritePresets.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(FavoritePresets, TogglesWholeLinesAndKeepsTheTextTidy)
{
    struct Case {
        const char* identifier;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"1:12", "", "1:12"},
        {"1:12", "1:12", ""},
        {"2:40", "0:3\n\n1:12\n", "0:3\n1:12\n2:40"}, // blank lines and the final line feed go
        {"1:12", "1:12\n0:3\n1:12", "0:3\n1:12"},     // only the first of two is removed
        {"1:1", "1:12", "1:12\n1:1"},                 // whole lines, not prefixes
        {"P0:1", "p0:1", "p0:1\nP0:1"},               // case-sensitive
        {"0:3", "\n\n0:3\n\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(togglingFavoritePreset(c.identifier, c.before), c.after) << c.identifier << " in " << c.before;
}

} // namespace
} // namespace ostrel
