/*
 * Carries two changes of the device settings into the session. A new Device ID ends Creative work
 * begun under the old one and discards learned metadata; turning off following ends the read it
 * had caused.
 */
#include "editor/session/wiring/EditorSessionDeviceSettingsEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataResets.h"
#include <utility>

namespace ostrel {

void EditorSessionDeviceSettingsEditor::deviceIDChanged(uint8_t deviceID)
{
    auto& s = session_;
    s.transport().routeVerificationConfigurationDidChange(deviceID);
    parts_.creative.productProbe().cancel("the Device ID changed");
    parts_.creative.startup().cancelParkedStart("the Device ID changed");
    // Whatever was learned under the old ID belongs to another device; late replies stay quarantined.
    parts_.metadata.resets().forgetEverythingLearned();
    s.parts().metadata.catalog().rebuild();
}

void EditorSessionDeviceSettingsEditor::followTurnedOff()
{
    // cancelFollowRead acts as well as answers, so it must stay second: it runs once following is
    // off, and Random Parameters hears of it if a read was cancelled.
    if (parts_.settings.followHardwareChanges() || !parts_.programSelection.cancelFollowRead())
        return;
    parts_.creative.randomParameters().followTurnedOff();
}

} // namespace ostrel
