#include "ui/device/PCM91ReadProgressBar.h"

namespace ostrel {

namespace {

const juce::Colour readCyan = juce::Colour::fromFloatRGBA(0.21f, 0.89f, 1.0f, 1.0f);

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
