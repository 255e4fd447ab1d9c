#include "platform/CanonicalText.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const std::string composedE = "\xC3\xA9";    // é as one scalar
const std::string decomposedE = "e\xCC\x81"; // e + combining acute

TEST(CanonicalText, PrecomposedAndDecomposedSpellingsAreEqual)
{
    EXPECT_TRUE(canonicallyEqual("Caf" + composedE, "Caf" + decomposedE));
    EXPECT_FALSE(canonicallyEqual("Cafe", "Caf" + composedE));
    EXPECT_FALSE(canonicallyEqual("cafe", "Cafe"));
    EXPECT_EQ(canonicallyComposed("Caf" + decomposedE), "Caf" + composedE);
}

TEST(CanonicalText, PrefixMatchesAcrossSpellingsAndReportsItsLengthInTheText)
{
    struct Case {
        std::string text;
        std::string prefix;
        bool matches;
        size_t length;
    };
    const Case cases[] = {
        {"native:/home/a/VOR 91/x", "native:/home/a/VOR 91/", true, 22},
        {"native:/R" + decomposedE + "sum/x", "native:/R" + composedE + "sum/", true, 16},
        {"native:/R" + composedE + "sum/x", "native:/R" + decomposedE + "sum/", true, 15},
        {"native:/home/a/VOR 91 Old/x", "native:/home/a/VOR 91/", false, 0},
        // The text's "e" carries an accent the prefix does not: not the same character.
        {"Caf" + decomposedE, "Cafe", false, 0},
        {"short", "longer prefix", false, 0},
        {"anything", "", true, 0},
    };
    for (const auto& c : cases) {
        size_t length = 99;
        EXPECT_EQ(hasCanonicalPrefix(c.text, c.prefix, &length), c.matches) << c.text;
        if (c.matches) {
            EXPECT_EQ(length, c.length) << c.text;
        }
    }
}

TEST(CanonicalText, CaseInsensitiveCollationWithoutNumericOrdering)
{
    EXPECT_LT(localizedCaseInsensitiveCompare("alpha", "Beta"), 0);
    EXPECT_GT(localizedCaseInsensitiveCompare("Beta", "alpha"), 0);
    EXPECT_EQ(localizedCaseInsensitiveCompare("hall", "HALL"), 0);
    EXPECT_NE(localizedCaseInsensitiveCompare("Cafe", "Caf" + composedE), 0);
    // Digits compare one by one, as in any sorted name list without numeric ordering.
    EXPECT_LT(localizedCaseInsensitiveCompare("Room 10", "Room 9"), 0);
}

} // namespace
} // namespace ostrel
