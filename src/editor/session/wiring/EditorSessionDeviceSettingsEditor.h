#pragma once

#include "editor/session/files/DeviceSettings.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The editor as the device settings see it: the root owns one and hands it to DeviceSettings.
class EditorSessionDeviceSettingsEditor final : public DeviceSettings::Editor {
public:
    EditorSessionDeviceSettingsEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    void deviceIDChanged(uint8_t deviceID) override;
    void followTurnedOff() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
