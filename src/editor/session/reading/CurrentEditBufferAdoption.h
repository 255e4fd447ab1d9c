#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/CurrentEditBufferReplyFacts.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ProgramSelection.h"
#include "editor/session/reading/ReplyBaseline.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/reading/SysExIngress.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// The Creative Random action that owns the editor, as a reply sees it.
struct CreativeActionInFlight {
    UUID id;
    bool loadsPreset = false; // still waiting for the preset it loads
    bool wildFX = false;
};

// Random Parameters waiting for the device's state, and the read it waits for (none: the read of
// whichever load comes next).
struct RandomParametersAwaitingState {
    UUID id;
    std::optional<UUID> readToken;
};

// Makes a Current Edit Buffer reply the edited sound, in one pass on the main thread: it closes
// the read and the Library load the reply answers, adopts the sound (a locked Controls Mix kept),
// says which preset and program it is, sets its baseline (ReplyBaseline), moves the live metadata
// to the reply's context, and starts what waited for the device's state: the load's completion, a
// Creative start and Random Parameters, a register copy, and the metadata read of the new sound.
//
// Phases: none of its own between replies; a metadata refresh it plans a moment after the reply
//   is dropped when another load or sound has come since.
// Called by the session's reply intake, for the device's replies and the device map's factory
// buffers; main thread only.
class CurrentEditBufferAdoption {
public:
    // What a reply changes in the rest of the session: the Creative actions, the Library and its
    // loads, the history, the sound's identity, the snapshots and the live metadata.
    class Editor {
    public:
        virtual ~Editor() = default;

        // ---- Creative actions
        virtual std::optional<CreativeActionInFlight> creativeAction() const = 0;
        // The sound the Creative action's load brought.
        virtual void creativeLoadArrived(const PCMEffect& sound) = 0;
        virtual std::optional<PCMParameterValue> lockedControlsMix() const = 0;
        virtual PCMEffect withControlsMix(const PCMEffect& sound,
                                          const std::optional<PCMParameterValue>& value) const = 0;
        // The title of the start-up Creative action that waits for the read `readToken`.
        virtual std::optional<std::string>
        startupCreativeActionAwaiting(const std::optional<UUID>& readToken) const = 0;
        // Starts it, with its first Undo, unless another read has become the one it waits for.
        virtual void startStartupCreativeAction(const std::optional<UUID>& readToken) = 0;
        virtual std::optional<RandomParametersAwaitingState> randomParametersAwaitingState() const = 0;
        virtual void randomParametersStateArrived(const UUID& id) = 0;
        virtual void recoverCreativeAfterMetadataFailure(const UUID& id, const std::string& reason) = 0;
        // A Creative start parked behind the load `generation` goes on.
        virtual void libraryLoadRead(std::optional<uint64_t> generation,
                                     const std::optional<PCMLibraryPreset>& preset) = 0;

        // ---- The transport, Offline mode and the Library
        // The sound is the editor's own, not the device's (a stored program read, not the buffer).
        virtual void setSoundIsEditorOnly(bool editorOnly) = 0;
        // The slot as the Library lists it.
        virtual std::optional<PCMLibraryPreset> libraryPreset(uint8_t bank, uint8_t program) const = 0;
        // The completion of the Library load waiting for the buffer.
        virtual std::function<void()> awaitedLoadCompletion() const = 0;
        // The Library load ends, its token retired.
        virtual void closeLibraryLoad() = 0;
        // The register copy waiting for this read, taken off its lane: called with the sound read,
        // it writes the copy; none when no copy waits.
        virtual std::function<void(const PCMEffect&)> takeRegisterCopy() = 0;
        // The one factory preset whose device-map content is the sound.
        virtual std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect& sound) const = 0;
        // The sound's factory base is a preset the device map lists for the sound's algorithm.
        virtual bool factoryBaseIsInDeviceMap() const = 0;
        virtual bool deviceMapKnowsAlgorithm(uint8_t algorithmID) const = 0;
        virtual void loadSoftRowsFromDeviceMap() = 0;

        // ---- The edit history
        // The editor as it was before the load `generation`, taken: the call that records the
        // load as one undoable step up to the editor as it is then; none when none was kept.
        virtual std::function<void()> takeLoadHistory(uint64_t generation) = 0;
        virtual void resetHistory() = 0;
        virtual void dropQueuedHistorySteps() = 0;
        virtual void clearUndoUnavailableReason() = 0;

        // ---- The edited sound and where it comes from
        virtual void setEffect(const PCMEffect& sound) = 0;
        virtual void setReading(bool reading) = 0;
        virtual void setIsDirty(bool dirty) = 0;
        virtual void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value) = 0;
        virtual void setLoadedLibraryPreset(const std::optional<PCMLibraryPreset>& preset) = 0;
        virtual void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) = 0;
        virtual bool hasCreativeRestorePreset() const = 0;
        virtual void setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset) = 0;
        virtual void setExactUnlocatedRestoreAvailable(bool available) = 0;
        virtual void setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) = 0;
        virtual void setSnapshotRecallProvenanceInvalidated(bool invalidated) = 0;
        virtual std::optional<PCMLibraryPreset> activeFactoryBase() const = 0;
        virtual void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset) = 0;
        // The sound the product made; a change moves the live metadata off a context it left.
        virtual void adoptSourceProduct(PCMProductID product) = 0;

        // ---- The comparison snapshots
        virtual void leaveComparisonSnapshot() = 0;
        // The one preset the captured snapshots of this sound name as their base.
        virtual std::optional<PCMLibraryPreset> snapshotBaseLocation(const PCMEffect& sound) const = 0;
        virtual void refreshSnapshotStatus() = 0;

        // ---- The live metadata
        virtual std::optional<LiveParameterMetadataContext> liveMetadataContext() const = 0;
        // The context of a reply from `deviceID` on the selected route.
        virtual std::optional<LiveParameterMetadataContext> metadataContextForReply(uint8_t deviceID) const = 0;
        virtual void setLiveMetadataContext(const std::optional<LiveParameterMetadataContext>& context) = 0;
        // The Soft Row metadata and the display texts of the preset that was there before go.
        virtual void forgetPresetMetadata() = 0;
        // Everything the device told of the old context goes; its late answers are discarded.
        virtual void forgetLiveMetadata() = 0;
        virtual void clearSoftRowDescriptors() = 0;
        virtual void setValuesAreTheDevicesOwn(bool own) = 0;
        virtual void rebuildMetadata() = 0;
        virtual bool hasDeviceSpecifications() const = 0;
        // The catalogue's status line, the discovery's progress back at none.
        virtual void showMetadataStatus(const std::string& status) = 0;
        virtual bool metadataDiscoveryRuns() const = 0;
        // A Library scan, a read or a Library load holds the device; none has put a sound into the
        // editor yet, and a scan never does.
        virtual bool deviceIsBeingRead() const = 0;
        virtual void refreshMetadata(std::function<void(bool liveMetadata)> completion) = 0;
        // A refresh put off for the sound the editor held before is owed no more.
        virtual void forgetPutOffMetadataRefresh() = 0;
        virtual void stopMetadataDiscovery() = 0;
    };

    // The reading classes a reply closes and settles; all outlive the adoption (the session owns them).
    struct Reading {
        CurrentEditBufferReplies& replies;
        CurrentEditBufferReads& reads;
        StartupRead& startupRead;
        PresetLoadGenerations& generations;
        ProgramSelection& programSelection;
        SysExIngress& ingress;
        ReplyBaseline& baseline;
    };

    CurrentEditBufferAdoption(SessionContext& context, DeviceLink& link, Editor& editor, Reading reading);
    CurrentEditBufferAdoption(const CurrentEditBufferAdoption&) = delete;
    CurrentEditBufferAdoption& operator=(const CurrentEditBufferAdoption&) = delete;

    // Adopts the dump the dispatcher let through (`byteCount` bytes on the wire, `readTokenAtArrival`
    // the read in flight when it arrived), or the device map's factory buffer (`fromDeviceMap`).
    void adopt(const PCMSingleEffectDump& dump, size_t byteCount, const std::optional<UUID>& readTokenAtArrival,
               bool fromDeviceMap);

private:
    void takeActiveReadFacts(CurrentEditBufferReplyFacts& reply);
    void takeHistory(CurrentEditBufferReplyFacts& reply);
    void closeLanes(const CurrentEditBufferReplyFacts& reply);
    void adoptIdentity(CurrentEditBufferReplyFacts& reply);
    void adoptMetadataContext(const CurrentEditBufferReplyFacts& reply);
    void adoptDirtyState(const CurrentEditBufferReplyFacts& reply);
    void startFollowUps(const CurrentEditBufferReplyFacts& reply);
    void finishWildFXMetadata(bool liveMetadata, const UUID& transaction, const std::function<void()>& completion);
    void planMetadataRefresh(const CurrentEditBufferReplyFacts& reply);
    void refreshMetadataAfterReply(uint64_t generation, const PCMEffect& sound);

    SessionContext& context_;
    DeviceLink& link_;
    Editor& editor_;
    Reading reading_;
};

} // namespace ostrel
