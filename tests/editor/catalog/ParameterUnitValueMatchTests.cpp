/*
 * Checks how typed text is matched to one of a parameter's display texts. A text equal to the
 * input, apart from outer blanks, is taken first; otherwise both sides are parsed to numbers in a
 * common unit and the nearest comparable text wins. A result holds the index of the text, the
 * trimmed text, and whether the input had to be moved to another value.
 */
#include "editor/catalog/ParameterUnitValueMatch.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Parsed = ParameterUnitValueMatch::ParsedNumber;

TEST(ParameterUnitValueMatchParse, ReadsNumberAndUnit)
{
    struct Case {
        std::string text;
        std::optional<Parsed> parsed;
    };
    // A parsed result holds the number in its base unit, the number as typed and the base unit:
    // "1.5 s" gives 1500, 1.5 and ms. Letter case in units does not count, and an unknown unit or
    // leftover text rejects the whole input.
    const Case cases[] = {
        {"1.5 s", Parsed{1500, 1.5, "ms"}},
        {"1,5 s", Parsed{1500, 1.5, "ms"}},
        {"250ms", Parsed{250, 250, "ms"}},
        {"2,5 kHz", Parsed{2500, 2.5, "hz"}},
        {"2.5 KHZ", Parsed{2500, 2.5, "hz"}},
        {"-12 dB", Parsed{-12, -12, "db"}},
        {"+3dB", Parsed{3, 3, "db"}},
        {"7", Parsed{7, 7, ""}},
        {"  7.  ", Parsed{7, 7, ""}},
        {".5 s", Parsed{500, 0.5, "ms"}},
        {"120 BPM", Parsed{120, 120, "bpm"}},
        {"50%", Parsed{50, 50, "%"}},
        {"500 \u00B5s", Parsed{0.5, 500, "ms"}},
        {"500 us", Parsed{0.5, 500, "ms"}},
        {"12 metres", Parsed{12, 12, "meters"}},
        {"1.5x", Parsed{1.5, 1.5, "x"}},
        {"4 : 1", Parsed{4, 4, ":1"}},
        {"Hall", std::nullopt},
        {"1.5 ft", std::nullopt},
        {"500 \u03BCs", std::nullopt}, // the Greek letter mu is not the micro sign
        {"4:2", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"1e3 ms", std::nullopt},
        {"5 m\ns", std::nullopt},
        {std::string(400, '9'), std::nullopt}, // does not fit a double
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParameterUnitValueMatch::parseNumber(c.text), c.parsed) << c.text;
}

TEST(ParameterUnitValueMatchParse, ScalingOverflowIsNoNumber)
{
    // 1e306 s times 1000 is 1e309, past the largest double of about 1.8e308, so the result must be
    // checked after scaling too.
    const std::string huge = "1" + std::string(306, '0') + " s"; // finite, but not once in milliseconds
    EXPECT_EQ(ParameterUnitValueMatch::parseNumber(huge), std::nullopt);
}

TEST(ParameterUnitValueMatch, FindsTheExactTextFirst)
{
    const std::vector<std::string> texts = {"Off", " 1.5 s ", "1.6 s", "1.5 ft"};
    EXPECT_EQ(ParameterUnitValueMatch::match("  Off ", texts), (ParameterUnitValueMatch{0, "Off", false}));
    EXPECT_EQ(ParameterUnitValueMatch::match("1.5 s", texts), (ParameterUnitValueMatch{1, "1.5 s", false}));
    // The parser rejects ft, so this can succeed only by comparing the texts themselves.
    EXPECT_EQ(ParameterUnitValueMatch::match("1.5 ft", texts), (ParameterUnitValueMatch{3, "1.5 ft", false}));
    EXPECT_EQ(ParameterUnitValueMatch::match("off", texts), std::nullopt); // letter case counts
    EXPECT_EQ(ParameterUnitValueMatch::match("   ", texts), std::nullopt);
    EXPECT_EQ(ParameterUnitValueMatch::match("", texts), std::nullopt);
}

TEST(ParameterUnitValueMatch, ConvertsUnitsAndSnapsToTheNearestText)
{
    const std::vector<std::string> ms = {"1000 ms", "1500 ms", "2000 ms"};
    EXPECT_EQ(ParameterUnitValueMatch::match("1.5 s", ms), (ParameterUnitValueMatch{1, "1500 ms", false}));
    EXPECT_EQ(ParameterUnitValueMatch::match("1,5 s", ms), (ParameterUnitValueMatch{1, "1500 ms", false}));
    // 1600 lies 100 from 1500 and 400 from 2000; the flag tells that the value was moved.
    EXPECT_EQ(ParameterUnitValueMatch::match("1.6 s", ms), (ParameterUnitValueMatch{1, "1500 ms", true}));

    const std::vector<std::string> seconds = {"1.50 s", "1.55 s"};
    // The spelling differs but the number is equal, so nothing is flagged as moved.
    EXPECT_EQ(ParameterUnitValueMatch::match("1.5 s", seconds), (ParameterUnitValueMatch{0, "1.50 s", false}));

    // Equal distances go to the lower raw value.
    EXPECT_EQ(ParameterUnitValueMatch::match("3 ms", {"1 ms", "5 ms"}), (ParameterUnitValueMatch{0, "1 ms", true}));
}

TEST(ParameterUnitValueMatch, AUnitOnlyComparesWithTextsOfItsKind)
{
    const std::vector<std::string> mixed = {"-12 ms", "40%", "-10 dB", "Wide", "3 ft"};
    // "-12 ms" has the very same number but another unit, so -10 dB wins at distance 2.
    EXPECT_EQ(ParameterUnitValueMatch::match("-12 dB", mixed), (ParameterUnitValueMatch{2, "-10 dB", true}));
    EXPECT_EQ(ParameterUnitValueMatch::match("12 Hz", mixed), std::nullopt);
    // A bare number compares with every text's number, whatever its unit; "3 ft" never takes part.
    EXPECT_EQ(ParameterUnitValueMatch::match("3", mixed), (ParameterUnitValueMatch{2, "-10 dB", true}));
    // "-12 ms" and "-10 dB" are both 1 away, so the lower index wins.
    EXPECT_EQ(ParameterUnitValueMatch::match("-11", mixed), (ParameterUnitValueMatch{0, "-12 ms", true}));
    EXPECT_EQ(ParameterUnitValueMatch::match("3", {}), std::nullopt);
    EXPECT_EQ(ParameterUnitValueMatch::match("3", {"Off", "On"}), std::nullopt);
}

TEST(ParameterUnitValueMatch, TextsBeyondTheSixteenBitRangeNeverMatch)
{
    // The "x" entries hold no number and never compete. Index 65535 is the last that fits sixteen
    // bits, so the text at 65536 is ignored even though it equals the input.
    std::vector<std::string> texts(65537, "x");
    texts[65536] = "7 ms";
    EXPECT_EQ(ParameterUnitValueMatch::match("7 ms", texts), std::nullopt);
    texts[65535] = "9 ms";
    EXPECT_EQ(ParameterUnitValueMatch::match("7 ms", texts), (ParameterUnitValueMatch{65535, "9 ms", true}));
}

} // namespace
} // namespace ostrel
