#include "editor/session/files/OfflineMode.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/files/FilesHost.h"

namespace ostrel {

void OfflineMode::switchOn()
{
    if (isOn())
        return;
    host_.stopDeviceWork();
    host_.prepareOfflineRegisterBanks();
    // What the PCM holds is known only while edits were reaching it.
    const auto& sound = context_.effect();
    soundPCMHeld_ = link_.onlineEditing() && !soundAwaitsSend_ ? sound : std::optional<PCMEffect>();
    changesAwaitCompare_ = false;
    mode_ = true;
    soundBecameEditorOnly();
    context_.showStatus("Offline mode: nothing is sent to the PCM. Store fills the offline R0/R1.");
    context_.log("Offline mode on");
}

void OfflineMode::deviceChangedProgram(const std::string& description)
{
    if (!isOn() || !soundPCMHeld_)
        return;
    soundPCMHeld_.reset();
    context_.log("Offline mode: the PCM selected another program (" + description +
                 "); the sound it held when the editor went offline is no longer its own");
}

void OfflineMode::soundBecameEditorOnly()
{
    if (!context_.effect())
        return;
    setSoundIsEditorOnly(true);
    host_.takeSoundMetadataFromMap();
}

void OfflineMode::switchOff()
{
    if (!isOn())
        return;
    mode_ = false;
    const auto& sound = context_.effect();
    if (soundPCMHeld_ && sound && isSameSound(*soundPCMHeld_, *sound, context_.deviceMap()))
        soundAwaitsSend_ = false;
    soundPCMHeld_.reset();
    if (soundAwaitsSend_ && sound)
        changesAwaitCompare_ = true;
    else
        host_.keepSoundForRecovery();
    context_.showStatus(sound && soundAwaitsSend_
                            ? "Online. The editor keeps its sound; Send puts it into the PCM, Read PCM replaces it."
                            : "Online.");
    context_.log("Offline mode off");
    host_.rearmReadsForRoute();
}

} // namespace ostrel
