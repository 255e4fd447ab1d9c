#pragma once

#include "editor/preview/IRPreviewAudioOutput.h"
#include "editor/preview/IRPreviewPlaybackCursor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {

// The preview's sound output: the machine's default output device through JUCE's device manager.
// The device is opened on the first playback and closed whenever the preview pauses, so it is held
// only while a preview sounds. The audio thread takes the clip only with a try-lock: when the main
// thread holds it, that block is silent rather than late.
class JuceIRPreviewAudioOutput final : public IRPreviewAudioOutput,
                                       private juce::AudioIODeviceCallback,
                                       private juce::AsyncUpdater {
public:
    JuceIRPreviewAudioOutput();
    ~JuceIRPreviewAudioOutput() override;

    bool load(std::shared_ptr<const IRPreviewClip> clip) override;
    bool isRunning() const override;
    std::optional<std::string> start() override;
    void stopPlayback() override;
    void play(std::function<void()> finished) override;
    void pause() override;

private:
    void audioDeviceIOCallbackWithContext(const float* const* input, int inputChannels, float* const* output,
                                          int outputChannels, int frames,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void handleAsyncUpdate() override;

    juce::AudioDeviceManager devices_;
    bool initialised_ = false;
    bool callbackAdded_ = false;
    std::shared_ptr<const IRPreviewClip> loaded_;

    std::mutex mutex_; // guards what follows; the audio thread only tries it
    IRPreviewPlaybackCursor cursor_;
    std::function<void()> finished_;
    std::function<void()> completed_; // played back, waiting for the message thread
    double deviceRate_ = 0;
};

} // namespace ostrel
