#include "editor/session/EditorSessionDeviceSettingsEditor.h"

#include "editor/session/EditorSession.h"

#include <utility>

namespace ostrel {

void EditorSessionDeviceSettingsEditor::deviceIDChanged(uint8_t deviceID)
{
    auto& s = session_;
    s.transport().routeVerificationConfigurationDidChange(deviceID);
    s.creativeProductProbe().cancel("the Device ID changed");
    s.creativeStartup().cancelParkedStart("the Device ID changed");
    // Whatever was learned under the old ID belongs to another device; late replies stay quarantined.
    s.metadataResets().forgetEverythingLearned();
    s.metadataCatalog().rebuild();
}

void EditorSessionDeviceSettingsEditor::followTurnedOff()
{
    if (session_.followHardwareChanges() || !session_.programSelection().cancelFollowRead())
        return;
    session_.randomParameters().followTurnedOff();
}

} // namespace ostrel
