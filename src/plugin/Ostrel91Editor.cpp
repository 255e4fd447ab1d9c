#include "plugin/Ostrel91Editor.h"

#include "plugin/Ostrel91Processor.h"

namespace ostrel {

Ostrel91Editor::Ostrel91Editor(Ostrel91Processor& processor) : juce::AudioProcessorEditor(processor)
{
    setSize(defaultWidth, defaultHeight);
}

void Ostrel91Editor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

} // namespace ostrel
