#include "ui/device/PCM91ReadStateDot.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour readyGreen = PCM91Theme::colour(PCM91Palette::signalGreen);
const juce::Colour systemOrange = PCM91Theme::colour(PCM91Palette::systemOrange);

} // namespace

PCM91ReadStateDot::PCM91ReadStateDot()
{
    setComponentID("PCM91.ReadStateDot");
    setTitle("PCM read status");
    setDescription("Read");
    setInterceptsMouseClicks(false, false);
}

void PCM91ReadStateDot::setReading(bool reading)
{
    if (reading_ == reading)
        return;
    reading_ = reading;
    setDescription(reading ? "Reading" : "Read");
    repaint();
}

void PCM91ReadStateDot::paint(juce::Graphics& g)
{
    g.setColour(reading_ ? systemOrange : readyGreen);
    g.fillEllipse(getLocalBounds().toFloat().withSizeKeepingCentre(float(side), float(side)));
}

} // namespace ostrel
