/*
 * Opens a real desktop window holding a small set of the editor's controls at a given scale, sends
 * it synthetic mouse, key, text and wheel input, and checks which value each input changed.
 * verifyScaledInteractionRouting drives the whole run: Pointer turns a spot inside a control into
 * window coordinates and hands events to the window's peer, and the controls write into one shared
 * probe state. The steps depend on their order, since later checks compare against values that
 * earlier steps left behind. Between steps the message loop runs briefly so that posted work is
 * done before the state is read.
 */
#include "app/developer/ResizeBenchmarkScenarios.h"
#include "editor/catalog/ParameterUnitValueMatch.h"
#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/parameters/ExpertValueField.h"
#include "ui/parameters/ValueEntryFieldViews.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace ostrel::ResizeBenchmarkRunner {

using namespace ResizeBenchmark;

namespace {

// The values the harness's controls edit, each starting where a user would find it.
struct ScaledInteractionProbeState {
    // Each control has a value of its own, so input that lands on the wrong control shows up as a
    // change in a value that should have stayed put. ADJUST starts at 10 and the Soft Row at 20,
    // both well below the 60 that a drag must pass.
    juce::Value adjustValue{10.0};
    int rawValue = 10;
    int unitRawValue = 10;
    int expertUnitRawValue = 10;
    juce::Value softRowValue{20.0};
};

// The index in this list equals the raw value: entry 0 is "0% Wet", entry 50 is "50% Wet", and
// there are 101 entries. The harness indexes it with raw values directly, so the order must stay.
std::vector<std::string> wetTexts()
{
    std::vector<std::string> texts;
    for (int i = 0; i <= 100; ++i)
        texts.push_back(std::to_string(i) + "% Wet");
    return texts;
}

// A titled box around one slider, as the Go page frames ADJUST and the Soft Row.
class SliderGroup final : public juce::Component {
public:
    // Copies of a juce::Value refer to the same underlying source, so taking it by value still
    // ties the slider to the probe state.
    SliderGroup(const juce::String& title, juce::Value value) : slider(value, 0, 100, 1)
    {
        group.setText(title);
        addAndMakeVisible(group);
        addAndMakeVisible(slider);
    }
    void resized() override
    {
        group.setBounds(getLocalBounds());
        slider.setBounds(12, 24, 360, 18);
    }
    juce::GroupComponent group;
    PCM91Slider slider;
};

// The editor's own controls at a scale, in a scroll view: ADJUST, the Exact and Display fields, the
// Expert Display pill and a Soft Row slider, so that synthetic input shows whether a scaled view
// still routes mouse, keyboard, text and wheel to the control under the pointer.
class ScaledInteractionHarness final : public juce::Component {
public:
    // The callbacks write through state_ and capture this, so the state must outlive the harness
    // and the harness must not move. Initialisers follow the order in which the members are
    // declared.
    ScaledInteractionHarness(double scale, ScaledInteractionProbeState& state)
        : state_(state), adjust("ADJUST", state.adjustValue), softRow("PCM SOFT ROW", state.softRowValue),
          exact("Exact", IntegerRange{0, 16383}, false, [this](int64_t value) { state_.rawValue = int(value); }),
          display(
              "Display", false, [] {},
              [this](const ParameterUnitValueMatch& m) {
                  state_.unitRawValue = m.rawValue;
                  display.setValue(m.displayText);
              }),
          expert("Expert Display")
    {
        exact.setComponentID("Exact");
        exact.setValue(state.rawValue);
        display.setComponentID("Display");
        display.setMeasuredTexts(wetTexts());
        display.setValue(wetTexts()[size_t(state.unitRawValue)]);
        expert.setComponentID("Expert Display");
        expert.setEditable(true);
        expert.setDisplayValue(wetTexts()[size_t(state.expertUnitRawValue)]);
        expert.onBeginEditing = [this] { expert.setEditing(true); };
        expert.onEndEditing = [this] { expert.setEditing(false); };
        // Text that matches no entry answers nullopt and leaves the state alone. A match stores
        // the raw value and hands back the display text: "75% Wet" should store 75.
        expert.commit = [this](const std::string& typed) -> std::optional<std::string> {
            const auto match = ParameterUnitValueMatch::match(typed, wetTexts());
            if (!match)
                return std::nullopt;
            state_.expertUnitRawValue = match->rawValue;
            return match->displayText;
        };
        for (auto* c : std::initializer_list<juce::Component*>{&adjust, &exact, &display, &expert, &softRow})
            column_.addAndMakeVisible(c);
        // The false keeps ownership here: column_ is a member, and a viewport that owned it would
        // delete it.
        viewport.setViewedComponent(&column_, false);
        viewport.setScrollBarsShown(true, false);
        addAndMakeVisible(viewport);
        // The transform scales the harness as a whole, so everything inside is laid out in
        // unscaled units.
        setTransform(juce::AffineTransform::scale(float(scale)));
    }

    void paint(juce::Graphics& g) override { g.fillAll(PCM91Theme::colour(PCM91Palette::backgroundPanel)); }
    void resized() override
    {
        // The viewport needs its size first, because the visible width read next depends on it.
        viewport.setBounds(getLocalBounds());
        // Padding 64 on every edge, 26 between the controls; tall enough to scroll.
        const int width = std::max(1, viewport.getMaximumVisibleWidth());
        // y is the top of the next control. ADJUST sits at 64 and is 56 high, so the Exact field
        // starts at 64 + 56 + 26 = 146.
        int y = 64;
        const auto place = [&](juce::Component& c, int w, int h) {
            c.setBounds(64, y, w, h);
            y += h + 26;
        };
        place(adjust, 384, 56);
        place(exact, 96, IntegerField::height);
        place(display, 130, UnitValueField::height);
        place(expert, 170, ExpertValueField::height);
        place(softRow, 384, 56);
        // After the last control y includes a gap that nothing follows, so 26 is taken off before
        // the bottom padding is added. The second bound keeps the column at least 600 taller than
        // the view, whatever the scale, so the wheel check has room to scroll.
        column_.setSize(width, std::max(y + 64 - 26, getHeight() + 600));
    }

    ScaledInteractionProbeState& state_;
    SliderGroup adjust;
    SliderGroup softRow;
    IntegerField exact;
    UnitValueField display;
    ExpertValueField expert;
    juce::Viewport viewport;

private:
    juce::Component column_;
};

// Names the component's dynamic type for failure messages. When demangling fails, the raw type
// name is used.
std::string className(const juce::Component* c)
{
    if (!c)
        return "nil";
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*c).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(*c).name();
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts null.
    std::free(name);
    return text;
}

// Synthetic input posted to one window through its peer, as the system would deliver it.
struct Pointer {
    juce::Component& window;
    int64_t time = juce::Time::currentTimeMillis();

    juce::ComponentPeer* peer() { return window.getPeer(); }
    // Takes fractions of the view's size and converts through each parent, including the harness's
    // transform. At scale 1.25, 0.18 across the 360 wide ADJUST slider is 64.8; with 76 to its
    // left that gives (76 + 64.8) × 1.25 = 176 in the window.
    juce::Point<float> at(juce::Component& view, double fx, double fy)
    {
        return window.getLocalPoint(&view,
                                    juce::Point<float>(float(view.getWidth() * fx), float(view.getHeight() * fy)));
    }
    // The time rises by one with each event, so no two events carry the same stamp. Without a peer
    // nothing is sent.
    void send(juce::Point<float> where, juce::ModifierKeys mods, float pressure)
    {
        if (auto* p = peer())
            p->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where, mods, pressure, 0.0f, ++time);
    }
    // Hovers, presses, moves with the button down and releases, so the slider sees a complete
    // gesture and no button stays down for the next step.
    void drag(juce::Component& view)
    {
        const auto from = at(view, 0.18, 0.5), to = at(view, 0.82, 0.5);
        send(from, juce::ModifierKeys(), 0);
        send(from, juce::ModifierKeys::leftButtonModifier, 1);
        send(to, juce::ModifierKeys::leftButtonModifier, 1);
        send(to, juce::ModifierKeys(), 0);
        runMessageLoop(0.04);
    }
    void click(juce::Point<float> where, double settleSeconds)
    {
        send(where, juce::ModifierKeys(), 0);
        send(where, juce::ModifierKeys::leftButtonModifier, 1);
        send(where, juce::ModifierKeys(), 0);
        runMessageLoop(settleSeconds);
    }
    void key(const juce::KeyPress& key)
    {
        if (auto* p = peer())
            p->handleKeyPress(key);
    }
    // Clicks the field and, when its text box took the keyboard, types over its text and commits.
    bool type(juce::Component& field, const std::string& text)
    {
        click(at(field, 0.5, 0.5), 0.02);
        auto* editor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
        // Requiring the focused editor to lie inside this field stops the text from going into a
        // box that an earlier step left focused.
        if (!editor || !field.isParentOf(editor))
            return false;
        editor->selectAll();
        editor->insertTextAtCaret(text);
        key(juce::KeyPress(juce::KeyPress::returnKey));
        runMessageLoop(0.04);
        return true;
    }
};

// Compares the view's size in root coordinates with its own size: a 360 wide slider that covers
// 540 gives 1.5. The size test comes first, so an empty view fails without a division by zero.
bool renderedAt(juce::Component& root, juce::Component& view, double scale)
{
    const auto area = root.getLocalArea(&view, view.getLocalBounds().toFloat());
    return view.getWidth() > 0 && view.getHeight() > 0 && std::abs(area.getWidth() / view.getWidth() - scale) < 0.01 &&
           std::abs(area.getHeight() / view.getHeight() - scale) < 0.01;
}

} // namespace

ScaledInteractionRoutingResult Benchmark::verifyScaledInteractionRouting(double scale)
{
    ScaledInteractionProbeState state;
    juce::Component window;
    ScaledInteractionHarness harness(scale, state);
    window.addAndMakeVisible(harness);
    window.setSize(980, 680);
    // Dividing by the scale makes the transformed harness fill the window: at 1.25 it is 784 by
    // 544, which is drawn as 980 by 680.
    harness.setBounds(0, 0, int(std::lround(980 / scale)), int(std::lround(680 / scale)));
    window.addToDesktop(0);
    window.setVisible(true);
    window.toFront(true);
    runMessageLoop(0.12);

    ScaledInteractionRoutingResult r;
    r.scale = scale;
    r.renderedScale =
        renderedAt(window, harness.adjust.slider, scale) && renderedAt(window, harness.softRow.slider, scale);
    Pointer pointer{window};
    // The hit components are recorded before any input, while the view is unscrolled; they serve
    // the failure message only.
    const auto adjustHit = className(window.getComponentAt(pointer.at(harness.adjust.slider, 0.18, 0.5).toInt()));
    const auto softRowHit = className(window.getComponentAt(pointer.at(harness.softRow.slider, 0.18, 0.5).toInt()));
    const auto value = [](const juce::Value& v) { return double(v.getValue()); };

    pointer.drag(harness.adjust.slider);
    // The drag ends at 82% of the slider, so 60 leaves a margin for the track's geometry. The Soft
    // Row must still hold its starting 20.
    r.adjust = value(state.adjustValue) > 60 && value(state.softRowValue) == 20;
    const double before = value(state.adjustValue);
    pointer.key(juce::KeyPress(juce::KeyPress::rightKey));
    runMessageLoop(0.03);
    // Relies on the drag having left the focus on ADJUST. One key press adds the slider's step of
    // 1, so 82 becomes 83, while 100 stays 100.
    r.keyboard = value(state.adjustValue) == std::min(before + 1, 100.0);

    r.responders = true;
    r.responders &= pointer.type(harness.exact, "42");
    r.raw = state.rawValue == 42 && state.unitRawValue == 10;
    r.responders &= pointer.type(harness.display, "50% Wet");
    r.unit = state.unitRawValue == 50 && state.rawValue == 42;
    // The pill has to be opened by a click near its right end before text can be typed. If it
    // stays closed the run ends here, with the window taken off the desktop first.
    pointer.click(pointer.at(harness.expert, 0.78, 0.5), 0.04);
    if (!harness.expert.isEditorOpen()) {
        window.removeFromDesktop();
        throw BenchmarkError::programmaticResizeRecovery(
            "the visible Expert display-value pill did not open its native editor");
    }
    r.responders &= pointer.type(harness.expert, "75% Wet");
    r.expertUnit = state.expertUnitRawValue == 75 && state.unitRawValue == 50;

    pointer.drag(harness.softRow.slider);
    r.softRow = value(state.softRowValue) > 60 && value(state.adjustValue) > 60;

    auto& view = harness.viewport;
    const int top = view.getViewPositionY();
    if (auto* peer = window.getPeer()) {
        juce::MouseWheelDetails wheel{};
        // A negative delta scrolls down. Dividing by the bar's step evens out the distance across
        // step sizes: a step of 16 gives -180 / 224, about -0.8. The lower bound of 1 keeps the
        // divisor from reaching zero.
        wheel.deltaY = float(-180.0 / (14.0 * std::max(1.0, view.getVerticalScrollBar().getSingleStepSize())));
        wheel.isSmooth = true;
        peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, pointer.at(view, 0.5, 0.5),
                               ++pointer.time, wheel);
    }
    runMessageLoop(0.04);
    r.scroll = std::abs(view.getViewPositionY() - top) > 20;

    // The window goes before the verdict, so a failed check leaves none on the desktop either.
    window.removeFromDesktop();
    if (!passed(r))
        throw BenchmarkError::programmaticResizeRecovery(
            failureMessage(r, value(state.adjustValue), value(state.softRowValue), adjustHit, softRowHit));
    return r;
}

} // namespace ostrel::ResizeBenchmarkRunner
