#include "plugin/Ostrel91Editor.h"

#include "plugin/Ostrel91Processor.h"
#include "plugin/shared/Ostrel91Bridge.h"

#include <cmath>

namespace ostrel {

namespace {

juce::String whole(int value)
{
    return juce::String(value);
}

} // namespace

Ostrel91Editor::Ostrel91Editor(Ostrel91Processor& processor)
    : juce::AudioProcessorEditor(processor), processor_(processor)
{
    void* instance = processor_.instanceHandle();
    editorView_ = ostrel91_instance_create_view(instance, this, &Ostrel91Editor::requestEditorResize);
    // The view the plug-in's host side builds is a component of this toolkit.
    viewComponent_ = static_cast<juce::Component*>(editorView_);
    if (viewComponent_ != nullptr)
        addAndMakeVisible(*viewComponent_);

    double minWidth = 735, minHeight = 510, maxWidth = 1960, maxHeight = 1360;
    ostrel91_editor_limits(&minWidth, &minHeight, &maxWidth, &maxHeight);
    double width = 980, height = 680;
    ostrel91_instance_editor_size(instance, &width, &height);

    // The host resizes the editor within the limits.
    setResizable(true, false);
    setResizeLimits(int(std::round(minWidth)), int(std::round(minHeight)), int(std::round(maxWidth)),
                    int(std::round(maxHeight)));
    // No fixed aspect ratio: the toolkit's VST3 wrapper derives one side from the other in single
    // precision and rounds up, so 735 x 510 would become 736 x 510. The scaled view keeps the
    // design's proportions itself and fills any remainder with its background.
    setSize(int(std::round(width)), int(std::round(height)));

    const auto line = "Editor opened at " + whole(getWidth()) + " x " + whole(getHeight()) + " (" +
                      juce::AudioProcessor::getWrapperTypeDescription(processor_.wrapperType) + ")";
    ostrel91_instance_log(instance, line.toRawUTF8());
}

Ostrel91Editor::~Ostrel91Editor()
{
    if (viewComponent_ != nullptr)
        removeChildComponent(viewComponent_);
    if (editorView_ != nullptr)
        ostrel91_view_release(processor_.instanceHandle(), editorView_);
}

void Ostrel91Editor::resized()
{
    if (viewComponent_ != nullptr)
        viewComponent_->setBounds(getLocalBounds());
}

int Ostrel91Editor::getControlParameterIndex(juce::Component&)
{
    // The marked control under the mouse answers, whichever component the host names.
    return ostrel91_instance_parameter_under_mouse(processor_.instanceHandle());
}

void Ostrel91Editor::requestEditorResize(void* context, double width, double height)
{
    auto& editor = *static_cast<Ostrel91Editor*>(context);
    auto* limits = editor.getConstrainer();
    const int w = juce::jlimit(limits->getMinimumWidth(), std::max(limits->getMinimumWidth(), limits->getMaximumWidth()),
                               int(std::round(width)));
    const int h = juce::jlimit(limits->getMinimumHeight(),
                               std::max(limits->getMinimumHeight(), limits->getMaximumHeight()), int(std::round(height)));
    const int w0 = editor.getWidth();
    const int h0 = editor.getHeight();
    editor.setSize(w, h);
    if (editor.getWidth() == w && editor.getHeight() == h)
        return;
    const auto line = "Editor size " + whole(w) + " x " + whole(h) + " refused by the host; it stays " +
                      whole(editor.getWidth()) + " x " + whole(editor.getHeight()) + " (was " + whole(w0) + " x " +
                      whole(h0) + ")";
    ostrel91_instance_log(editor.processor_.instanceHandle(), line.toRawUTF8());
}

} // namespace ostrel
