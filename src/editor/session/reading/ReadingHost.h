#pragma once

#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/SupersedePresetOperationsOptions.h"
#include "editor/session/link/LibraryLoadInFlight.h"
#include "editor/session/link/SelectedEndpoints.h"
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

// Everything the reading classes (the Current Edit Buffer reads and their replies, the quiet wait,
// the start-up read, the reply intakes, the loads into the device and the adoption of a reply) ask
// of the rest of the session. The device's own state is asked of the DeviceLink beside it, and the
// device side (the ingress, program selection) is handed to them by the Link; this is the
// session's states and the other concerns. Implemented once by the session's wiring; the folder's
// tests fake it.
class ReadingHost {
public:
    virtual ~ReadingHost() = default;

    // ---- The route, the transport and its input
    // The selected route answered as a PCM 90 when its product was proven.
    virtual bool routeIsProvenPCM90() const = 0;
    // The route's verification round and the report that a confirmed request brought nothing back.
    virtual uint64_t routeVerificationGeneration() const = 0;
    virtual void reportRouteReturnedNoData(uint64_t generation) = 0;
    // A SysEx message is arriving or buffered (any byte of one), and how many bytes are buffered.
    virtual bool dumpIsArriving() const = 0;
    virtual int64_t bufferedSysExBytes() const = 0;
    // Drops a message that stopped arriving mid-way once no byte has come for `silence` seconds
    // (logged); true when one was dropped.
    virtual bool discardStalledInput(Seconds silence) = 0;
    // The selected source and destination are bound; bound and verified.
    virtual bool routeIsBound() const = 0;
    virtual bool routeIsReady() const = 0;
    // The route's round trip is proven again with the configured Device ID.
    virtual void verifyRoute() = 0;
    virtual void refreshEndpoints() = 0;
    // A product proof kept for another route goes to the selected one.
    virtual void handOffProductProof() = 0;
    // `changed` runs one turn after each change the transport announces, while the session exists.
    virtual Subscription observeTransport(std::function<void()> changed) = 0;
    // The rest of a route change: a Creative probe or parked start, the live metadata's route.
    virtual void routeChanged() = 0;
    // The verbose-mode restores owed to the selected destination go out.
    virtual void flushVerboseRestores() = 0;
    // A MIDI input, a MIDI output is selected; the endpoints selected now.
    virtual bool inputIsSelected() const = 0;
    virtual bool outputIsSelected() const = 0;
    virtual SelectedEndpoints selectedEndpoints() const = 0;
    // The route selected now, as its product proof names it.
    virtual std::optional<std::string> selectedRouteKey() const = 0;

    // ---- The published reading flag and what a read crosses
    virtual bool isReading() const = 0;
    virtual void setReading(bool reading) = 0;
    // Ends what would cross a new read: a Follow read waiting, a Library preset request, a bank
    // read, paused metadata work; clears an ingress quarantine that has expired.
    virtual void prepareForRead() = 0;
    // The read ended, whatever its outcome: no read holds the device any more.
    virtual void readEnded() = 0;
    // The preset read of `generation` ends; the Library load and register copy waiting for it
    // are dropped.
    virtual void endPresetRead(std::optional<uint64_t> generation) = 0;
    virtual void dropReadWaiters() = 0;
    // `owner`'s read for `actionID` waits for the input to fall quiet, then goes.
    virtual void readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID) = 0;

    // ---- The quiet wait before a read and the owners of the waiting read
    virtual bool morphMaySend() const = 0;
    virtual bool programChangeOnItsWay() const = 0;
    // A generated load's wait: the Creative action expects its read.
    virtual void expectLoadRead(uint64_t generation) = 0;
    // The read in flight gave way to the wait: the editor no longer reads a preset.
    virtual void readGaveWay() = 0;
    // Why the owner no longer wants the read, if it does not.
    virtual std::optional<std::string> staleReason(const PendingPresetReadQuiescence& record) const = 0;
    virtual void failLoad(uint64_t generation) = 0;
    virtual QuietReadFormat readFormat(const PendingPresetReadQuiescence& record) const = 0;
    // The read of a loaded, followed or selected preset.
    virtual void readLoadedPreset(const PendingPresetReadQuiescence& record, const QuietReadFormat& format) = 0;
    // The read made for `owner` is armed with `token`.
    virtual void readArmed(PresetReadQuiescenceOwner owner, const UUID& token) = 0;
    // The owners' part of a wait that expired (`incomplete`: a message was still arriving) or
    // was stopped.
    virtual void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason) = 0;
    virtual void stopped(PresetReadQuiescenceOwner owner) = 0;

    // ---- The Library and its loads
    // The Library shows `preset` loading until its buffer is read; or no longer.
    virtual void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion) = 0;
    virtual void dropPendingLibraryLoad() = 0;
    // The Library preset load a reply may answer; its end, its token retired too.
    virtual LibraryLoadInFlight libraryLoad() const = 0;
    virtual void closeLibraryLoad() = 0;
    // A Library preset load waits for the Current Edit Buffer the read brings.
    virtual bool libraryLoadAwaitsBuffer() const = 0;
    // The Library preset whose buffer a load waits for, and what runs once it is read.
    virtual const std::optional<PCMLibraryPreset>& loadingPreset() const = 0;
    virtual std::function<void()> loadingCompletion() const = 0;
    // The slot as the Library lists it, else an unnamed one; as the Library lists it, or none.
    virtual std::optional<PCMLibraryPreset> libraryPreset(uint8_t bank, uint8_t program) const = 0;
    // A register is first asked for its current name: true while it is, and `load` runs with
    // the slot as named once it has answered.
    virtual bool probeRegisterName(const PCMLibraryPreset& preset,
                                   std::function<void(const PCMLibraryPreset&)> load) = 0;
    // The register copy waiting for this read, taken off its lane: called with the sound read,
    // it writes the copy; none when no copy waits.
    virtual std::function<void(const PCMEffect&)> takeRegisterCopy() = 0;

    // ---- The Creative actions and the start-up actions waiting for the device's state
    // The Creative Random transaction's load, when a transaction runs; the action as a reply sees it.
    virtual std::optional<CreativeLoadAwaited> creativeLoadAwaited() const = 0;
    virtual std::optional<CreativeActionInFlight> creativeAction() const = 0;
    // A failed read that start-up actions or a Creative action take over: true when taken.
    virtual bool failStartupActions(const UUID& token, const std::string& reason) = 0;
    virtual bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                                       const std::string& reason) = 0;
    // A generated load that cannot go on: a Creative action takes it back (true) or it fails.
    virtual bool recoverCreativeLoad(uint64_t generation, const std::string& reason) = 0;
    // The Creative start-up question and Random Parameters waiting for the device's state end.
    virtual void cancelStartupActions(const std::string& reason) = 0;
    // The Creative start-up question ends (with its status), Random Parameters stops waiting
    // (without one).
    virtual void cancelStartupQuestion(const std::string& reason) = 0;
    virtual void cancelRandomParameters(const std::string& reason) = 0;
    // Random Parameters waiting for the device's state, with no read of its own, takes `token`'s.
    virtual void offerReadToRandomParameters(const std::optional<UUID>& token) = 0;
    // The Creative start waiting for the start-up question, and Random Parameters waiting for
    // the device's state; the reads they expect (none: the read of whichever load comes next).
    virtual std::optional<StartupActionRead> startupCreativeAction() const = 0;
    virtual std::optional<StartupActionRead> startupRandomParameters() const = 0;
    virtual void expectStartupCreativeRead(const UUID& token) = 0;
    virtual void expectRandomParametersRead(const UUID& token) = 0;
    // The read of `generation`'s preset is armed with `token`: a Creative load expects it.
    virtual void loadReadArmed(uint64_t generation, const UUID& token) = 0;
    // A Creative start waits for the read `token`.
    virtual bool creativeStartWaitsFor(const UUID& token) const = 0;
    // The read `token` failed: the Creative start, then Random Parameters, may take it back
    // (true when one did).
    virtual bool creativeStartReadFailed(const UUID& token, const std::string& reason) = 0;
    virtual bool randomParametersReadFailed(const UUID& token, std::optional<uint64_t> generation,
                                            const std::string& reason) = 0;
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

    // ---- The whole session's preset operations
    // Every preset operation in flight ends, Creative work and start-up actions too; with the
    // options given; for the start-up read (the start-up actions stay).
    virtual void supersedePresetOperations() = 0;
    virtual void supersedePresetOperations(SupersedePresetOperationsOptions options) = 0;
    virtual void supersedeForStartupRead() = 0;

    // ---- The replies the reading lets through
    // The user follows the device's own changes.
    virtual bool followsDevice() const = 0;

    // ---- The lanes outside reading a Failure or a broken message may belong to
    // Each "takes" answer is true when the lane took it (and did what it means for that lane).
    enum class BankAnswer { notOurs, ignored, taken };
    virtual bool scalarTransitionTakesFailure(const PCMSysExHeader& header) = 0;
    // A value written live (a parameter, a custom control, ADJUST) the device may still refuse.
    virtual bool liveValueWriteTakesFailure(const PCMSysExHeader& header) = 0;
    virtual bool nameProbeTakesFailure(const PCMSysExHeader& header) = 0;
    virtual bool libraryScanTakesEmptySlotFailure(PCMProductID product) = 0;
    // A register write or bank request waits for the metadata reply lane.
    virtual bool registerRequestIsHeldBack() const = 0;
    virtual bool metadataQuarantineDiscards(const PCMSysExHeader& header) = 0;
    virtual bool registerWriteTakesFailure() = 0;
    // The slot of a register write held back before it went out (R0 1.2); none otherwise.
    virtual std::optional<std::string> registerWriteWaitingToGo() const = 0;
    virtual bool snapshotRecallTakesFailure(const PCMSysExHeader& header) = 0;
    virtual BankAnswer registerBankTakesFailure(const PCMSysExHeader& header,
                                                const std::optional<UUID>& tokenAtArrival) = 0;
    virtual bool metadataRefusalTakesFailure(const PCMSysExHeader& header) = 0;
    // An Effect Bank Dump that did not decode, for the register bank request.
    virtual void malformedBankDumpArrived(const std::vector<uint8_t>& bytes, const std::string& description,
                                          const std::optional<UUID>& tokenAtArrival) = 0;
    // True when a metadata request takes the broken reply.
    virtual bool metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes, const std::string& description) = 0;

    // ---- Offline mode, the device map and the edited sound's source
    // Offline mode opens the slot without MIDI; a sound loaded from the device is no longer
    // the editor's own; the sound is the editor's own, or not.
    virtual void openOffline(const PCMLibraryPreset& preset) = 0;
    virtual void soundIsNoLongerEditorOnly() = 0;
    virtual void setSoundIsEditorOnly(bool editorOnly) = 0;
    // The device plays another sound than the edited one: live edits wait for Send to PCM.
    virtual void soundIsNotOnTheDevice() = 0;
    // The edited sound with its baseline and where it came from; none without both.
    virtual std::optional<KeptEdit> editToKeep() const = 0;
    // The editor holds an offline sound the device has not received; its changes, when they wait
    // to be compared with the device (taken once).
    virtual bool offlineSoundAwaitsSend() const = 0;
    virtual std::optional<KeptEdit> takeOfflineChangesToCompare() = 0;
    // The device map's factory content of a slot, and its adoption as the read's reply.
    virtual std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const = 0;
    virtual void adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token) = 0;
    // The one factory preset whose device-map content is the sound.
    virtual std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect& sound) const = 0;
    // The sound's factory base is a preset the device map lists for the sound's algorithm.
    virtual bool factoryBaseIsInDeviceMap() const = 0;
    virtual bool deviceMapKnowsAlgorithm(uint8_t algorithmID) const = 0;
    virtual void loadSoftRowsFromDeviceMap() = 0;

    // ---- The edit history
    // Where the editor is now, whether the device can be put back there exactly, and the undo
    // step kept for the load of `generation`.
    virtual EditorHistoryState currentState() const = 0;
    virtual bool canRestoreExactly(const EditorHistoryState& state) const = 0;
    virtual void rememberBeforeLoad(uint64_t generation, const EditorHistoryState& state, const std::string& label) = 0;
    virtual void forgetBeforeLoad() = 0;
    // The editor as it was before the load `generation`, taken: the call that records the
    // load as one undoable step up to the editor as it is then; none when none was kept.
    virtual std::function<void()> takeLoadHistory(uint64_t generation) = 0;
    virtual void resetHistory() = 0;
    virtual void dropQueuedHistorySteps() = 0;
    virtual void clearUndoUnavailableReason() = 0;

    // ---- The edited sound and its identity
    virtual void setEffect(const PCMEffect& sound) = 0;
    virtual void setIsDirty(bool dirty) = 0;
    virtual void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value) = 0;
    virtual void forgetRegisterConfirmation() = 0;
    virtual void forgetLoadedLibraryPreset() = 0;
    virtual void forgetFactoryBase() = 0;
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
    // The baseline a reply gives the sound.
    virtual void setBaseline(const PCMEffect& baseline) = 0;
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
    virtual void leaveComparisonSnapshot() = 0;
    // The one preset the captured snapshots of this sound name as their base.
    virtual std::optional<PCMLibraryPreset> snapshotBaseLocation(const PCMEffect& sound) const = 0;
    virtual void refreshSnapshotStatus() = 0;

    // ---- The live metadata
    // A metadata discovery still asking the device about the preset it plays ends, its late
    // replies held back and `line` logged then.
    virtual void endRunningMetadataDiscovery(const std::string& line) = 0;
    // The display texts taken from the device are no longer its own.
    virtual void forgetDeviceDisplayValues() = 0;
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

} // namespace ostrel
