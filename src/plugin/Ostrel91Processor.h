#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <string>

namespace ostrel {

// The plug-in's audio processor. The host's audio passes through unchanged. The saved state is
// one JSON record that the processor hands back exactly as the host gave it.
class Ostrel91Processor final : public juce::AudioProcessor {
public:
    Ostrel91Processor();

    const juce::String getName() const override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

private:
    // Hosts read and write the state on threads of their choosing.
    std::mutex stateLock_;
    std::string state_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Ostrel91Processor)
};

} // namespace ostrel
