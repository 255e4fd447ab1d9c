#pragma once

#include "plugin/shared/Ostrel91Bridge.h"

#include <functional>
#include <string>

namespace ostrel {

class Ostrel91ControlCoordinator;
struct IRPreviewClip;

// Where an instance's processor takes an impulse-response preview: its context and the two
// callbacks that start and stop playing through the host, and whether the host runs its audio.
struct Ostrel91PreviewSink {
    void* context = nullptr;
    ostrel91_preview_start startCallback = nullptr;
    ostrel91_preview_stop stopCallback = nullptr;
    ostrel91_host_is_processing hostIsProcessingQuery = nullptr;

    // Channel 0 is left, channel 1 right (channel 0 again for a single channel); the shorter
    // length is the frame count. No channels: nothing.
    void start(const IRPreviewClip& clip) const;
    void stop() const;
};

// Offers a rendered preview to the instance that drives the device; true when it took the clip
// and plays it through the DAW, false when the system's audio output is to play it. Says which
// through `log`.
bool ostrel91RoutePreviewThroughPlugin(const Ostrel91ControlCoordinator& coordinator, const IRPreviewClip& clip,
                                       const std::function<void(const std::string&)>& log);
// The preview player stopped: so does the driving instance's output.
void ostrel91StopPluginPreview(const Ostrel91ControlCoordinator& coordinator);

} // namespace ostrel
