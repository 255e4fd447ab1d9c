/*
 * Stores a changed device setting first and then tells the host about a new Device ID or Follow
 * being off, so the host can already read the new value here.
 */
#include "editor/session/files/DeviceSettings.h"

#include "editor/session/files/FilesHost.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

void DeviceSettings::setDeviceID(int deviceID)
{
    if (deviceID == this->deviceID())
        return;
    if (deviceID < 0 || deviceID > 255) {
        context_.log(fmt::format("Ignored Device ID {}; kept Device ID {}", deviceID, this->deviceID()));
        return;
    }
    deviceID_ = deviceID;
    host_.deviceIDChanged(uint8_t(deviceID));
}

void DeviceSettings::setFollowHardwareChanges(bool on)
{
    // The host is told on every call with false, even when Follow was off already.
    followHardwareChanges_.setIfChanged(on);
    if (!on)
        host_.followTurnedOff();
}

void DeviceSettings::restore(int64_t deviceID, int64_t midiChannel, int64_t adjustFeedbackCC, bool onlineEditing,
                             bool followHardwareChanges)
{
    // Clamping before the cast keeps a huge saved number from wrapping; 300 becomes 127, so
    // setDeviceID never refuses it.
    setDeviceID(int(std::clamp<int64_t>(deviceID, 0, 127)));
    midiChannel_ = int(std::clamp<int64_t>(midiChannel, 1, 16));
    adjustFeedbackCC_ = int(std::clamp<int64_t>(adjustFeedbackCC, 1, 119));
    onlineEditing_ = onlineEditing;
    followHardwareChanges_ = followHardwareChanges;
    if (!followHardwareChanges)
        host_.followTurnedOff();
}

} // namespace ostrel
