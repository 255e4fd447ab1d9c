#pragma once

#include "editor/session/files/DeviceSettings.h"

namespace ostrel {

class EditorSession;

// The editor as the device settings see it: the root owns one and hands it to DeviceSettings.
class EditorSessionDeviceSettingsEditor final : public DeviceSettings::Editor {
public:
    explicit EditorSessionDeviceSettingsEditor(EditorSession& session) : session_(session) {}

    void deviceIDChanged(uint8_t deviceID) override;
    void followTurnedOff() override;

private:
    EditorSession& session_;
};

} // namespace ostrel
