#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PersistedEditorSession.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/OfflineMode.h"
#include "platform/Published.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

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
    // What the record reads of the editor, and where a restored record goes.
    class Editor {
    public:
        virtual ~Editor() = default;

        // ---- Building
        // The editor as a recorded state, and the one a running Creative action captured before it
        // changed the sound (none when no action runs or it captured nothing).
        virtual EditorHistoryState currentState() const = 0;
        virtual std::optional<EditorHistoryState> stateBeforeCreativeAction() const = 0;
        virtual bool isDirty() const = 0;
        virtual const std::optional<PCMEffect>& savedModifiedEffect() const = 0;
        // The factory preset the edited sound was found to modify.
        virtual std::optional<PCMLibraryPreset> foundFactoryOrigin() const = 0;
        // Where the state's sound can be loaded again, when the editor knows it.
        virtual std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState& state) const = 0;
        // The one Library place the snapshots of `sound` were made from; none when they disagree.
        virtual std::optional<PCMLibraryPreset>
        uniqueSnapshotBase(const std::optional<PCMEffect>& sound,
                           const std::vector<PCM91ComparisonSnapshot>& snapshots) const = 0;
        virtual bool controlsMixLocked() const = 0;
        virtual const std::string& comparisonSnapshotSetName() const = 0;
        virtual const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const = 0;
        // R0 and R1 as edited offline, in bank order; none before offline mode made them.
        virtual std::optional<std::vector<PCM91SnapshotBank>> offlineRegisterBanks() const = 0;

        // ---- Applying
        // The sound, the baseline it is compared with, and the modified copy the user saved.
        virtual void restoreSound(const std::optional<PCMEffect>& sound, const std::optional<PCMEffect>& baseline,
                                  const std::optional<PCMEffect>& savedModified) = 0;
        // `baseline` was found to modify `preset`, when the device map still holds that preset.
        virtual void restoreFoundFactoryOrigin(const PCMEffect& baseline, const PCMLibraryPreset& preset) = 0;
        virtual void restoreSourceProduct(PCMProductID product) = 0;
        virtual void setControlsMixLocked(bool locked) = 0;
        // Nothing is loaded or known of the device any more; a Creative action's Undo returns to
        // `returnLocation`, which is also the factory base when it is a factory preset.
        virtual void restoreProvenance(const std::optional<PCMLibraryPreset>& returnLocation) = 0;
        virtual void restoreOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) = 0;
        virtual void restoreComparisonSnapshots(const std::string& setName,
                                                std::vector<std::optional<PCM91ComparisonSnapshot>> slots) = 0;
        virtual void setIsDirty(bool dirty) = 0;
        // The history starts afresh and no preset operation is left running.
        virtual void resetHistory() = 0;
        // What the device told of the parameters is forgotten; `status` is the discovery's line.
        virtual void forgetDeviceMetadata(const std::string& status) = 0;
        // The cards from the offline catalogue; the Soft Row from the device map too when `fromMap`.
        virtual void rebuildMetadata(bool fromMap) = 0;
        virtual void refreshSnapshotStatus() = 0;
        // The restored sound, which the device had, is kept for the start-up read to compare.
        virtual void keepEditForStartupRead() = 0;
    };

    static constexpr const char* restoredStatus =
        "Restored the last editing session. Use Read PCM to replace it with the hardware Current Edit Buffer.";
    static constexpr const char* restoredOfflineStatus =
        "Restored the offline sound. Edits stay in the editor until Send to PCM; Read PCM replaces it with the "
        "PCM's sound.";

    // All five must outlive the record (the session owns them); `owner` announces the published change.
    SavedSessionRecord(SessionContext& context, Editor& editor, OfflineMode& offline, DeviceSettings& settings,
                       ObservableObject& owner)
        : context_(context), editor_(editor), offline_(offline), settings_(settings), restored_(owner, false)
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
    Editor& editor_;
    OfflineMode& offline_;
    DeviceSettings& settings_;
    Published<bool> restored_;
};

} // namespace ostrel
