/*
 * Checks the slider in both its forms: one driven by an owner's transaction callbacks, the other
 * writing straight into a binding. A press asks the owner for a token; movement snaps to the step
 * grid, and each new value is shown and previewed; release commits, or cancels if nothing was
 * previewed. Disabling, removal or an outside change ends a drag early. Keys and accessibility
 * actions need no token and apply one step directly. Many tests compare the owner's whole call
 * log, so the order of calls is checked as well.
 */
#include "editor/controls/PCM91SliderController.h"

#include "editor/controls/PCM91Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using Key = PCM91SliderController::Key;

// The owner of a transactional slider: hands out tokens (or refuses), records every call in order.
struct Owner {
    UUID token = UUID::random();
    bool refuses = false;
    std::vector<std::string> calls;

    // Adds nothing for the owner's own token, so the expected strings hold only if the slider
    // hands back the token it was given.
    std::string tag(const UUID& t) const { return t == token ? "" : "(foreign token)"; }
    // Rounds to a whole number, which is enough for the step of 1 in the tests that compare the
    // log; fractions do not show up there.
    static std::string number(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

    // The callbacks capture this, so the owner must outlive the slider and stay at its address.
    // They are given by position: begin, preview, commit, cancel, show, apply.
    PCM91SliderController::Transaction transaction()
    {
        return {
            [this]() -> std::optional<UUID> {
                calls.push_back("begin");
                // An empty result is the refusal. The attempt is logged before that, so a refused
                // press still leaves "begin".
                return refuses ? std::nullopt : std::optional<UUID>(token);
            },
            [this](const UUID& t, double v) { calls.push_back("preview " + number(v) + tag(t)); },
            [this](const UUID& t, double v) { calls.push_back("commit " + number(v) + tag(t)); },
            [this](const UUID& t, bool restore) {
                calls.push_back(std::string("cancel ") + (restore ? "restore" : "keep") + tag(t));
            },
            [this](std::optional<double> v) { calls.push_back("show " + (v ? number(*v) : std::string("nothing"))); },
            [this](double v) { calls.push_back("apply " + number(v)); },
        };
    }
};

// 0…127 in a slider 139 points wide: the travel is 127 points, so x = 6 + value.
constexpr double width = 139;
// Puts the pointer on the thumb's centre: 6 is half of its 12 points. Another width or range needs
// a different formula.
double xFor(double value)
{
    return 6 + value;
}

TEST(PCM91Slider, SnapsHalfAwayFromZeroOnTheOffsetFromTheLowerBound)
{
    struct Case {
        double lower, upper, step, in, out;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The grid is counted from the lower bound, and the second clamp is needed because the last
    // step can overshoot the upper bound. Input that is not finite goes to the lower bound, even
    // +infinity, which a plain clamp would send to the top.
    const Case cases[] = {
        {0, 127, 1, 63.5, 64},  {0, 127, 1, 62.5, 63}, {0, 127, 1, 62.49, 62}, {0, 127, 1, -5, 0},
        {0, 127, 1, 200, 127},  {0, 127, 1, nan, 0},   {0, 127, 1, inf, 0},    {0, 127, 1, -inf, 0},
        {1, 10, 2, 4, 5},       // (4 − 1) / 2 = 1.5 → 2 steps above the lower bound
        {1, 10, 2, 9.9, 9},     // 4.45 steps → 4
        {1, 10, 2, 10, 10},     // 4.5 steps → 5: 11, clamped again
        {-10, 10, 5, -7.5, -5}, // offset 2.5 steps → 3
        {5, 5, 1, 9, 5},        // an empty span snaps everything to its bound
    };
    for (const auto& c : cases)
        EXPECT_EQ(PCM91SliderController::snap(c.in, c.lower, c.upper, c.step), c.out)
            << c.in << " in " << c.lower << "…" << c.upper << " step " << c.step;
}

TEST(PCM91Slider, AStepOfZeroOrBelowBecomesTheSmallestStep)
{
    Owner owner;
    // NaN is in the list because it fails every comparison, so a check for step <= 0 alone would
    // let it through.
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        PCM91SliderController slider(0.3, 0, 1, step, owner.transaction());
        // 2^-52 is the gap between 1 and the next double, fine enough to leave 0.3 in place within
        // 1e-15.
        EXPECT_EQ(slider.step(), std::ldexp(1.0, -52));
        EXPECT_NEAR(slider.currentValue(), 0.3, 1e-15); // on the grid of 2^-52
    }
}

TEST(PCM91Slider, RefusesARangeItCannotShow)
{
    Owner owner;
    // Reversed bounds are refused, while equal ones such as 5…5 are accepted and treated as an
    // empty span.
    EXPECT_THROW(PCM91SliderController(0, 10, 1, 1, owner.transaction()), std::invalid_argument);
    EXPECT_THROW(PCM91SliderController(0, std::numeric_limits<double>::quiet_NaN(), 1, 1, owner.transaction()),
                 std::invalid_argument);
    EXPECT_THROW(PCM91SliderController(PCM91SliderController::Binding{}, 0, 1, 1), std::invalid_argument);
}

TEST(PCM91Slider, AClickOnTheCurrentValueBeginsAndCancelsWithoutPreviewOrCommit)
{
    Owner owner;
    PCM91SliderController slider(40, 0, 127, 1, owner.transaction());
    slider.pointerDown(xFor(40), width);
    slider.pointerUp(xFor(40.3), width); // a twitch within the same step
    // The transaction opens at the press, before it is known whether anything will change, so it
    // has to be closed here too. It ends with keep because no preview has altered anything.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"begin", "cancel keep", "show nothing"}));
    EXPECT_FALSE(slider.activeDrag());
    EXPECT_TRUE(slider.isFocused());
}

TEST(PCM91Slider, AClickElsewhereOnTheTrackPreviewsThatValueAndCommitsItAtRelease)
{
    Owner owner;
    PCM91SliderController slider(40, 0, 127, 1, owner.transaction());
    slider.pointerDown(xFor(100), width);
    EXPECT_EQ(slider.shownValue(), 100);
    EXPECT_EQ(slider.currentValue(), 40); // the owner still holds its own value
    slider.pointerUp(xFor(100), width);
    // The press alone already shows and previews 100; the release at the same spot adds the commit
    // and clears the shown value.
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"begin", "show 100", "preview 100", "commit 100", "show nothing"}));
    // This owner never sends a new source value after the commit, so the slider falls back to 40.
    EXPECT_EQ(slider.shownValue(), 40);
}

TEST(PCM91Slider, ADragThereAndBackCommitsTheStartValueAfterPreviewingEachValueItCrossed)
{
    Owner owner;
    PCM91SliderController slider(10, 0, 127, 1, owner.transaction());
    slider.pointerDown(xFor(10), width);
    // 10.2 stays at 10, 11.4 at 11 and 12.9 at 13, so those moves are silent; 12.6 goes straight
    // to 13 without a preview of 12.
    for (double v : {10.2, 11.0, 11.4, 12.6, 12.9, 11.0, 10.0})
        slider.pointerDragged(xFor(v), width);
    slider.pointerUp(xFor(10), width);
    // The end value equals the start value, yet a commit follows because previews have gone out.
    // Deciding by comparing start and end would cancel here.
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"begin", "show 11", "preview 11", "show 13", "preview 13", "show 11",
                                        "preview 11", "show 10", "preview 10", "commit 10", "show nothing"}));
}

TEST(PCM91Slider, ARefusedGestureIsSilentToTheEnd)
{
    Owner owner;
    // After the refusal there is no drag, so the later move, the release and the disabling have
    // nothing to act on.
    owner.refuses = true;
    PCM91SliderController slider(10, 0, 127, 1, owner.transaction());
    slider.pointerDown(xFor(50), width);
    slider.pointerDragged(xFor(60), width);
    slider.pointerUp(xFor(70), width);
    slider.setEnabled(false);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"begin"});
    EXPECT_EQ(slider.shownValue(), 10);
}

TEST(PCM91Slider, InterruptedDragsCancelWithTheRightRestore)
{
    struct Case {
        const char* what;
        bool moveFirst;
        void (*interrupt)(PCM91SliderController&);
        // The calls expected from the interruption alone. An empty list also means that the drag
        // must still be active afterwards.
        std::vector<std::string> tail;
    };
    // Disabling restores in both cases, removal only if a preview went out, and an outside change
    // keeps, because the owner has a newer value by then. 20.2 snaps to the drag's own 20. The
    // shown value is cleared before the cancel here, the reverse of a click that changes nothing.
    const Case cases[] = {
        {"disabled before any preview",
         false,
         [](auto& s) { s.setEnabled(false); },
         {"show nothing", "cancel restore"}},
        {"disabled after a preview", true, [](auto& s) { s.setEnabled(false); }, {"show nothing", "cancel restore"}},
        {"removed before any preview", false, [](auto& s) { s.leaveViewTree(); }, {"show nothing", "cancel keep"}},
        {"removed after a preview", true, [](auto& s) { s.leaveViewTree(); }, {"show nothing", "cancel restore"}},
        {"value changed elsewhere", true, [](auto& s) { s.setSourceValue(90); }, {"show nothing", "cancel keep"}},
        // The owner showing the drag's own value is no outside change.
        {"value set to the drag's", true, [](auto& s) { s.setSourceValue(20.2); }, {}},
    };
    for (const auto& c : cases) {
        Owner owner;
        PCM91SliderController slider(10, 0, 127, 1, owner.transaction());
        slider.pointerDown(xFor(10), width);
        if (c.moveFirst)
            slider.pointerDragged(xFor(20), width);
        // Drops "begin" and any preview, so that the comparison sees only what the interruption
        // caused.
        owner.calls.clear();
        c.interrupt(slider);
        EXPECT_EQ(owner.calls, c.tail) << c.what;
        EXPECT_EQ(slider.activeDrag().has_value(), c.tail.empty()) << c.what;
    }
}

TEST(PCM91Slider, ABindingTakesEveryValueAtOnceAndCommitsOnlyAChangingDrag)
{
    double held = 5;
    int commits = 0;
    // The inner braces hold getter and setter, and the commit callback follows. The captured
    // variables are declared first so that they outlive the slider.
    PCM91SliderController slider({{[&] { return held; }, [&](double v) { held = v; }}, [&] { ++commits; }}, 0, 127, 1);

    slider.pointerDown(xFor(5), width);
    slider.pointerUp(xFor(5), width);
    EXPECT_EQ(commits, 0);

    slider.pointerDown(xFor(30), width);
    // A binding has no preview stage: the press itself writes 30, and only the commit waits for
    // the release.
    EXPECT_EQ(held, 30);
    slider.bindingChanged(); // the binding reports the drag's own write: the drag goes on
    slider.pointerDragged(xFor(31.6), width);
    EXPECT_EQ(held, 32);
    slider.pointerUp(xFor(31.6), width);
    EXPECT_EQ(commits, 1);

    // An outside change ends a drag without a commit.
    slider.pointerDown(xFor(60), width);
    // 7 differs from the drag's 60, which is how the slider tells an outside change from the echo
    // of its own write.
    held = 7;
    slider.bindingChanged();
    EXPECT_FALSE(slider.activeDrag());
    // The drag is already over, so this release must neither write 61 nor commit.
    slider.pointerUp(xFor(61), width);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(held, 7);
}

TEST(PCM91Slider, ADisabledSliderTakesNoPointerKeyOrAccessibilityAction)
{
    Owner owner;
    PCM91SliderController slider(10, 0, 127, 1, owner.transaction());
    // Disabling comes first, so the focus request that follows must be turned down.
    slider.setEnabled(false);
    slider.setFocused(true);
    EXPECT_FALSE(slider.isFocused());
    slider.pointerDown(xFor(50), width);
    slider.pointerUp(xFor(50), width);
    // False tells the caller that the key was not handled and can pass on.
    EXPECT_FALSE(slider.keyPressed(Key::right));
    slider.accessibilityIncrement();
    slider.accessibilityDecrement();
    EXPECT_TRUE(owner.calls.empty());
}

TEST(PCM91Slider, ArrowKeysAndAccessibilityActionsApplyOneStepOutsideAnyGesture)
{
    Owner owner;
    PCM91SliderController slider(10, 0, 127, 1, owner.transaction());
    EXPECT_FALSE(slider.keyPressed(Key::up)); // not focused: the key passes on
    slider.setFocused(true);
    // The owner never updates the source value, so each step counts from 10 and gives 9 or 11; the
    // steps do not add up.
    EXPECT_TRUE(slider.keyPressed(Key::left));
    EXPECT_TRUE(slider.keyPressed(Key::down));
    EXPECT_TRUE(slider.keyPressed(Key::right));
    EXPECT_TRUE(slider.keyPressed(Key::up));
    slider.accessibilityIncrement();
    slider.accessibilityDecrement();
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"apply 9", "apply 9", "apply 11", "apply 11", "apply 11", "apply 9"}));

    // At the bound a step lands on the current value: nothing to apply, the key is still handled.
    owner.calls.clear();
    PCM91SliderController atTop(127, 0, 127, 1, owner.transaction());
    atTop.setFocused(true);
    EXPECT_TRUE(atTop.keyPressed(Key::right));
    atTop.accessibilityIncrement();
    EXPECT_TRUE(owner.calls.empty());

    double held = 3;
    // The commit callback is left empty, so a step has to work without one and write to the
    // binding directly.
    PCM91SliderController bound({{[&] { return held; }, [&](double v) { held = v; }}, {}}, 0, 10, 1);
    bound.accessibilityIncrement();
    EXPECT_EQ(held, 4);
}

TEST(PCM91Slider, SpeaksTheShownValueAsAWholeNumber)
{
    struct Case {
        double lower, value;
        const char* text;
    };
    // Halves go away from zero, so 99.5 gives 100 and -0.5 gives -1, while -0.4 must read "0" and
    // not "-0".
    const Case cases[] = {{0, 99.5, "100"}, {-1, -0.5, "-1"}, {-1, -0.4, "0"}, {0, 42, "42"}};
    Owner owner;
    for (const auto& c : cases) {
        // A step of 0.1 keeps the fractions from being snapped to whole numbers before the text is
        // made.
        PCM91SliderController slider(c.value, c.lower, 127, 0.1, owner.transaction());
        EXPECT_EQ(slider.accessibilityValueText(), c.text) << c.value;
    }
    PCM91SliderController slider(10, 0, 127, 1, owner.transaction());
    // During a drag the text follows the shown 77, not the owner's 10.
    slider.pointerDown(xFor(77), width);
    EXPECT_EQ(slider.accessibilityValueText(), "77");
}

TEST(PCM91Slider, LaysTheThumbAndFillAlongTheTravel)
{
    struct Case {
        double lower, upper, value, width;
        PCM91SliderController::Geometry geometry;
    };
    // The first three numbers are the fraction, the travel and the distance along it; the last two
    // add the 6 points of half a thumb. For 25 of 100 in width 112, the travel is 112 − 12 = 100,
    // the distance 25 and the position 31. The travel is held at 1 or more, so mapping a pointer
    // back does not divide by zero.
    const Case cases[] = {
        {0, 127, 0, 139, {0, 127, 0, 6, 6}},
        {0, 127, 127, 139, {1, 127, 127, 133, 133}},
        {0, 100, 25, 112, {0.25, 100, 25, 31, 31}},
        {0, 100, 100, 8, {1, 1, 1, 7, 7}}, // narrower than the thumb: a travel of one point
        {0, 100, 0, 0, {0, 1, 0, 6, 6}},
        {5, 5, 5, 100, {0, 88, 0, 6, 6}}, // an empty span shows the thumb at the leading end
    };
    Owner owner;
    for (const auto& c : cases) {
        PCM91SliderController slider(c.value, c.lower, c.upper, 1, owner.transaction());
        EXPECT_EQ(slider.geometry(c.width), c.geometry) << c.value << " in width " << c.width;
    }
    // The pointer maps back through the same travel, clamped to the ends.
    PCM91SliderController slider(0, 0, 100, 1, owner.transaction());
    // x = 31 lies 25 points along a travel of 100, which gives 25; -50 and 500 lie outside it and
    // give the bounds.
    EXPECT_EQ(slider.valueAt(6 + 25, 112), 25);
    EXPECT_EQ(slider.valueAt(-50, 112), 0);
    EXPECT_EQ(slider.valueAt(500, 112), 100);
}

TEST(PCM91Slider, ColoursFollowTheMarksAndTheEnabledState)
{
    using P = PCM91Palette;
    struct Case {
        bool enabled, marksChange, marksFound, linked;
        PCM91SliderController::Appearance look;
    };
    const auto white = PCM91Colour::white();
    // The marks decide the third colour: white if both are set, highlightCyan if only marksFound
    // is. linked turns the second and fourth colours green. Disabling overrides the marks, lowers
    // the opacities and takes the last number from 1.0 to 0.58.
    const Case cases[] = {
        {true,
         false,
         false,
         false,
         {P::mutedSteel.withOpacity(0.3), P::accentCyan.withOpacity(0.82), P::surfaceHigh,
          P::accentCyan.withOpacity(0.92), 1.0}},
        {true,
         true,
         true,
         false,
         {P::mutedSteel.withOpacity(0.3), P::accentCyan.withOpacity(0.82), white, P::accentCyan.withOpacity(0.92),
          1.0}},
        {true,
         false,
         true,
         true,
         {P::mutedSteel.withOpacity(0.3), P::linkedGreen.withOpacity(0.82), P::highlightCyan,
          P::linkedGreen.withOpacity(0.92), 1.0}},
        {false,
         true,
         true,
         false,
         {P::mutedSteel.withOpacity(0.15), P::accentCyan.withOpacity(0.24), P::surfaceLow,
          P::accentCyan.withOpacity(0.28), 0.58}},
    };
    Owner owner;
    for (const auto& c : cases) {
        PCM91SliderController slider(1, 0, 10, 1, owner.transaction());
        slider.setEnabled(c.enabled);
        slider.setMarks(c.marksChange, c.marksFound, c.linked);
        EXPECT_EQ(slider.appearance(), c.look) << c.enabled << c.marksChange << c.marksFound << c.linked;
    }
}

} // namespace
} // namespace ostrel
