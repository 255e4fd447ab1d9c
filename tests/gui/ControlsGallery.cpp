/*
 * Lays out the same set of controls twice, on the left as drawn normally and on the right in the
 * live-resize form, below a strip of palette swatches. Each Set has its own theme, which is how
 * the two columns can differ in one picture. The constructors put controls into their states
 * without mouse input, and the resized() methods cut areas off a shrinking rectangle from the top.
 * paint() takes its rectangles from swatch(), so a test can ask for the same positions.
 */
#include "ControlsGallery.h"

#include "editor/controls/PCM91Palette.h"

#include <algorithm>

namespace ostrel::test {

namespace {

// The controls that a star unfolds: the cell's hidden parameter with its own slider.
class HiddenParameters final : public juce::Component {
public:
    HiddenParameters()
    {
        name_.setText("Bass Mult", juce::dontSendNotification);
        addAndMakeVisible(name_);
        addAndMakeVisible(slider_);
        // Calls resized(), so it follows the children. Of the 44 points the name takes 22, and the
        // slider is centred with a height of 18 in the rest.
        setSize(280, 44);
    }
    void resized() override
    {
        auto area = getLocalBounds();
        name_.setBounds(area.removeFromTop(22));
        slider_.setBounds(area.withSizeKeepingCentre(area.getWidth() - 8, 18));
    }

private:
    juce::Label name_;
    // Declared ahead of slider_, whose initialiser uses it.
    juce::Value value_{juce::var(20.0)};
    PCM91Slider slider_{value_, 0, 40, 1};
};

// Passed to the stars as a factory; each call makes a new component that the caller owns.
std::unique_ptr<juce::Component> hiddenParameters()
{
    return std::make_unique<HiddenParameters>();
}

} // namespace

ControlsGallery::Set::Set(const MainQueue& clock, PCM91OpenStarRegistry& registry, bool live)
    : star(clock, "Decay", {"Bass Mult", "Crossover"}, false, hiddenParameters, registry),
      markedStar(clock, "Decay", {"Bass Mult"}, true, hiddenParameters, registry),
      hoveredStar(clock, "Size", {"Spread"}, false, hiddenParameters, registry),
      unfoldingStar(clock, "Pre Delay", {"Echo Level", "Echo Feedback"}, false, hiddenParameters, registry)
{
    theme.setLiveResizing(live);
    setLookAndFeel(&theme);

    title.setText(live ? "While the window is live-resized" : "Drawn normally", juce::dontSendNotification);
    title.setFont(PCM91Theme::captionFont(true));
    addAndMakeVisible(title);

    for (auto* button : {&prominent, &prominentPressed, &prominentDisabled, &prominentDisabledPressed})
        PCM91Theme::setProminent(*button, true);
    normalPressed.setState(juce::Button::buttonDown);
    prominentPressed.setState(juce::Button::buttonDown);
    for (auto* button : {&normalDisabled, &prominentDisabled, &prominentDisabledPressed})
        button->setEnabled(false);
    prominentDisabledPressed.setState(juce::Button::buttonDown);
    for (auto* button : {&normal, &prominent, &normalPressed, &prominentPressed, &normalDisabled, &prominentDisabled,
                         &prominentDisabledPressed})
        addAndMakeVisible(*button);

    addAndMakeVisible(group);
    lcd.setText("2.41 s", juce::dontSendNotification);
    PCM91Theme::setLCDLook(lcd, true);
    addAndMakeVisible(lcd);

    // The arguments mark a change from the loaded preset, a change from the factory preset, and a
    // link. This slider has the first two and is expected to show the first, a white thumb, while
    // found has just the second.
    changed.setMarks(true, true, false);
    found.setMarks(false, true, false);
    linked.setMarks(false, false, true);
    disabled.setMarks(true, false, false);
    disabled.setEnabled(false);
    for (auto* slider : {&plain, &changed, &found, &linked, &disabled, &lowest, &highest})
        addAndMakeVisible(*slider);
    for (auto* knob : {&knobLow, &knobMiddle, &knobHigh, &knobEmpty})
        addAndMakeVisible(*knob);
    for (auto* s : {&star, &markedStar, &hoveredStar, &unfoldingStar})
        addAndMakeVisible(*s);
    // Hovering is set on the controller. The star grows with the clock, so a picture of its full
    // size needs the clock advanced first.
    hoveredStar.controller().setHovered(true);
}

ControlsGallery::Set::~Set()
{
    // The theme is a member and is gone before the Component base is destroyed, so the base must
    // stop pointing to it here.
    setLookAndFeel(nullptr);
}

void ControlsGallery::Set::resized()
{
    auto area = getLocalBounds();
    title.setBounds(area.removeFromTop(22));
    area.removeFromTop(4);

    // Captures area by reference: each call uses up 36 points, 30 for the buttons and 6 for the
    // gap.
    auto rowOf = [&](std::initializer_list<juce::TextButton*> buttons) {
        auto row = area.removeFromTop(30);
        for (auto* button : buttons) {
            button->setBounds(row.removeFromLeft(button->getBestWidthForHeight(30)).withHeight(30));
            row.removeFromLeft(8);
        }
        area.removeFromTop(6);
    };
    rowOf({&normal, &prominent, &normalPressed, &prominentPressed});
    rowOf({&normalDisabled, &prominentDisabled, &prominentDisabledPressed});

    group.setBounds(area.removeFromTop(256));
    // The LCD and sliders are siblings of the group box, not its children, so their bounds are in
    // this Set's coordinates.
    auto content = PCM91Theme::groupBoxContentBounds(group.getBounds());
    lcd.setBounds(content.removeFromTop(36).withWidth(140));
    content.removeFromTop(4);
    for (auto* slider : {&plain, &changed, &found, &linked, &disabled, &lowest, &highest}) {
        // The 40 points left free on the right show bare background, which the gallery test
        // samples beside the slider.
        slider->setBounds(content.removeFromTop(18).withWidth(content.getWidth() - 40));
        content.removeFromTop(4);
    }
    area.removeFromTop(8);

    auto knobs = area.removeFromTop(86);
    for (auto* knob : {&knobLow, &knobMiddle, &knobHigh, &knobEmpty}) {
        knob->setBounds(knobs.removeFromLeft(86));
        knobs.removeFromLeft(16);
    }
    area.removeFromTop(8);

    auto stars = area.removeFromTop(PCM91SubParameterStar::size);
    for (auto* s : {&star, &markedStar, &hoveredStar, &unfoldingStar}) {
        s->setBounds(stars.removeFromLeft(PCM91SubParameterStar::size));
        stars.removeFromLeft(24);
    }
}

ControlsGallery::ControlsGallery(const MainQueue& clock, PCM91OpenStarRegistry& registry)
    : normal(clock, registry, false), liveResizing(clock, registry, true)
{
    setLookAndFeel(&theme);
    addAndMakeVisible(normal);
    addAndMakeVisible(liveResizing);
    // Comes last because it triggers resized(), which places both columns.
    setSize(1000, 640);
}

ControlsGallery::~ControlsGallery()
{
    setLookAndFeel(nullptr);
}

juce::Rectangle<int> ControlsGallery::swatch(size_t index) const
{
    // One row across the gallery, as wide as the palette's count leaves room for.
    const int step = std::min(60, (getWidth() - 24) / static_cast<int>(PCM91Palette::entries.size()));
    // With 20 entries and a width of 1000 the step is 976 / 20 = 48, so swatch 2 starts at 112 and
    // is 40 wide. With 10 entries the limit of 60 applies.
    return {16 + static_cast<int>(index) * step, 14, step - 8, 26};
}

void ControlsGallery::paint(juce::Graphics& g)
{
    g.fillAll(PCM91Theme::colour(PCM91Palette::backgroundPanel));
    for (size_t i = 0; i < PCM91Palette::entries.size(); ++i) {
        g.setColour(PCM91Theme::colour(PCM91Palette::entries[i].colour));
        g.fillRect(swatch(i));
    }
}

void ControlsGallery::resized()
{
    auto area = getLocalBounds().reduced(16);
    area.removeFromTop(40);
    // At a width of 1000 the area is 968 wide: 476 for this column, 16 for the gap and 476 for the
    // other.
    normal.setBounds(area.removeFromLeft(area.getWidth() / 2 - 8));
    area.removeFromLeft(16);
    liveResizing.setBounds(area);
}

} // namespace ostrel::test
