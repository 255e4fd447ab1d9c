#pragma once

#include "ui/CoalescedRefresh.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

class EditorMetadataDiscoveryPresentationState;

// One line of how far the editor has got in learning the loaded algorithm's parameters, a check
// mark once it is complete, and a progress bar while a read or a discovery pass runs.
class PCM91MetadataStatusStrip final : public juce::Component {
public:
    PCM91MetadataStatusStrip(EditorMetadataDiscoveryPresentationState& state, MainQueue& queue);

    void setReading(bool isReadingCurrentBuffer, bool showsReadProgress);
    void refresh();

    std::string statusText() const { return status_.getText().toStdString(); }
    bool isComplete() const { return complete_; }
    // The bar shown: none, the read's (indeterminate) or discovery's determinate one.
    enum class Bar { none, read, discovery };
    Bar bar() const { return bar_; }

    int idealWidth() const;
    // Where the circled i is drawn while discovery is incomplete.
    juce::Rectangle<float> infoSymbolBounds() const;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::Rectangle<float> symbolArea() const;

    EditorMetadataDiscoveryPresentationState& state_;
    juce::Label status_;
    double progress_ = 0;
    std::unique_ptr<juce::ProgressBar> progressBar_;
    bool complete_ = false;
    bool reading_ = false;
    bool showsReadProgress_ = false;
    Bar bar_ = Bar::none;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
