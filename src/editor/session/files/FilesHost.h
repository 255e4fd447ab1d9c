#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91SnapshotBank.h"
#include "editor/documents/PCM91SnapshotSet.h"
#include "editor/session/core/NativePresetRecallRequest.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PersistedEditorSession.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/Published.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ostrel {

struct OpenedSound;

// Everything the session file, the saved session record, the documents, the openings of sounds,
// Offline mode and the device settings ask of the rest of the session (the device's own state they
// read through DeviceLink). The session implements it once (EditorSessionFilesHost); the tests
// hand the classes a fake.
class FilesHost {
public:
    virtual ~FilesHost() = default;

    // ---- The session file
    // The editor's content as a record, and a record of a version this program reads taken back.
    virtual PersistedEditorSession recordSession(TimePoint savedAt) const = 0;
    virtual void applySessionRecord(const PersistedEditorSession& record) = 0;
    // Runs `changed` on a later turn of the main queue after each change the editor announces,
    // until the subscription goes.
    virtual Subscription observeChanges(std::function<void()> changed) = 0;

    // ---- Where the sound came from
    // The factory bank and program the sound was made from, when known.
    virtual std::optional<std::pair<uint8_t, uint8_t>> activeFactoryBase() const = 0;
    // The factory preset under the sound, by name, for a Native Preset.
    virtual std::optional<PCMLibraryPreset> currentSoundPresetLocation() const = 0;
    // The factory preset the edited sound was found to modify.
    virtual std::optional<PCMLibraryPreset> foundFactoryOrigin() const = 0;

    // ---- The edited sound and its history
    // The state a running Creative action captured before it changed the sound (none when no
    // action runs or it captured nothing).
    virtual std::optional<EditorHistoryState> stateBeforeCreativeAction() const = 0;
    virtual bool isDirty() const = 0;
    // The user's Controls Mix lock.
    virtual bool controlsMixLocked() const = 0;
    virtual void setControlsMixLocked(bool locked) = 0;
    // The history starts afresh and no preset operation is left running.
    virtual void resetHistory() = 0;

    // ---- Opening a sound
    // The one sequence every opening ends in: Creative work and the start-up read stop, the
    // history starts anew (or records the open as one step), and the sound with its origin,
    // product, baseline and catalog replaces what the editor held.
    virtual void adoptOpenedSound(const OpenedSound& sound) = 0;
    // A factory preset's sound from the device map; none without a map or the preset.
    virtual std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const = 0;
    // A Native Preset recall that no transition carries any more no longer holds the device.
    virtual void dropStaleNativePresetRecall() = 0;
    // Offline, without a route or on a route not proven to be a VOR 91, says so and stops.
    virtual void recallNativePreset(NativePresetRecallRequest request) = 0;

    // ---- The registers and the Library
    // R0/R1 as last received from the PCM, and as edited offline (empty until offline mode), the
    // latter also in bank order (none before offline mode made them).
    virtual const std::map<uint8_t, PCM91SnapshotBank>& receivedRegisterBanks() const = 0;
    virtual const std::map<uint8_t, PCM91SnapshotBank>& offlineRegisterBanks() const = 0;
    virtual std::optional<std::vector<PCM91SnapshotBank>> orderedOfflineRegisterBanks() const = 0;
    virtual void setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks) = 0;
    // The offline R0/R1 start, once, as what the PCM last sent.
    virtual void prepareOfflineRegisterBanks() = 0;
    // A register's sound as the offline R0/R1 hold it; none for an empty register.
    virtual std::optional<PCMEffect> offlineRegisterEffect(uint8_t bank, uint8_t program) const = 0;
    // The Library shows the factory banks and, in this order, the backup's R0/R1.
    virtual void showBackupInLibrary(const std::vector<PCM91SnapshotBank>& registerBanks) = 0;
    virtual void setLibraryStatus(const std::string& text) = 0;
    virtual void acceptEffectBankDump(const PCMEffectBankDump& dump) = 0;

    // ---- Comparison snapshots
    virtual const std::vector<std::optional<PCM91ComparisonSnapshot>>& comparisonSnapshots() const = 0;
    virtual const std::string& comparisonSnapshotSetName() const = 0;
    virtual void loadComparisonSnapshotSet(const PCM91SnapshotSet& set) = 0;
    virtual void restoreComparisonSnapshots(const std::string& setName,
                                            std::vector<std::optional<PCM91ComparisonSnapshot>> slots) = 0;
    // The one Library place the snapshots of `sound` were made from; none when they disagree.
    virtual std::optional<PCMLibraryPreset>
    uniqueSnapshotBase(const std::optional<PCMEffect>& sound,
                       const std::vector<PCM91ComparisonSnapshot>& snapshots) const = 0;

    // ---- Restoring a saved session
    // The sound, the baseline it is compared with, and the modified copy the user saved.
    virtual void restoreSound(const std::optional<PCMEffect>& sound, const std::optional<PCMEffect>& baseline,
                              const std::optional<PCMEffect>& savedModified) = 0;
    // `baseline` was found to modify `preset`, when the device map still holds that preset.
    virtual void restoreFoundFactoryOrigin(const PCMEffect& baseline, const PCMLibraryPreset& preset) = 0;
    virtual void restoreSourceProduct(PCMProductID product) = 0;
    // Nothing is loaded or known of the device any more; a Creative action's Undo returns to
    // `returnLocation`, which is also the factory base when it is a factory preset.
    virtual void restoreProvenance(const std::optional<PCMLibraryPreset>& returnLocation) = 0;
    // What the device told of the parameters is forgotten; `status` is the discovery's line.
    virtual void forgetDeviceMetadata(const std::string& status) = 0;
    // The cards from the offline catalogue; the Soft Row from the device map too when `fromMap`.
    virtual void rebuildMetadata(bool fromMap) = 0;
    // The restored sound, which the device had, is kept for the start-up read to compare.
    virtual void keepEditForStartupRead() = 0;

    // ---- Offline mode
    virtual void setOfflineMode(bool on) = 0;
    // Everything that talks to the device stops: the automatic and start-up reads, preset
    // operations, register-bank reads, competing requests and a Library scan.
    virtual void stopDeviceWork() = 0;
    // The sound's names, values and Soft Row come from the device map from now on.
    virtual void takeSoundMetadataFromMap() = 0;
    // Back online with a sound the PCM may have lost: kept for the recovery offer.
    virtual void keepSoundForRecovery() = 0;
    // Back online: the route's automatic read may run again.
    virtual void rearmReadsForRoute() = 0;

    // ---- The device settings
    // Messages now carry `deviceID`: the route is verified again and what the old ID taught
    // (metadata, product probes, Creative starts waiting for one) is dropped.
    virtual void deviceIDChanged(uint8_t deviceID) = 0;
    // Follow is off: a follow read that waits is cancelled.
    virtual void followTurnedOff() = 0;
};

} // namespace ostrel
