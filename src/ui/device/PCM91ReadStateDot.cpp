#include "ui/device/PCM91ReadStateDot.h"

namespace ostrel {

namespace {

const juce::Colour readyGreen = juce::Colour::fromFloatRGBA(0.22f, 0.92f, 0.40f, 1.0f);
const juce::Colour systemOrange = juce::Colour::fromFloatRGBA(1.0f, 0.584f, 0.0f, 1.0f);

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
