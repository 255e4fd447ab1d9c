#include "ui/preview/JuceIRPreviewAudioOutput.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

JuceIRPreviewAudioOutput::JuceIRPreviewAudioOutput() = default;

JuceIRPreviewAudioOutput::~JuceIRPreviewAudioOutput()
{
    cancelPendingUpdate();
    if (callbackAdded_)
        devices_.removeAudioCallback(this);
    devices_.closeAudioDevice();
}

bool JuceIRPreviewAudioOutput::load(std::shared_ptr<const IRPreviewClip> clip)
{
    // A buffer needs at least one frame, a channel and a rate.
    if (!clip || clip->channels.empty() || clip->longestChannel() == 0 || !(clip->sampleRate > 0))
        return false;
    loaded_ = std::move(clip);
    return true;
}

bool JuceIRPreviewAudioOutput::isRunning() const
{
    auto* device = devices_.getCurrentAudioDevice();
    return device && device->isPlaying();
}

std::optional<std::string> JuceIRPreviewAudioOutput::start()
{
    if (!initialised_) {
        const auto error = devices_.initialiseWithDefaultDevices(0, 2);
        if (error.isNotEmpty())
            return error.toStdString();
        initialised_ = true;
    } else if (!devices_.getCurrentAudioDevice()) {
        devices_.restartLastAudioDevice();
    }
    auto* device = devices_.getCurrentAudioDevice();
    if (!device)
        return std::string("no audio output device is available");
    // The clip's own rate when the device offers it; otherwise the callback converts.
    if (loaded_ && device->getCurrentSampleRate() != loaded_->sampleRate &&
        device->getAvailableSampleRates().contains(loaded_->sampleRate)) {
        auto setup = devices_.getAudioDeviceSetup();
        setup.sampleRate = loaded_->sampleRate;
        devices_.setAudioDeviceSetup(setup, false);
        device = devices_.getCurrentAudioDevice();
        if (!device)
            return std::string("the audio output device could not be opened");
    }
    if (!callbackAdded_) {
        devices_.addAudioCallback(this);
        callbackAdded_ = true;
    }
    if (!device->isPlaying())
        return device->getLastError().isNotEmpty() ? device->getLastError().toStdString()
                                                   : std::string("the audio output device did not start");
    return std::nullopt;
}

void JuceIRPreviewAudioOutput::stopPlayback()
{
    std::lock_guard lock(mutex_);
    playback_ = {};
}

void JuceIRPreviewAudioOutput::play(std::function<void()> finished)
{
    std::lock_guard lock(mutex_);
    completed_ = nullptr; // news of an earlier clip is stale now
    playback_ = {};
    playback_.clip = loaded_;
    playback_.position = 0;
    playback_.step = loaded_ ? stepFor(*loaded_) : 1;
    playback_.finished = std::move(finished);
}

void JuceIRPreviewAudioOutput::pause()
{
    devices_.closeAudioDevice();
}

double JuceIRPreviewAudioOutput::stepFor(const IRPreviewClip& clip) const
{
    return deviceRate_ > 0 ? clip.sampleRate / deviceRate_ : 1.0;
}

void JuceIRPreviewAudioOutput::audioDeviceIOCallbackWithContext(const float* const*, int, float* const* output,
                                                                int outputChannels, int frames,
                                                                const juce::AudioIODeviceCallbackContext&)
{
    for (int channel = 0; channel < outputChannels; ++channel)
        if (output[channel])
            std::fill_n(output[channel], frames, 0.0f);

    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !playback_.clip || playback_.done)
        return;
    const auto& clip = *playback_.clip;
    const auto length = double(clip.longestChannel());
    for (int channel = 0; channel < outputChannels; ++channel) {
        if (!output[channel])
            continue;
        const auto& source = clip.channels[std::min(size_t(channel), clip.channels.size() - 1)];
        double position = playback_.position;
        for (int frame = 0; frame < frames && position < length; ++frame, position += playback_.step) {
            // Linear interpolation between neighbouring frames when the device runs at another rate.
            const auto index = size_t(position);
            const double fraction = position - double(index);
            const float a = index < source.size() ? source[index] : 0.0f;
            const float b = index + 1 < source.size() ? source[index + 1] : 0.0f;
            output[channel][frame] = float(a + (b - a) * fraction);
        }
    }
    playback_.position += playback_.step * frames;
    if (playback_.position >= length) {
        // Nothing is freed on this thread: the clip stays until the next stop or play, and the
        // slot for the news was emptied by play().
        playback_.done = true;
        completed_ = std::move(playback_.finished);
        triggerAsyncUpdate();
    }
}

void JuceIRPreviewAudioOutput::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    std::lock_guard lock(mutex_);
    deviceRate_ = device->getCurrentSampleRate();
    if (playback_.clip)
        playback_.step = stepFor(*playback_.clip);
}

void JuceIRPreviewAudioOutput::audioDeviceStopped() {}

void JuceIRPreviewAudioOutput::handleAsyncUpdate()
{
    std::function<void()> completed;
    {
        std::lock_guard lock(mutex_);
        completed = std::move(completed_);
        completed_ = nullptr;
    }
    if (completed)
        completed();
}

} // namespace ostrel
