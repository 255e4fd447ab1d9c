/*
 * Plays one clip at a time on the default output device. load() keeps the clip, start() opens the
 * device and registers the callback, and play() puts a cursor on the clip, which the audio thread
 * renders block by block. When the cursor reports the end, the handler moves from finished_ to
 * completed_ under the mutex, and an async update calls it on the message thread.
 */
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
    // The next play() picks this up; a cursor already under way keeps the clip it was made with.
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
        // Set only after success, so a failed opening goes through the full initialisation again
        // on the next start.
        initialised_ = true;
    } else if (!devices_.getCurrentAudioDevice()) {
        // pause() closes the device but leaves the manager initialised, so the last device is
        // simply reopened.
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
        // A new setup can replace the device object, so the old pointer must not be used any
        // further.
        device = devices_.getCurrentAudioDevice();
        if (!device)
            return std::string("the audio output device could not be opened");
    }
    if (!callbackAdded_) {
        // JUCE calls audioDeviceAboutToStart() from here when a device is open, so deviceRate_ is
        // known before play() builds a cursor with it.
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
    cursor_ = {};
    finished_ = nullptr;
}

void JuceIRPreviewAudioOutput::play(std::function<void()> finished)
{
    std::lock_guard lock(mutex_);
    completed_ = nullptr; // news of an earlier clip is stale now
    cursor_ = IRPreviewPlaybackCursor(loaded_, deviceRate_);
    finished_ = std::move(finished);
}

void JuceIRPreviewAudioOutput::pause()
{
    devices_.closeAudioDevice();
}

void JuceIRPreviewAudioOutput::audioDeviceIOCallbackWithContext(const float* const*, int, float* const* output,
                                                                int outputChannels, int frames,
                                                                const juce::AudioIODeviceCallbackContext&)
{
    // Silence comes first, because the early return below leaves the buffers as they are.
    for (int channel = 0; channel < outputChannels; ++channel)
        if (output[channel])
            std::fill_n(output[channel], frames, 0.0f);

    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (cursor_.render(output, outputChannels, frames)) {
        // Nothing is freed on this thread: the clip stays with the cursor until the next stop or
        // play, and the slot for the news was emptied by play().
        completed_ = std::move(finished_);
        triggerAsyncUpdate();
    }
}

void JuceIRPreviewAudioOutput::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    std::lock_guard lock(mutex_);
    deviceRate_ = device->getCurrentSampleRate();
    cursor_.setDeviceRate(deviceRate_);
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
    // Called with the mutex released: the handler may call play() or stopPlayback(), which lock it
    // again and would deadlock.
    if (completed)
        completed();
}

} // namespace ostrel
