/*
 * Drives the slider, the knob, the star and the tempo observer with hand-made mouse, key and
 * accessibility calls, and checks what each hands back through callbacks, bound values or shared
 * memory. Events go straight to the component's handlers, so a test needs a real window only where
 * the code asks whether something is showing. Those tests pump the message loop until the window
 * is up. Time for the star and the observer comes from a manual queue that moves only when the
 * test advances it, apart from the real time the message loop takes.
 */
#include "MessageLoop.h"

#include "platform/ManualMainQueue.h"
#include "ui/controls/PCM91Knob.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/controls/PCM91SubParameterStar.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/TempoPlainScalarObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

// A left-button mouse event on `component` at `at`, for a press that began at `downAt`.
juce::MouseEvent mouse(juce::Component& component, juce::Point<float> at, juce::Point<float> downAt,
                       bool dragged = false)
{
    // One moment serves as both the event time and the press time, so no event looks like a long
    // press. The click count is fixed at 1.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, 1, dragged);
}

// Press and release fall on the same point with the drag flag off, so a control sees a plain click
// without movement.
void click(juce::Component& component, juce::Point<float> at)
{
    component.mouseDown(mouse(component, at, at));
    component.mouseUp(mouse(component, at, at));
}

// What assistive technology reads of a control. JUCE hands a control's handler only to a window's
// peer, so the tests make their own.
template <class Control> std::string valueText(Control& control)
{
    // The handler is kept in a local because the value interface belongs to it. A control that
    // offers no value gives "(no value)" instead of a null dereference.
    auto handler = control.createAccessibilityHandler();
    return handler->getValueInterface() ? handler->getValueInterface()->getCurrentValueAsString().toStdString()
                                        : "(no value)";
}

TEST(PCM91SliderView, ForwardsTheMouseKeysEnablementAndAccessibilityToItsTransaction)
{
    // The callbacks only record what they are told and feed no value back. The slider therefore
    // keeps the 40 it was built with between gestures, and the later expectations count from
    // there.
    std::vector<std::string> calls;
    const UUID token = UUID::random();
    PCM91SliderController::Transaction transaction{
        [&] {
            calls.push_back("begin");
            return std::optional<UUID>(token);
        },
        [&](const UUID&, double v) { calls.push_back("preview " + std::to_string(int(v))); },
        [&](const UUID&, double v) { calls.push_back("commit " + std::to_string(int(v))); },
        [&](const UUID&, bool restore) { calls.push_back(restore ? "cancel restore" : "cancel keep"); },
        [&](std::optional<double>) {},
        [&](double v) { calls.push_back("apply " + std::to_string(int(v))); },
    };
    juce::Component page;
    PCM91Slider slider(40, 0, 127, 1, transaction);
    page.setSize(200, 40);
    page.setVisible(true);
    page.addAndMakeVisible(slider);
    slider.setBounds(0, 0, 139, 18); // a travel of 127 points: x = 6 + value

    // x = 46 is the value 40 the slider already has, so the gesture ends in a cancel that restores
    // nothing, with neither preview nor commit.
    click(slider, {46, 9});
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "cancel keep"}));
    calls.clear();
    // x = 106 gives 106 - 6 = 100. While the button is down the accessible value already follows
    // the preview, before the commit.
    slider.mouseDown(mouse(slider, {106, 9}, {106, 9}));
    EXPECT_EQ(valueText(slider), "100");
    slider.mouseUp(mouse(slider, {106, 9}, {106, 9}));
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "preview 100", "commit 100"}));

    calls.clear();
    // Focus is set on the controller directly, because the page is on no desktop and cannot
    // receive real keyboard focus.
    slider.controller().setFocused(true);
    EXPECT_TRUE(slider.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_FALSE(slider.keyPressed(juce::KeyPress('a')));
    const auto handler = slider.createAccessibilityHandler();
    EXPECT_EQ(handler->getTitle(), "Parameter value");
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::slider);
    handler->getValueInterface()->setValue(1000); // assistive technology steps up: one step
    // Both steps start from 40: the left key gives 39, and the request for 1000 counts only as
    // "upwards" and gives 41. The letter key adds no call.
    EXPECT_EQ(calls, (std::vector<std::string>{"apply 39", "apply 41"}));

    // Disabled in the middle of a drag: cancelled with a restore; then clicks pass through.
    calls.clear();
    // No release follows this press, so disabling alone has to close the open transaction. The
    // handler made earlier must report the new read-only state as well.
    slider.mouseDown(mouse(slider, {46, 9}, {46, 9}));
    slider.setEnabled(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "cancel restore"}));
    EXPECT_EQ(page.getComponentAt(60, 9), &page);
    EXPECT_FALSE(slider.getWantsKeyboardFocus());
    EXPECT_FALSE(slider.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(handler->getValueInterface()->isReadOnly());
}

TEST(PCM91SliderView, WritesItsBoundValueAndCancelsWhenTakenOffThePage)
{
    juce::Value value(juce::var(5.0));
    int commits = 0;
    juce::Component page;
    auto slider = std::make_unique<PCM91Slider>(value, 0, 127, 1, [&] { ++commits; });
    page.addAndMakeVisible(*slider);
    slider->setBounds(0, 0, 139, 18);
    slider->mouseDown(mouse(*slider, {36, 9}, {36, 9}));
    // The press at 36 stands for 30. The drag to 63.5 lies halfway between two steps and is
    // rounded up. The commit callback runs once, at the release.
    slider->mouseDrag(mouse(*slider, {63.5f, 9}, {36, 9}, true));
    EXPECT_EQ(static_cast<double>(value.getValue()), 58); // 57.5 → 58
    slider->mouseUp(mouse(*slider, {63.5f, 9}, {36, 9}, true));
    EXPECT_EQ(commits, 1);

    slider->mouseDown(mouse(*slider, {100, 9}, {100, 9}));
    // The button is still down when the slider leaves its parent, so the drag must end here
    // without a release. The commit count stays at 1 because a cancel is not a commit.
    page.removeChildComponent(slider.get());
    EXPECT_FALSE(slider->controller().activeDrag());
    EXPECT_EQ(commits, 1);
}

TEST(PCM91KnobView, TurnsBySixtyPointsUpToTheMiddleAndStopsAtTheTop)
{
    juce::Value value(juce::var(0.0));
    std::vector<double> changes;
    PCM91Knob knob(value, 0, 127, 1, [&](double v) { changes.push_back(v); });
    EXPECT_EQ(knob.getWidth(), 86);
    EXPECT_EQ(knob.getHeight(), 86);
    const juce::Point<float> start(43, 60);
    knob.mouseDown(mouse(knob, start, start));
    // Sixty points up is half the range: 63.5, rounded to 64. At the same rate 125 points would
    // pass 127, so the second drag shows the clamp. Both distances count from the press, not from
    // the previous drag event.
    knob.mouseDrag(mouse(knob, start.translated(0, -60), start, true));
    EXPECT_EQ(static_cast<double>(value.getValue()), 64);
    knob.mouseDrag(mouse(knob, start.translated(0, -125), start, true));
    EXPECT_EQ(static_cast<double>(value.getValue()), 127);
    knob.mouseUp(mouse(knob, start.translated(0, -125), start, true));
    // The starting 0 is in the list too, so a change callback must accept a value equal to the
    // current one.
    EXPECT_EQ(changes, (std::vector<double>{0, 64, 127}));
    EXPECT_FALSE(knob.controller().dragOrigin());

    EXPECT_EQ(valueText(knob), "127");
    EXPECT_EQ(knob.createAccessibilityHandler()->getTitle(), "Rotary control");
    EXPECT_EQ(knob.getTooltip(), "Drag vertically to turn the control");
    // Only the round knob takes the mouse, not the corners of its square.
    EXPECT_TRUE(knob.hitTest(43, 2));
    // The circle inside the 86-point square has its centre at (43, 43) and radius 43. (43, 2) is
    // 41 away and inside, while (3, 3) is about 57 away and outside.
    EXPECT_FALSE(knob.hitTest(3, 3));
}

TEST(PCM91SubParameterStarView, UnfoldsIntoAPopoverThatEscAndTheOpenStarListFold)
{
    // Declared before the star, as are the registry and the page, so they outlive it.
    ManualMainQueue clock(10.0);
    PCM91OpenStarRegistry registry;
    PCM91Theme theme;
    juce::Component page;
    page.setLookAndFeel(&theme);
    page.setSize(400, 300);
    PCM91SubParameterStar star(
        clock, "Decay", {"Bass Mult", "Crossover"}, false,
        [] {
            auto content = std::make_unique<juce::Label>("", "Bass Mult");
            content->setSize(280, 30);
            return content;
        },
        registry);
    page.addAndMakeVisible(star);
    star.setTopLeftPosition(100, 20);
    // On screen, as a popover is only ever shown in a window.
    page.addToDesktop(0);
    page.setVisible(true);
    ASSERT_TRUE(runMessageLoopUntil([&] { return page.isShowing(); }));
    EXPECT_EQ(star.getTooltip(), "Decay has more parameters here: Bass Mult, Crossover. Click ✱ to unfold them; "
                                 "Esc or ✱ folds them again. On the VOR 91: Load/✱.");
    const auto access = star.createAccessibilityHandler();
    EXPECT_EQ(access->getTitle(), "Unfold Decay");
    EXPECT_EQ(access->getRole(), juce::AccessibilityRole::button);

    const auto middle = star.getLocalBounds().toFloat().getCentre();
    click(star, middle);
    ASSERT_NE(star.popover(), nullptr);
    EXPECT_EQ(star.popover()->getParentComponent(), &page);
    // Inside its border the popover is 300 wide, 20 more than the content's 280.
    EXPECT_EQ(star.popover()->getWidth() -
                  2 * star.popover()->getLookAndFeel().getCallOutBoxBorderSize(*star.popover()),
              300);
    EXPECT_EQ(registry.openStars(), std::vector<UUID>{star.controller().foldID()});

    // Esc on the popover folds the star once its dismissal comes through.
    EXPECT_TRUE(star.popover()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return star.popover() == nullptr; }));
    EXPECT_FALSE(star.controller().isUnfolded());
    EXPECT_TRUE(registry.isEmpty());

    // A click right after the fold is the same gesture: it does not unfold again.
    click(star, middle);
    EXPECT_EQ(star.popover(), nullptr);
    // The manual clock stood still while the message loop ran, so the refused click came at the
    // very time of the fold. Moving on 0.3 s is enough for the next click to count as a new
    // gesture.
    clock.advance(0.3);
    click(star, middle);
    ASSERT_NE(star.popover(), nullptr);

    // The keyboard routing's Esc: the most recently opened star folds.
    EXPECT_TRUE(registry.foldMostRecent());
    // Folding through the registry closes the popover at once, without the message loop that Esc
    // on the popover needed. The page is left with the star as its one child.
    EXPECT_EQ(star.popover(), nullptr);
    EXPECT_EQ(page.getNumChildComponents(), 1);

    // Leaving the page folds it too.
    clock.advance(1.0);
    access->getActions().invoke(juce::AccessibilityActionType::press);
    ASSERT_NE(star.popover(), nullptr);
    star.setPageIsActive(false);
    EXPECT_EQ(star.popover(), nullptr);
    EXPECT_TRUE(registry.isEmpty());
    // The condition is never true, so this just runs the loop for 0.05 s.
    runMessageLoopUntil([] { return false; }, 0.05); // a late dismissal of a closed popover is ignored
    EXPECT_FALSE(star.controller().isUnfolded());
    page.removeFromDesktop();
    page.setLookAndFeel(nullptr);
}

TEST(TempoPlainScalarObserverView, LooksAtTheSessionWhenTheContentComesOnScreen)
{
    const PCMParameterKey preDelay{1, 34};
    // A session with fixed answers apart from its effect, which the test alters in place. The
    // change signal is never sent, so it cannot be what makes the observer look again.
    struct Session : TempoPlainScalarSessionSource {
        TempoPlainScalarContext tempoPlainScalarContext() const override { return {0, "0:1", {}, {}}; }
        std::optional<PCMEffect> effect() const override { return current; }
        bool isReadingCurrentBuffer() const override { return false; }
        bool isCreativeRandomBusy() const override { return false; }
        Signal<>& objectWillChange() override { return willChange; }
        std::optional<PCMEffect> current = PCMEffect::emptyRegister();
        Signal<> willChange;
    };
    ManualMainQueue queue;
    auto session = std::make_shared<Session>();
    auto memory = std::make_shared<TempoPlainScalarMemory>();
    juce::Component window;
    juce::Component content;
    window.addChildComponent(content);
    TempoPlainScalarObserver observer(content, queue, session, memory);
    // The observer has read the session once already while the content was hidden: the empty
    // register gives 0.
    EXPECT_EQ(memory->values().at(preDelay), 0);

    session->current->type1Parameters[34] = PCMParameterValue::fromAbsoluteValue(250);
    // Visible is not yet showing: the content counts as on screen only when its window is on the
    // desktop and visible too. The 250 must arrive through that change, with the queue never
    // advanced.
    content.setVisible(true);
    window.setBounds(0, 0, 50, 50);
    window.addToDesktop(0);
    window.setVisible(true);
    ASSERT_TRUE(runMessageLoopUntil([&] { return content.isShowing(); }));
    EXPECT_TRUE(observer.attachment().isContentShowing());
    EXPECT_EQ(memory->values().at(preDelay), 250);
    window.removeFromDesktop();
}

} // namespace
} // namespace ostrel
