#pragma once

#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91OfflineProject.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class FilesHost;
class SoundOpenings;

// R0 and R1 as the offline banks hold them: what the PCM sent, each bank filled up to its 50
// programs with empty registers, and a bank the PCM never sent as 50 empty registers.
std::map<uint8_t, PCM91SnapshotBank> makeOfflineRegisterBanks(const std::map<uint8_t, PCM91SnapshotBank>& received);
// The factory preset a Native Preset was made from, as the Library names it.
PCMLibraryPreset nativePresetBase(const PCM91NativePreset& preset);

// The documents the user saves from the editor, and the one file kind that opens as either of two
// things: Offline Presets, Offline Projects, PCM Backups, Snapshot sets, Native Presets and the
// SysEx export.
//
// Phases: none of its own. Every call builds a document from what the editor holds now, or refuses
// with the reason shown (no sound, no factory starting point, no captured Snapshot).
//
// Called by the document commands of the windows through the session; main thread only.
class SessionDocuments {
public:
    // `context`, `link`, `host` and `openings` (where an opened backup goes) must outlive the documents
    // (the session owns all five).
    SessionDocuments(SessionContext& context, DeviceLink& link, FilesHost& host, SoundOpenings& openings)
        : context_(context), link_(link), host_(host), openings_(openings)
    {
    }
    SessionDocuments(const SessionDocuments&) = delete;
    SessionDocuments& operator=(const SessionDocuments&) = delete;

    // None without a sound.
    std::optional<PresetFileDocument> offlinePreset() const;
    // Always: the sound when there is one, and both offline banks.
    PCM91OfflineProject offlineProject() const;
    // None with neither a sound nor a received bank.
    std::optional<SnapshotFileDocument> pcmBackup() const;
    // None, with the reason shown, before any Snapshot was captured; the captured ones in slot order.
    std::optional<SnapshotSetFileDocument> snapshotSetForSaving();
    int capturedSnapshotCount() const;
    // None, with the reason shown, for a sound without a factory starting point.
    std::optional<NativePresetFileDocument> nativePresetForSaving();
    // One edit-buffer dump; throws DocumentError (no such file) without a sound.
    std::vector<uint8_t> sysExExport() const;
    // Opens a PCM Backup, else a Snapshot set; throws DocumentError (file-read-corrupt) for neither.
    void openBackupOrSnapshotSet(std::span<const uint8_t> bytes);

private:
    SessionContext& context_;
    DeviceLink& link_;
    FilesHost& host_;
    SoundOpenings& openings_;
};

} // namespace ostrel
