/*
 * Checks the knob's drag arithmetic, its pointer and tick layout and its look. A drag keeps the
 * value it started from; each change event works out the result anew from that origin and the
 * total movement, keeps it in range and on the grid, then writes it through the binding and
 * reports it. Moving 120 points upwards covers the range, and sideways movement counts at 0.35.
 */
#include "editor/controls/PCM91KnobController.h"

#include "editor/controls/PCM91Palette.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ostrel {
namespace {

// Owns the value behind a knob and logs the reported changes. The knob's callbacks capture a
// pointer to this object, so it must stay in place and outlive the knob.
struct Held {
    double value = 0;
    std::vector<double> changes;

    PCM91KnobController knob(double lower, double upper, double step)
    {
        return PCM91KnobController({[this] { return value; }, [this](double v) { value = v; }}, lower, upper, step,
                                   [this](double v) { changes.push_back(v); });
    }
};

TEST(PCM91Knob, AHundredAndTwentyPointsUpwardsCoverTheWholeRange)
{
    struct Case {
        const char* what;
        double start, dx, dy, result;
    };
    // Upwards is negative dy. Going down 30 from 64 takes off 127 × 30 / 120 = 31.75, and 32.25
    // rounds to 32.
    const Case cases[] = {
        {"60 up from 0: 63.5, half away from zero", 0, 0, -60, 64},
        {"beyond 120 up stops at the top", 0, 0, -130, 127},
        {"100 right alone: 37.04…", 0, 100, 0, 37},
        {"down from the middle", 64, 0, 30, 32},
        {"below the bottom stops there", 10, 0, 500, 0},
        {"right and up add up", 0, 60, -30, 54}, // 127 × (0.35 × 60 + 30) / 120 = 53.975
    };
    for (const auto& c : cases) {
        Held held{c.start};
        auto knob = held.knob(0, 127, 1);
        knob.dragChanged(c.dx, c.dy);
        EXPECT_EQ(held.value, c.result) << c.what;
    }
}

TEST(PCM91Knob, ADragRunsFromWhereItBeganAndWritesAtEveryChangeEvent)
{
    Held held{20};
    auto knob = held.knob(0, 127, 1);
    EXPECT_FALSE(knob.dragOrigin());
    knob.dragChanged(0, 0); // the press itself is the first change
    EXPECT_EQ(knob.dragOrigin(), 20);
    knob.dragChanged(0, -60);
    knob.dragChanged(0, -60.2); // 83.6… → 84 again: written and reported all the same
    knob.dragChanged(0, -30);   // relative to the start of the drag, not to the last event
    // 20 + 63.5 = 83.5 gives 84, and 20 + 31.75 = 51.75 gives 52. The repeated 84 shows that equal
    // results are not filtered out.
    EXPECT_EQ(held.changes, (std::vector<double>{20, 84, 84, 52}));
    EXPECT_EQ(knob.dragOrigin(), 20);
    knob.dragEnded();
    EXPECT_FALSE(knob.dragOrigin());

    // 52 + 63.5 = 115.5 gives 116; the old origin of 20 would give 84.
    knob.dragChanged(0, -60); // the next drag starts from the new value
    EXPECT_EQ(held.value, 116);
}

TEST(PCM91Knob, RoundsToAGridCountedFromZero)
{
    Held held{1};
    auto knob = held.knob(1, 10, 2);
    knob.dragChanged(0, -40); // 1 + 9 × 40 / 120 = 4 → 4, though the range starts at 1
    EXPECT_EQ(held.value, 4);
    // 1 + 9 × 200 / 120 = 16, held at the upper bound.
    knob.dragChanged(0, -200);
    EXPECT_EQ(held.value, 10);

    // A step that is no grid leaves the dragged value unrounded.
    Held free{0};
    // 30 / 120 of the range 0…1 is 0.25; rounding to whole numbers would give 0.
    auto unstepped = free.knob(0, 1, 0);
    unstepped.dragChanged(0, -30);
    EXPECT_DOUBLE_EQ(free.value, 0.25);
}

TEST(PCM91Knob, PointsAndLightsTicksByTheValue)
{
    struct Case {
        double lower, upper, value, angle;
        int lit;
    };
    // The angle is −135 + 270 × fraction, and the lit figure is 10 × fraction, rounded: 4 of 100
    // gives −124.2 and 0.4, so 0. Values outside the range are held at its ends, and a range
    // without extent counts as fraction 0.
    const Case cases[] = {
        {0, 127, 63.5, 0, 5},   {0, 127, 0, -135, 0},   {0, 127, -3, -135, 0},
        {0, 127, 127, 135, 10}, {0, 127, 500, 135, 10}, {0, 100, 25, -67.5, 3}, // 2.5 ticks: half away from zero
        {0, 100, 4, -124.2, 0}, {5, 5, 5, -135, 0},     {9, 2, 5, -135, 0},     // empty and reversed ranges
    };
    for (const auto& c : cases) {
        Held held{c.value};
        auto knob = held.knob(c.lower, c.upper, 1);
        EXPECT_NEAR(knob.valueAngle(), c.angle, 1e-9) << c.value << " in " << c.lower << "…" << c.upper;
        // litCount is the index of the last lit tick, not a number of ticks: 5 lights ticks 0 to
        // 5, six in all.
        EXPECT_EQ(knob.litCount(), c.lit) << c.value << " in " << c.lower << "…" << c.upper;
        EXPECT_TRUE(knob.isTickLit(0)); // the first tick is always lit
        for (int i = 0; i < PCM91KnobController::tickCount; ++i)
            EXPECT_EQ(knob.isTickLit(i), i <= c.lit);
    }
    EXPECT_EQ(PCM91KnobController::tickAngle(0), -135);
    EXPECT_EQ(PCM91KnobController::tickAngle(5), 0);
    EXPECT_EQ(PCM91KnobController::tickAngle(10), 135);
    EXPECT_EQ(PCM91KnobController::tickHeight(5), 8);
    EXPECT_EQ(PCM91KnobController::tickHeight(4), 5);
}

TEST(PCM91Knob, SpeaksItsValueAndDrawsPlainlyWhileTheWindowResizes)
{
    // The fraction is set directly and no drag has rounded it, so the spoken text has to round by
    // itself.
    Held held{63.5};
    auto knob = held.knob(0, 127, 1);
    EXPECT_EQ(knob.accessibilityValueText(), "64");

    const auto full = PCM91KnobController::appearance(false);
    // While the window resizes, gradient, outline, shadow and glow are left out, but the pointer
    // keeps its colour.
    const auto plain = PCM91KnobController::appearance(true);
    EXPECT_EQ(full.litTick, PCM91Palette::accentCyan);
    EXPECT_EQ(full.unlitTick, PCM91Palette::mutedSteel.withOpacity(0.34));
    EXPECT_TRUE(full.bodyIsRadialGradient);
    EXPECT_TRUE(full.bodyOutline.enabled && full.bodyShadow.enabled && full.pointerGlow.enabled);
    EXPECT_FALSE(plain.bodyIsRadialGradient);
    EXPECT_EQ(plain.bodyPlain, PCM91Colour::grey(0.13));
    EXPECT_FALSE(plain.bodyOutline.enabled || plain.bodyShadow.enabled || plain.pointerGlow.enabled);
    EXPECT_EQ(plain.pointer, PCM91Palette::accentCyan);

    // An empty binding offers nothing to read or write, so construction refuses it.
    EXPECT_THROW(PCM91KnobController({}, 0, 1, 1), std::invalid_argument);
}

} // namespace
} // namespace ostrel
