#include "ui/device/PCM91ConnectionReadStateDot.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/presentation/PCM91ConnectionBarState.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour readyGreen = PCM91Theme::colour(PCM91Palette::signalGreen);
const juce::Colour systemOrange = PCM91Theme::colour(PCM91Palette::systemOrange);
const juce::Colour systemGreen = PCM91Theme::colour(PCM91Palette::systemGreen);

} // namespace

const juce::Colour PCM91ConnectionReadStateDot::problemRed = PCM91Theme::colour(PCM91Palette::problemRed);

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
