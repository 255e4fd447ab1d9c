#pragma once

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/PCM91OfflineProject.h"
#include "editor/documents/PCM91Snapshot.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/NativePresetRecallRequest.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/files/FilesHost.h"
#include "platform/UUID.h"
#include "protocol/PCM91PresetDocument.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMImportedDump.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A sound the editor takes over from somewhere other than the device's own reply: what it is, where
// it came from, and how the editor treats it from now on.
struct OpenedSound {
    std::optional<PCMEffect> effect; // as the editor will hold it (a Controls Mix lock already applied)
    PCMProductID product = PCMProductID::pcm91;
    // The factory preset or register it was made from: the Creative return and the factory base.
    std::optional<PCMLibraryPreset> base;
    // The Library entry it shows as loaded.
    std::optional<PCMLibraryPreset> loaded;
    // What edits are measured against: a project's sound shows as the modification of its factory preset.
    std::optional<PCMEffect> baseline;
    // In the user's words, for the log: what Creative work and the start-up read stopped for.
    std::string cancelReason;
    std::string retireReason;
    // An open that is one step of the Edit History (a bank preset chosen while offline) keeps the
    // history and is undone as one; every other open starts a history of its own.
    std::optional<std::string> undoLabel;
    // A Native Preset whose base is about to be recalled holds the device from the moment the
    // history is reset: set in the same step, before anything asks whether the device has settled.
    std::optional<UUID> nativeRecallID;
    // The sound lives in the editor only: live edits wait for Send to PCM, and its names and Soft
    // Row come from the device map. An online Native Preset's sound does not: its recall brings
    // the device along.
    bool offlineSound = false;
    std::string catalogStatus = "Using offline parameter catalog";
};

// Opening sounds the device did not send: an Offline Preset, a Native Preset, a bank preset from
// the device map or the offline R0/R1 while offline, a PCM Backup, an Offline Project, and an
// imported dump file. Every opening ends in one adoption of the sound by the editor.
//
// Phases: none of its own. Each call is gated by the operation arbiter (except a bank preset,
// which only offline mode reaches), adopts the sound, and says what happened in the status line
// and the log. A Native Preset then hands over to its recall on the device.
//
// Called by the document and Library commands through the session; main thread only.
class SoundOpenings {
public:
    // `context`, `link` and `host` must outlive the openings (the session owns all four).
    SoundOpenings(SessionContext& context, DeviceLink& link, FilesHost& host)
        : context_(context), link_(link), host_(host)
    {
    }
    SoundOpenings(const SoundOpenings&) = delete;
    SoundOpenings& operator=(const SoundOpenings&) = delete;

    void openOfflinePreset(const PCM91PresetDocument& document);
    // `opened` runs once the editor holds the sound, before its base is recalled on the device.
    void openNativePreset(const PCM91NativePreset& preset, const std::function<void()>& opened);
    // While offline: a factory preset from the device map, a register from the offline R0/R1.
    // `completion` runs only when the preset opened.
    void openOfflineBankPreset(const PCMLibraryPreset& preset, const std::function<void()>& completion);
    void openPCMBackup(const PCM91Snapshot& backup);
    // Switches offline mode on, takes the project's R0/R1 and its sound.
    void openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName);
    void importDumpFile(const PCMImportedDump& imported);

private:
    SessionContext& context_;
    DeviceLink& link_;
    FilesHost& host_;
};

} // namespace ostrel
