/*
 * Checks text helpers that work on UTF-8 strings or single code points: filtering and splitting by
 * letters and numbers, counting visible characters, comparing without case, and trimming.
 */
#include "platform/UnicodeText.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(UnicodeText, LettersAndNumbersOfAnyScriptKeepTheirMarks)
{
    EXPECT_EQ(keepingLettersAndNumbers("Mstr Lvl-2!"), "MstrLvl2");
    // The combining diaeresis stays with its o, and the Arabic-Indic digit counts as a number;
    // only the spaces and the ampersand go.
    EXPECT_EQ(keepingLettersAndNumbers("Gro\u0308\u00DFe & \u0394T \u0663"), "Gro\u0308\u00DFe\u0394T\u0663");
    EXPECT_EQ(letterAndNumberRuns("Sample & Hold  Trigger"), (std::vector<std::string>{"Sample", "Hold", "Trigger"}));
    EXPECT_EQ(letterAndNumberRuns("  "), std::vector<std::string>{});
    EXPECT_EQ(letterAndNumberRuns("\xFF"
                                  "ab"),
              (std::vector<std::string>{"ab"})); // a bad byte separates
}

TEST(UnicodeText, CountsWhatTheUserSeesAsOneCharacter)
{
    EXPECT_EQ(characterCount(""), 0u);
    EXPECT_EQ(characterCount("größe"), 5u);
    EXPECT_EQ(characterCount("e\u0301"), 1u);
    EXPECT_EQ(characterCount("\U0001F1E9\U0001F1EA"), 1u); // one flag of two scalars
}

TEST(UnicodeText, CaseAndTrimming)
{
    EXPECT_EQ(lowercased("RvbOut \u00C9CHO \u0394"), "rvbout \u00E9cho \u03B4");
    EXPECT_TRUE(containsIgnoringCase("Parameter 30 (NOT ACTIVE)", "not active"));
    // The sharp s matches "SS", which lowercasing both sides would not achieve.
    EXPECT_TRUE(containsIgnoringCase("STRASSE", "stra\u00DFe"));
    EXPECT_FALSE(containsIgnoringCase("notactive", "not active"));
    EXPECT_EQ(trimmingWhitespaceAndNewlines("\u00A0\t Src \n\u2028"), "Src");
    // Tabs and no-break spaces count as spaces but newlines do not, so trimming at the end stops
    // at the newline and the space before it stays.
    EXPECT_EQ(trimmingSpaces("\u00A0\t Src \n"), "Src \n");
    EXPECT_TRUE(isSpace(U'\u3000'));
    EXPECT_FALSE(isSpace(U'\n'));
    EXPECT_TRUE(isWhitespaceOrNewline(U'\n'));
    EXPECT_TRUE(isLetterOrNumber(U'\u0663'));
    EXPECT_FALSE(isLetterOrNumber(U'&'));
}

} // namespace
} // namespace ostrel
