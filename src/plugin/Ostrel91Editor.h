#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostrel {

class Ostrel91Processor;

// The plug-in's window in the host, at the size the instance keeps (its zoom is part of the
// project's state).
class Ostrel91Editor final : public juce::AudioProcessorEditor {
public:
    static constexpr int defaultWidth = 980;
    static constexpr int defaultHeight = 680;

    explicit Ostrel91Editor(Ostrel91Processor& processor);
    ~Ostrel91Editor() override;

    void paint(juce::Graphics& g) override;

private:
    void* instance_;
    void* view_ = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Ostrel91Editor)
};

} // namespace ostrel
