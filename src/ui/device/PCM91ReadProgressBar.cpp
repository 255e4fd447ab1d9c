#include "ui/device/PCM91ReadProgressBar.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour readCyan = PCM91Theme::colour(PCM91Palette::accentCyan);

} // namespace

PCM91ReadProgressBar::PCM91ReadProgressBar()
{
    setComponentID("PCM91.ReadProgress");
    setTitle("Reading VOR 91");
    bar_.setPercentageDisplay(false);
    bar_.setColour(juce::ProgressBar::foregroundColourId, readCyan);
    addAndMakeVisible(bar_);
    setSize(width, 8);
}

void PCM91ReadProgressBar::resized()
{
    bar_.setBounds(getLocalBounds());
}

} // namespace ostrel
