#pragma once

#include "plugin/shared/Ostrel91PreviewPlayhead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {

// The plug-in's audio processor. The host's audio passes through unchanged. Everything else is
// bookkeeping between the host and the shared side's instance, reached only through the C
// interface: the thirteen host parameters both ways, the factory presets as programs, and the
// saved state passed through unchanged.
class Ostrel91Processor final : public juce::AudioProcessor, private juce::Timer {
public:
    static constexpr int parameterCount = 13;
    static constexpr int timerMilliseconds = 33;
    static constexpr juce::uint32 gestureMilliseconds = 400;

    Ostrel91Processor();
    ~Ostrel91Processor() override;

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

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The shared side's handle, for the editor.
    void* instanceHandle() const { return instance_; }

    // What the shared side's callbacks do, on the message thread.
    void parameterChangedFromInstance(int index, double value, bool notifyHost);
    void snapshotNamesFromInstance(const char* text);
    void stateChangedFromInstance();
    void previewStartFromInstance(const float* left, const float* right, int frameCount, double sampleRate);
    void previewStopFromInstance();
    bool hostIsProcessing() const;

    juce::String snapshotValueText(int value) const;

private:
    void timerCallback() override;
    // The parameter's value for a save, at this moment, on any thread; NaN while nobody set it.
    double savedValue(int index) const;
    // The program the host is shown; -1 before any.
    int shownProgram() const;
    void checkPreviewDelivery();
    std::unique_ptr<Ostrel91Preview> swapPreview(std::unique_ptr<Ostrel91Preview> next);

    const int instanceNumber_;
    // The context the shared side's callbacks carry; detached when this processor goes.
    void* link_ = nullptr;
    void* instance_ = nullptr;
    std::atomic<int> lastReportedProgram_{-1};
    // The program of a project's state the host has just handed over, shown until the next tick
    // learns the restored sound's own; -1 for none.
    std::atomic<int> restoredProgram_{-1};
    std::atomic<int> pendingProgram_{-1};
    std::array<juce::RangedAudioParameter*, parameterCount> hostParameters_{};
    // Atomic: a project's saved values come back on the host's thread while it sets the state.
    std::array<std::atomic<float>, parameterCount> lastExchangedValues_{};
    // Whether anybody has given the parameter a value yet: the host, or the shared side reporting
    // its sound. A save keeps only such values; the others are left to the sound on reopen.
    std::array<std::atomic<bool>, parameterCount> valueIsKnown_{};
    std::array<bool, parameterCount> gestureOpen_{};
    std::array<juce::uint32, parameterCount> gestureDeadlineMs_{};
    mutable std::recursive_mutex snapshotNamesLock_;
    juce::StringArray snapshotNames_;

    std::atomic<int> deliveredFrames_{0};
    int previewFrameCount_ = 0;
    juce::uint32 previewStartMs_ = 0;
    bool previewCheckDone_ = true;
    // Taken by the audio thread with one compare-and-swap and never waited for there.
    std::atomic<int> previewLock_{0};
    std::unique_ptr<Ostrel91Preview> preview_;
    juce::uint32 previewSerialCounter_ = 0;
    Ostrel91PreviewPlayhead playhead_;
    std::atomic<double> hostSampleRate_{48000.0};
    std::atomic<juce::uint32> lastProcessMs_{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Ostrel91Processor)
};

} // namespace ostrel
