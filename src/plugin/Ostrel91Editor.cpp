#include "plugin/Ostrel91Editor.h"

#include "plugin/Ostrel91Processor.h"
#include "plugin/shared/Ostrel91Bridge.h"

#include <cmath>

namespace ostrel {

Ostrel91Editor::Ostrel91Editor(Ostrel91Processor& processor)
    : juce::AudioProcessorEditor(processor), instance_(processor.instanceHandle())
{
    // The editor lives on the message thread; so does every resize request the instance makes.
    view_ = ostrel91_instance_create_view(instance_, this, [](void* editor, double width, double height) {
        static_cast<Ostrel91Editor*>(editor)->setSize(int(width), int(height));
    });
    double width = defaultWidth;
    double height = defaultHeight;
    ostrel91_instance_editor_size(instance_, &width, &height);
    setSize(int(width), int(height));
}

Ostrel91Editor::~Ostrel91Editor()
{
    ostrel91_view_release(instance_, view_);
}

void Ostrel91Editor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

} // namespace ostrel
