/*
 * Checks the arithmetic and text rules behind value fields, an adaptive grid and shortened labels.
 * An editing state holds the typed text beside the last shown value; a commit parses the text,
 * returns what to write and leaves both parts equal again. The grid derives columns and item width
 * from the available width, and its measuring and placing build on these. Heights and text widths
 * come from small lambdas, so the expected numbers can be worked out by hand.
 */
#include "editor/presentation/AdaptiveGridLayout.h"
#include "editor/presentation/MiddleTruncation.h"
#include "editor/presentation/ValueEntryFields.h"

#include <gtest/gtest.h>

#include "platform/Utf8.h"

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

TEST(ClampedInteger, ReadsDecimalPointOrCommaRoundsHalvesAwayAndPullsIntoTheRange)
{
    struct Case {
        const char* text;
        IntegerRange range;
        std::optional<int64_t> expected;
    };
    // The comma is a decimal sign, so "1,000" is 1 and not a thousand. Rounding comes before
    // clamping: "-0,5" becomes -1 and is then raised to 0. A number too large to represent, such
    // as "1e999", is refused rather than clamped, and so is text with a unit.
    const Case cases[] = {
        {" 42 ", {0, 255}, 42},
        {"12,6", {0, 255}, 13},
        {"2.5", {0, 255}, 3},
        {"1e2", {0, 255}, 100},
        {"300", {0, 255}, 255},
        {"-4", {0, 255}, 0},
        {"-2.5", {-10, 10}, -3},
        {"-0,5", {0, 127}, 0},
        {"\n7\t", {0, 255}, 7},
        {"1,000", {0, 255}, 1},
        {".5", {0, 255}, 1},
        {"abc", {0, 255}, std::nullopt},
        {"", {0, 255}, std::nullopt},
        {"  ", {0, 255}, std::nullopt},
        {"12 ms", {0, 255}, std::nullopt},
        {"0x10", {0, 255}, std::nullopt},
        {"inf", {0, 255}, std::nullopt},
        {"nan", {0, 255}, std::nullopt},
        {"1e999", {0, 255}, std::nullopt},
        {"-", {0, 255}, std::nullopt},
        {"1e", {0, 255}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampedInteger(c.text, c.range), c.expected) << '"' << c.text << '"';
}

TEST(PersistentValueEditingState, TypedTextSurvivesANewValueOnlyWhileTheFieldHasFocus)
{
    auto state = PersistentValueEditingState::showing("10");
    state.text = "1";              // the user types
    state.synchronise("11", true); // a value arrives while the field is focused
    // The typed "1" stays while the shown value moves on to "11", so the state still knows that
    // the text was edited.
    EXPECT_EQ(state, (PersistentValueEditingState{"1", "11"}));
    state.synchronise("12", false); // without focus the text follows
    EXPECT_EQ(state, PersistentValueEditingState::showing("12"));
    state.synchronise("13", true); // focused but nothing typed: follows too
    EXPECT_EQ(state, PersistentValueEditingState::showing("13"));
}

TEST(PersistentValueEditingState, IntegerCommitHandsOnOnlyTypedUsableNumbersAndShowsWhatWasWritten)
{
    struct Case {
        const char* typed;
        bool editable;
        std::optional<int64_t> committed;
        const char* shown;
    };
    // Whatever happens, text and shown value end up equal: at the number written after a commit,
    // or back at 40 if nothing is written.
    const Case cases[] = {
        {"300", true, 255, "255"},         {"12,6", true, 13, "13"},         {"abc", true, std::nullopt, "40"},
        {"", true, std::nullopt, "40"},    {"40", true, std::nullopt, "40"}, // unchanged text commits nothing
        {"50", false, std::nullopt, "40"},
    };
    for (const auto& c : cases) {
        auto state = PersistentValueEditingState::showing("40");
        state.text = c.typed;
        EXPECT_EQ(state.commitInteger(40, {0, 255}, c.editable), c.committed) << c.typed;
        EXPECT_EQ(state, PersistentValueEditingState::showing(c.shown)) << c.typed;
    }
}

TEST(PersistentValueEditingState, UnitCommitMatchesMeasuredTextsAndRevertsWhatMatchesNothing)
{
    // A text's index is its raw value, so "2 ms" stands for 2.
    const std::vector<std::string> texts{"0 ms", "1 ms", "2 ms"};
    struct Case {
        const char* typed;
        std::optional<uint16_t> raw;
        bool snapped;
        bool rejected;
        const char* shown;
    };
    // "0,002 s" equals 2 ms exactly and is not snapped. "7" is read in the field's own unit and
    // snaps to the nearest text, the last one. An unknown unit is rejected instead of being
    // guessed.
    const Case cases[] = {
        {"1 ms", 1, false, false, "1 ms"},
        {"1.4ms", 1, true, false, "1 ms"},
        {"0,002 s", 2, false, false, "2 ms"},
        {"7", 2, true, false, "2 ms"},
        {"5 foo", std::nullopt, false, true, "0 ms"},
        {"abc", std::nullopt, false, true, "0 ms"},
    };
    for (const auto& c : cases) {
        auto state = PersistentValueEditingState::showing("0 ms");
        state.text = c.typed;
        const auto result = state.commitUnit("0 ms", texts, true);
        EXPECT_EQ(result.rejected, c.rejected) << c.typed;
        // Stops before the match is dereferenced if it is missing where one was expected.
        ASSERT_EQ(result.match.has_value(), c.raw.has_value()) << c.typed;
        if (c.raw) {
            EXPECT_EQ(result.match->rawValue, *c.raw) << c.typed;
            EXPECT_EQ(result.match->snapped, c.snapped) << c.typed;
        }
        EXPECT_EQ(state, PersistentValueEditingState::showing(c.shown)) << c.typed;
    }
    // Without measured texts the field is read-only: nothing is matched, nothing reported.
    auto state = PersistentValueEditingState::showing("0 ms");
    state.text = "1 ms";
    EXPECT_EQ(state.commitUnit("0 ms", std::nullopt, true), PersistentValueEditingState::UnitCommit{});
    EXPECT_EQ(state, PersistentValueEditingState::showing("0 ms"));
}

TEST(AdaptiveGridLayout, ColumnsAndItemWidthFollowTheAvailableWidth)
{
    struct Case {
        double width;
        int64_t columns;
        double itemWidth;
    };
    // Columns are the whole part of (width + 8) / 140, at least one: 708 / 140 gives 5, and (700 -
    // 4 * 8) / 5 = 133.6. At 400 two columns could be 196 wide but are capped at 190, and at 100
    // the single column shrinks below the minimum.
    const Case cases[] = {{700, 5, 133.6}, {1000, 7, 136}, {832, 6, 132}, {400, 2, 190}, {250, 1, 190}, {100, 1, 100}};
    const AdaptiveGridLayout grid{132, 190, 8};
    for (const auto& c : cases) {
        const auto columns = grid.itemWidth(c.width);
        EXPECT_EQ(columns.count, c.columns) << c.width;
        EXPECT_NEAR(columns.itemWidth, c.itemWidth, 1e-9) << c.width;
    }
}

TEST(AdaptiveGridLayout, MeasuresRowsAtTheirTallestChildAndWithoutAWidthSixMinimumColumns)
{
    const AdaptiveGridLayout grid{132, 190, 8};
    // Heights 10, 30, 20, ... by index; at 700 five columns.
    const auto height = [](size_t i, double) { return double(10 + 10 * (i % 3)); };
    EXPECT_EQ(grid.measure(700.0, 0, height), (AdaptiveGridLayout::Size{700, 0}));
    // The first row holds heights 10, 20, 30, 10, 20 and the second 30 and 10, so both rows are 30
    // high with one gap of 8 between them.
    EXPECT_EQ(grid.measure(700.0, 7, height), (AdaptiveGridLayout::Size{700, 30 + 8 + 30}));
    // Six columns of 132 and five gaps of 8 make 832. An infinite width is treated like no width.
    EXPECT_EQ(grid.measure(std::nullopt, 1, height).width, 832);
    EXPECT_EQ(grid.measure(std::numeric_limits<double>::infinity(), 1, height).width, 832);
    // The children are asked at the item width.
    double askedWidth = 0;
    // The comma operator records the width asked for and then returns 1.0 as the height.
    grid.measure(700.0, 1, [&](size_t, double w) { return askedWidth = w, 1.0; });
    EXPECT_NEAR(askedWidth, 133.6, 1e-9);
}

TEST(AdaptiveGridLayout, PlacesChildrenCentredInTheirRowsAndTheBlockCentredWhenCapped)
{
    const AdaptiveGridLayout grid{132, 190, 8};
    // One column capped at 190 in 250: inset 30; rows of 10 and 40 high, children centred in them.
    const auto frames = grid.place(5, 2, 250, 2, [](size_t i, double) { return i == 0 ? 10.0 : 40.0; });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (AdaptiveGridLayout::Frame{35, 2, 190, 10}));
    EXPECT_EQ(frames[1], (AdaptiveGridLayout::Frame{35, 2 + 10 + 8, 190, 40}));

    // 24 children at 700: rows of 5, the last of 4 starting at the first column; different heights
    // in a row are centred on the tallest.
    const auto many = grid.place(0, 0, 700, 24, [](size_t i, double) { return i == 1 ? 20.0 : 10.0; });
    ASSERT_EQ(many.size(), 24u);
    EXPECT_DOUBLE_EQ(many[0].y, 5); // centred in a row 20 high
    EXPECT_DOUBLE_EQ(many[1].y, 0);
    EXPECT_DOUBLE_EQ(many[5].y, 28); // next row starts 20 + 8 below
    EXPECT_DOUBLE_EQ(many[20].x, 0);
    EXPECT_NEAR(many[23].x, 3 * (133.6 + 8), 1e-9);
    EXPECT_DOUBLE_EQ(many[23].y, many[20].y);
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {

TEST(MiddleTruncation, ShortensInTheMiddleKeepingStartAndUnit)
{
    // Every character one unit wide.
    const auto width = [](const std::string& s) { return double(decodeUtf8(s).size()); };
    EXPECT_EQ(middleTruncated("120 ms", 6, width), "120 ms");
    // The ellipsis uses one of the 7 places and the other six are split 3 and 3. With 6 places
    // five remain, and the odd one goes to the start.
    EXPECT_EQ(middleTruncated("1234567 ms", 7, width), "123… ms");
    EXPECT_EQ(middleTruncated("1234567 ms", 6, width), "123…ms");
    EXPECT_EQ(middleTruncated("Ünïcödé ms", 5, width), "Ün…ms");
    // The ellipsis stays even when it is wider than the space given, so the result is not empty.
    EXPECT_EQ(middleTruncated("1234", 0, width), "…");
}

} // namespace
} // namespace ostrel
