#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PersistedEditorSession.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/Published.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class OfflineMode;
class DeviceSettings;
class FilesHost;

// The editing session as one record: what the session file and the plug-in's saved state keep,
// built from what the editor holds and given back to it at start-up.
//
// Phases: none of its own. Building reads the editor (the state from before a running Creative
// action when it captured one); applying replaces the sound, its settings, provenance, snapshots
// and offline banks, starts the history afresh and shows the restored sound with the device map's
// catalogue until the device is read. Once a record with a sound was applied, the session says
// it was restored.
//
// Called by the session file (LastSessionFile, through the root) and the plug-in's state; read
// by the start-up search through the root; main thread only.
class SavedSessionRecord {
public:
    static constexpr const char* restoredStatus =
        "Restored the last editing session. Use Read PCM to replace it with the hardware Current Edit Buffer.";
    static constexpr const char* restoredOfflineStatus =
        "Restored the offline sound. Edits stay in the editor until Send to PCM; Read PCM replaces it with the "
        "PCM's sound.";

    // All five must outlive the record (the session owns them); `owner` announces the published change.
    SavedSessionRecord(SessionContext& context, FilesHost& host, OfflineMode& offline, DeviceSettings& settings,
                       ObservableObject& owner)
        : context_(context), host_(host), offline_(offline), settings_(settings), restored_(owner, false)
    {
    }
    SavedSessionRecord(const SavedSessionRecord&) = delete;
    SavedSessionRecord& operator=(const SavedSessionRecord&) = delete;

    PersistedEditorSession build(TimePoint savedAt) const;
    // Gives a record of a version this program reads back to the editor.
    void apply(const PersistedEditorSession& record);

    // Where a Creative action's Undo returns to from `state`, as the record keeps it.
    std::optional<PCMLibraryPreset> creativeReturnBase(const EditorHistoryState& state) const;
    // The same, read back from `record`; a version 1 record names it through the loaded preset or
    // the factory base.
    std::optional<PCMLibraryPreset> restoredCreativeReturnLocation(const PersistedEditorSession& record) const;
    // A record with a sound was applied: the session goes on from the last one.
    bool restoredLastSession() const { return restored_.get(); }
    Published<bool>& publishedRestoredLastSession() { return restored_; }

private:
    SessionContext& context_;
    FilesHost& host_;
    OfflineMode& offline_;
    DeviceSettings& settings_;
    Published<bool> restored_;
};

} // namespace ostrel
