#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The indeterminate bar a page shows beside its read dot while the edit buffer is being read.
class PCM91ReadProgressBar final : public juce::Component {
public:
    static constexpr int width = 76;

    PCM91ReadProgressBar();
    void resized() override;

private:
    double progress_ = -1.0; // below zero: the bar runs without an end
    juce::ProgressBar bar_{progress_};
};

} // namespace ostrel
