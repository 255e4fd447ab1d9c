#pragma once

#include "ui/CoalescedRefresh.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ostrel {

class EditorMetadataDiscoveryPresentationState;

// One line of how far the editor has got in learning the loaded algorithm's parameters, a check
// mark once it is complete, and a progress bar while a read or a discovery pass runs.
class PCM91MetadataStatusStrip final : public juce::Component {
public:
    PCM91MetadataStatusStrip(EditorMetadataDiscoveryPresentationState& state, MainQueue& queue);

    void setReading(bool isReadingCurrentBuffer, bool showsReadProgress);
    void refresh();

    // The text the strip shows now, line breaks included; its tooltip holds the whole status.
    std::string statusText() const { return status_.getText().toStdString(); }
    juce::String statusTooltip() const { return const_cast<juce::Label&>(status_).getTooltip(); }
    // How many lines of the status the strip has room for.
    int statusLineRoom() const
    {
        return std::max(1, int(float(status_.getHeight()) / status_.getFont().getHeight()));
    }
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
    // Shows the longest of the status's forms that fits the label's lines, broken at its spaces.
    void fitText();

    EditorMetadataDiscoveryPresentationState& state_;
    juce::Label status_;
    std::vector<juce::String> forms_; // the status as the strip may show it, longest first
    double progress_ = 0;
    std::unique_ptr<juce::ProgressBar> progressBar_;
    bool complete_ = false;
    bool reading_ = false;
    bool showsReadProgress_ = false;
    Bar bar_ = Bar::none;
    CoalescedRefresh refresh_;
};

} // namespace ostrel
