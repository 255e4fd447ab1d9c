#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostrel {

class Ostrel91Processor;

// The plug-in's window in the host: no controls of its own, it embeds the editor view that the
// shared side builds for the instance, lets the host resize it within the editor's limits at the
// design's proportions, carries the editor's own size requests to the host and answers which
// parameter lies under the mouse.
class Ostrel91Editor final : public juce::AudioProcessorEditor {
public:
    Ostrel91Editor(Ostrel91Processor& processor);
    ~Ostrel91Editor() override;

    void resized() override;
    int getControlParameterIndex(juce::Component& component) override;

    // The shared side's request for another editor size; `editor` is this editor.
    static void requestEditorResize(void* editor, double width, double height);

private:
    Ostrel91Processor& processor_;
    void* editorView_ = nullptr;
    juce::Component* viewComponent_ = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Ostrel91Editor)
};

} // namespace ostrel
