#include "ui/device/PCM91ConnectionReadStateDot.h"

#include "editor/presentation/PCM91ConnectionBarState.h"

namespace ostrel {

namespace {

const juce::Colour readyGreen = juce::Colour::fromFloatRGBA(0.22f, 0.92f, 0.40f, 1.0f);
const juce::Colour systemOrange = juce::Colour::fromFloatRGBA(1.0f, 0.584f, 0.0f, 1.0f);
const juce::Colour systemGreen = juce::Colour::fromFloatRGBA(0.204f, 0.78f, 0.349f, 1.0f);

} // namespace

const juce::Colour PCM91ConnectionReadStateDot::problemRed = juce::Colour::fromFloatRGBA(1.0f, 0.27f, 0.23f, 1.0f);

PCM91ConnectionReadStateDot::PCM91ConnectionReadStateDot()
{
    setComponentID("PCM91.ConnectionReadStateDot");
    setTitle("MIDI output and PCM read status");
    set(false, false);
}

void PCM91ConnectionReadStateDot::set(bool outputIsSelected, bool isReading, bool systemMIDIProblem)
{
    if (shown_ && output_ == outputIsSelected && reading_ == isReading && problem_ == systemMIDIProblem)
        return;
    shown_ = true;
    output_ = outputIsSelected;
    reading_ = isReading;
    problem_ = systemMIDIProblem;
    const auto description =
        juce::String(connectionReadStateDescription(outputIsSelected, isReading, systemMIDIProblem));
    setTooltip(description);
    setDescription(description);
    repaint();
}

void PCM91ConnectionReadStateDot::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre(float(side), float(side));
    if (problem_) {
        g.setColour(problemRed);
        g.fillEllipse(area);
        return;
    }
    g.setColour(reading_ ? systemOrange : readyGreen);
    g.fillEllipse(area);
    g.setColour(output_ ? systemGreen : systemOrange);
    g.drawEllipse(area.reduced(0.75f), 1.5f);
}

} // namespace ostrel
