/*
 * Shows what is known about one preset on a small rounded card: show() keeps a copy of the preset
 * and puts the text composed by text() into a single label, while the Done button runs the close
 * callback handed over at construction.
 */
#include "ui/library/LibraryInfoPopover.h"

#include "editor/session/PCMFactoryPresetDetail.h"
#include "ui/library/LibraryLook.h"

namespace ostrel {

LibraryInfoPopover::LibraryInfoPopover(std::function<void()> close)
{
    done_.onClick = std::move(close);
    addAndMakeVisible(done_);
    body_.setJustificationType(juce::Justification::topLeft);
    body_.setColour(juce::Label::textColourId, juce::Colours::white);
    // The label lets mouse clicks through, so a click on the text lands on the card itself.
    body_.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(body_);
    setSize(320, 260);
}

std::string LibraryInfoPopover::text() const
{
    auto lines = PCMLibraryPreset::locationLabel(preset_.bank, preset_.program) + "  " + preset_.name + "\n" +
                 preset_.algorithmName;
    // Banks 9 and 10 count as not factory, and for them the lookup also gets the preset's name. If
    // the lookup finds nothing, the text ends after the algorithm name.
    const bool factory = preset_.bank != 9 && preset_.bank != 10;
    if (const auto* detail = PCMFactoryPresetDetail::lookUp(preset_.id(), factory, factory ? "" : preset_.name))
        lines += "\n\n" + detail->description + "\n\nADJUST: " + detail->adjust;
    return lines;
}

void LibraryInfoPopover::show(const PCMLibraryPreset& preset)
{
    preset_ = preset;
    body_.setText(librarylook::text(text()), juce::dontSendNotification);
}

void LibraryInfoPopover::paint(juce::Graphics& g)
{
    g.setColour(librarylook::panel);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f);
    g.setColour(librarylook::cyan.withAlpha(0.6f));
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(0.5f), 8.0f, 1.0f);
}

void LibraryInfoPopover::resized()
{
    auto area = getLocalBounds().reduced(14);
    // Done is cut off before the text gets the rest: 320 x 260 less the margins is 292 x 232,
    // which leaves 292 x 206 for the label.
    done_.setBounds(area.removeFromBottom(26).removeFromRight(80));
    body_.setBounds(area);
}

} // namespace ostrel
