#pragma once

#include "editor/session/core/SessionContext.h"
#include "platform/Published.h"

#include <cstdint>

namespace ostrel {

class FilesHost;

// The settings under Device: the Device ID every message carries, the MIDI channel of program
// changes, the controller that reports ADJUST, whether edits go to the device as they happen, and
// whether the editor follows programs selected on the front panel.
//
// Phases: none of their own. A new Device ID makes what was learned under the old one worthless,
// so the editor forgets it; switching Follow off ends a follow read that waits.
//
// Called by the Device commands, by the saved session record and by whatever addresses the
// device; main thread only.
class DeviceSettings {
public:
    // `owner` publishes the settings' changes to the views.
    DeviceSettings(SessionContext& context, FilesHost& host, ObservableObject& owner)
        : context_(context), host_(host), deviceID_(owner, 0), midiChannel_(owner, 1), adjustFeedbackCC_(owner, 1),
          onlineEditing_(owner, true), followHardwareChanges_(owner, true)
    {
    }
    DeviceSettings(const DeviceSettings&) = delete;
    DeviceSettings& operator=(const DeviceSettings&) = delete;

    int deviceID() const { return deviceID_.get(); }
    int midiChannel() const { return midiChannel_.get(); }
    int adjustFeedbackCC() const { return adjustFeedbackCC_.get(); }
    bool onlineEditing() const { return onlineEditing_.get(); }
    bool followHardwareChanges() const { return followHardwareChanges_.get(); }

    // The properties themselves, for the views that observe them.
    Published<int>& publishedDeviceID() { return deviceID_; }
    Published<int>& publishedMidiChannel() { return midiChannel_; }
    Published<int>& publishedAdjustFeedbackCC() { return adjustFeedbackCC_; }
    Published<bool>& publishedOnlineEditing() { return onlineEditing_; }
    Published<bool>& publishedFollowHardwareChanges() { return followHardwareChanges_; }

    // One byte on the wire: any other ID, such as that of a damaged backup, is logged and ignored.
    void setDeviceID(int deviceID);
    void setMidiChannel(int channel) { midiChannel_.setIfChanged(channel); }
    void setAdjustFeedbackCC(int controller) { adjustFeedbackCC_.setIfChanged(controller); }
    void setOnlineEditing(bool on) { onlineEditing_.setIfChanged(on); }
    void setFollowHardwareChanges(bool on);

    // The settings a saved session gives back, each brought into its range: Device ID 0-127,
    // MIDI channel 1-16, controller 1-119.
    void restore(int64_t deviceID, int64_t midiChannel, int64_t adjustFeedbackCC, bool onlineEditing,
                 bool followHardwareChanges);

private:
    SessionContext& context_;
    FilesHost& host_;
    Published<int> deviceID_;
    Published<int> midiChannel_;
    Published<int> adjustFeedbackCC_;
    Published<bool> onlineEditing_;
    Published<bool> followHardwareChanges_;
};

} // namespace ostrel
