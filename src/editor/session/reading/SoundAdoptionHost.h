#pragma once

#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/core/LibraryLoadInFlight.h"
#include "editor/session/core/SelectedEndpoints.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/reading/ReadingRecords.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMSysExHeader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// What the adoption of a Current Edit Buffer reply and the baseline it gives the sound ask of the
// rest of the session: the sound's identity and factory origin, the history it starts, the live
// metadata it moves, the Creative and start-up actions it lets go on. Part of ReadingHost.
class SoundAdoptionHost {
public:
    virtual ~SoundAdoptionHost() = default;

    // ---- The Library and its loads
    // The slot as the Library lists it, else an unnamed one; as the Library lists it, or none.
    virtual std::optional<PCMLibraryPreset> libraryPreset(uint8_t bank, uint8_t program) const = 0;

    // ---- The Creative actions and the start-up actions waiting for the device's state
    // The Creative action in flight, as a reply sees it.
    virtual std::optional<CreativeActionInFlight> creativeAction() const = 0;
    // The sound the Creative action's load brought, and the Controls Mix it keeps.
    virtual void creativeLoadArrived(const PCMEffect& sound) = 0;
    virtual std::optional<PCMParameterValue> lockedControlsMix() const = 0;
    virtual PCMEffect withControlsMix(const PCMEffect& sound, const std::optional<PCMParameterValue>& value) const = 0;
    // The title of the start-up Creative action that waits for the read `readToken`.
    virtual std::optional<std::string> startupCreativeActionAwaiting(const std::optional<UUID>& readToken) const = 0;
    // Starts it, with its first Undo, unless another read has become the one it waits for.
    virtual void startStartupCreativeAction(const std::optional<UUID>& readToken) = 0;
    virtual void randomParametersStateArrived(const UUID& id) = 0;
    virtual void recoverCreativeAfterMetadataFailure(const UUID& id, const std::string& reason) = 0;
    // A Creative start parked behind the load `generation` goes on.
    virtual void libraryLoadRead(std::optional<uint64_t> generation, const std::optional<PCMLibraryPreset>& preset) = 0;

    // ---- Offline mode, the device map and the edited sound's source
    // The sound is the editor's own (Offline), or not.
    virtual void setSoundIsEditorOnly(bool editorOnly) = 0;
    // The one factory preset whose device-map content is the sound.
    virtual std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect& sound) const = 0;
    // The sound's factory base is a preset the device map lists for the sound's algorithm.
    virtual bool factoryBaseIsInDeviceMap() const = 0;
    virtual bool deviceMapKnowsAlgorithm(uint8_t algorithmID) const = 0;
    virtual void loadSoftRowsFromDeviceMap() = 0;

    // ---- The edit history
    virtual void dropQueuedHistorySteps() = 0;
    virtual void clearUndoUnavailableReason() = 0;

    // ---- The edited sound and its identity
    virtual void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value) = 0;
    virtual void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) = 0;
    virtual bool hasCreativeRestorePreset() const = 0;
    virtual void setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset) = 0;
    virtual void setExactUnlocatedRestoreAvailable(bool available) = 0;
    virtual void setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) = 0;
    virtual void setSnapshotRecallProvenanceInvalidated(bool invalidated) = 0;
    virtual void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset) = 0;
    // The sound the product made; a change moves the live metadata off a context it left.
    virtual void adoptSourceProduct(PCMProductID product) = 0;
    // Searches, when `searching`, the factory preset the received sound is a modification of.
    virtual void recordFoundFactoryOrigin(const PCMEffect& received, bool searching) = 0;
    // The device map's factory content has no found origin.
    virtual void forgetFoundFactoryOrigin() = 0;
    // With no factory base, the found origin of the baseline becomes it (when `enabled`).
    virtual void refreshActiveFactoryBaseFromFoundOrigin(bool enabled) = 0;
    // The offer to put `kept` back into the device, which holds another sound.
    virtual void offerRecovery(PCMStateRecovery::Reason reason, const KeptEdit& kept,
                               const std::string& differences) = 0;

    // ---- The comparison snapshots
    // The one preset the captured snapshots of this sound name as their base.
    virtual std::optional<PCMLibraryPreset> snapshotBaseLocation(const PCMEffect& sound) const = 0;

    // ---- The live metadata
    virtual std::optional<LiveParameterMetadataContext> liveMetadataContext() const = 0;
    // The context of a reply from `deviceID` on the selected route.
    virtual std::optional<LiveParameterMetadataContext> metadataContextForReply(uint8_t deviceID) const = 0;
    virtual void setLiveMetadataContext(const std::optional<LiveParameterMetadataContext>& context) = 0;
    // The Soft Row metadata and the display texts of the preset that was there before go.
    virtual void forgetPresetMetadata() = 0;
    virtual void setValuesAreTheDevicesOwn(bool own) = 0;
    virtual void rebuildMetadata() = 0;
    virtual bool hasDeviceSpecifications() const = 0;
    // The catalogue's status line, the discovery's progress back at none.
    virtual void showMetadataStatus(const std::string& status) = 0;
    // A Library scan, a read or a Library load holds the device; none has put a sound into the
    // editor yet, and a scan never does.
    virtual bool deviceIsBeingRead() const = 0;
    virtual void refreshMetadata(std::function<void(bool liveMetadata)> completion) = 0;
    // A refresh put off for the sound the editor held before is owed no more.
    virtual void forgetPutOffMetadataRefresh() = 0;
    virtual void stopMetadataDiscovery() = 0;
};

} // namespace ostrel
