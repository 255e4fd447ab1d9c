#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <optional>

namespace ostrel {

class FilesHost;

// Offline mode, and whether the sound in the editor is one the device holds.
//
// Phases of the mode: online -> offline (work with the device stopped, R0/R1 edited offline, the
// sound the PCM held remembered) -> online (the sound kept for Send to PCM or for the recovery
// offer, the reads re-armed for the route).
// The sound: on the device | editor only (its names and Soft Row from the device map; live edits
// wait for Send to PCM) | editor only and, after going online, awaiting the compare with what the
// PCM sends.
//
// Called by the session's commands (switchOn/switchOff), by whatever gives the editor a new sound
// (the sound's flags) and by the restore of the last session; main thread only.
class OfflineMode {
public:
    // `owner` publishes the mode's changes to the views.
    OfflineMode(SessionContext& context, DeviceLink& link, FilesHost& host, ObservableObject& owner)
        : context_(context), link_(link), host_(host), mode_(owner, false)
    {
    }
    OfflineMode(const OfflineMode&) = delete;
    OfflineMode& operator=(const OfflineMode&) = delete;

    const Published<bool>& mode() const { return mode_; }
    bool isOn() const { return mode_.get(); }
    void switchOn();
    void switchOff();
    void switchTo(bool on) { on ? switchOn() : switchOff(); }
    // The mode as a restored session had it: nothing is stopped or started.
    void restore(bool on) { mode_.setIfChanged(on); }

    // References, so the session's read-only views follow them.
    const bool& soundUsesMap() const { return soundUsesMap_; }
    const bool& soundAwaitsSend() const { return soundAwaitsSend_; }
    const bool& changesAwaitCompare() const { return changesAwaitCompare_; }
    const std::optional<PCMEffect>& soundPCMHeldWhenGoingOffline() const { return soundPCMHeld_; }

    // The device selected a program on its own while offline: the sound it held then is gone, so
    // coming back online keeps the editor's sound for Send to PCM or the compare.
    void deviceChangedProgram(const std::string& description);
    // The editor now holds a sound the device does not (when it holds one): live edits wait for
    // Send to PCM; its names and Soft Row come from the device map.
    void soundBecameEditorOnly();
    // A sound the device never received (true), or the one it plays (false).
    void setSoundIsEditorOnly(bool editorOnly)
    {
        soundUsesMap_ = editorOnly;
        soundAwaitsSend_ = editorOnly;
    }
    void setSoundAwaitsSend(bool awaits) { soundAwaitsSend_ = awaits; }
    void setChangesAwaitCompare(bool awaits) { changesAwaitCompare_ = awaits; }
    // The whole sound reached the device: nothing waits for Send or a compare any more.
    void soundReachedDevice()
    {
        soundAwaitsSend_ = false;
        changesAwaitCompare_ = false;
    }

private:
    SessionContext& context_;
    DeviceLink& link_;
    FilesHost& host_;
    Published<bool> mode_;
    bool soundUsesMap_ = false;
    bool soundAwaitsSend_ = false;
    bool changesAwaitCompare_ = false;
    std::optional<PCMEffect> soundPCMHeld_;
};

} // namespace ostrel
