/*
 * Declares the single host through which the reading code asks about and acts on the rest of the
 * session. Many of its methods pass one call to the part that owns the state; others combine
 * several parts, turn a part's record into a small value, or wrap a completion. The host keeps
 * only two references, so answers returned by value are snapshots that can be out of date after
 * the next state change. Methods named with "take" or "TakesFailure" can change state even though
 * they look like questions, so the order in which a caller tries them matters.
 */
#pragma once

#include "editor/session/reading/ReadingHost.h"

namespace ostrel {

// The references below need no more than these names, which keeps the session's own headers out of
// everything that includes this one.
class EditorSession;
struct EditorSessionParts;

// The reading concern's host over the session and its parts: the transport, the route, the
// settings, the Library, the Creative actions, the history, the sound's identity, the snapshots
// and the live metadata as the reads, the ingress and the adoption of a reply see them. Its
// members are written in one file per topic (EditorSessionReadingHost<Topic>.cpp). Completions it
// is handed run only while the session exists.
class EditorSessionReadingHost final : public ReadingHost {
public:
    // Stores the references without using them, so the order in which the session builds its parts
    // does not matter to this constructor.
    EditorSessionReadingHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    // ---- The route, the transport and its input
    bool routeIsProvenPCM90() const override;
    uint64_t routeVerificationGeneration() const override;
    void reportRouteReturnedNoData(uint64_t generation) override;
    bool dumpIsArriving() const override;
    int64_t bufferedSysExBytes() const override;
    bool discardStalledInput(Seconds silence) override;
    bool routeIsBound() const override;
    bool routeIsReady() const override;
    void verifyRoute() override;
    void refreshEndpoints() override;
    void handOffProductProof() override;
    Subscription observeTransport(std::function<void()> changed) override;
    void routeChanged() override;
    void flushVerboseRestores() override;
    SelectedEndpoints selectedEndpoints() const override;
    // Answers from the product proof; empty when it has no key for the selection.
    std::optional<std::string> selectedRouteKey() const override;

    // ---- The published reading flag and what a read crosses
    bool isReading() const override;
    void setReading(bool reading) override;
    void prepareForRead() override;
    void dropReadWaiters() override;
    void readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID) override;

    // ---- The quiet wait before a read and the owners of the waiting read
    bool morphMaySend() const override;
    bool programChangeOnItsWay() const override;
    void expectLoadRead(uint64_t generation) override;
    void readGaveWay() override;
    std::optional<std::string> staleReason(const PendingPresetReadQuiescence& record) const override;
    void failLoad(uint64_t generation) override;
    QuietReadFormat readFormat(const PendingPresetReadQuiescence& record) const override;
    void readLoadedPreset(const PendingPresetReadQuiescence& record, const QuietReadFormat& format) override;
    void readArmed(PresetReadQuiescenceOwner owner, const UUID& token) override;
    void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason) override;
    void stopped(PresetReadQuiescenceOwner owner) override;

    // ---- The Library and its loads
    void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> completion) override;
    void dropPendingLibraryLoad() override;
    // Returns a copy of the load's fields as they are now. Ask again after any call that can
    // start, send or close a load, because the copy does not follow the change.
    LibraryLoadInFlight libraryLoad() const override;
    void closeLibraryLoad() override;
    bool libraryLoadAwaitsBuffer() const override;
    std::function<void()> loadingCompletion() const override;
    // Looks only in the presets the Library scans hold at the moment. Empty means the list has no
    // entry for that bank and program, not that the device has no such register.
    std::optional<PCMLibraryPreset> libraryPreset(uint8_t bank, uint8_t program) const override;
    bool probeRegisterName(const PCMLibraryPreset& preset, std::function<void(const PCMLibraryPreset&)> load) override;
    // Hands over the copy waiting in the register store as a function that wants the sound to
    // write. With nothing waiting the function is empty; test it first, since calling an empty
    // std::function throws.
    std::function<void(const PCMEffect&)> takeRegisterCopy() override;

    // ---- The Creative actions and the start-up actions waiting for the device's state
    std::optional<CreativeLoadAwaited> creativeLoadAwaited() const override;
    // Empty when no Creative transaction exists, so a caller can use the presence of the value as
    // the test for a running action.
    std::optional<CreativeActionInFlight> creativeAction() const override;
    bool failStartupActions(const UUID& token, const std::string& reason) override;
    bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                               const std::string& reason) override;
    bool recoverCreativeLoad(uint64_t generation, const std::string& reason) override;
    void cancelStartupActions(const std::string& reason) override;
    void cancelStartupQuestion(const std::string& reason) override;
    void cancelRandomParameters(const std::string& reason) override;
    void offerReadToRandomParameters(const std::optional<UUID>& token) override;
    std::optional<StartupActionRead> startupCreativeAction() const override;
    std::optional<StartupActionRead> startupRandomParameters() const override;
    void expectStartupCreativeRead(const UUID& token) override;
    void expectRandomParametersRead(const UUID& token) override;
    void loadReadArmed(uint64_t generation, const UUID& token) override;
    bool creativeStartWaitsFor(const UUID& token) const override;
    bool creativeStartReadFailed(const UUID& token, const std::string& reason) override;
    bool randomParametersReadFailed(const UUID& token, std::optional<uint64_t> generation,
                                    const std::string& reason) override;
    void creativeLoadArrived(const PCMEffect& sound) override;
    // Reads the mix to keep; withControlsMix then puts such a value into a sound. They are
    // separate so that the caller can hold the value across the arrival of a new sound.
    std::optional<PCMParameterValue> lockedControlsMix() const override;
    PCMEffect withControlsMix(const PCMEffect& sound, const std::optional<PCMParameterValue>& value) const override;
    // Only asks, while startStartupCreativeAction acts. Give both the same read token, or the
    // question may be about one read and the start about another.
    std::optional<std::string> startupCreativeActionAwaiting(const std::optional<UUID>& readToken) const override;
    void startStartupCreativeAction(const std::optional<UUID>& readToken) override;
    void randomParametersStateArrived(const UUID& id) override;
    void recoverCreativeAfterMetadataFailure(const UUID& id, const std::string& reason) override;
    void libraryLoadRead(std::optional<uint64_t> generation, const std::optional<PCMLibraryPreset>& preset) override;

    // ---- The whole session's preset operations
    void supersedePresetOperations() override;
    void supersedePresetOperations(SupersedePresetOperationsOptions options) override;
    void supersedeForStartupRead() override;

    // ---- Program selection and the settings it is judged by
    bool followsDevice() const override;

    // ---- The SysEx ingress and the channel messages

    // ---- The lanes outside reading a Failure or a broken message may belong to
    bool scalarTransitionTakesFailure(const PCMSysExHeader& header) override;
    bool liveValueWriteTakesFailure(const PCMSysExHeader& header) override;
    bool nameProbeTakesFailure(const PCMSysExHeader& header) override;
    bool libraryScanTakesEmptySlotFailure(PCMProductID product) override;
    // True while either the register writes or the register bank reads are held back; it changes
    // neither.
    bool registerRequestIsHeldBack() const override;
    bool metadataQuarantineDiscards(const PCMSysExHeader& header) override;
    bool registerWriteTakesFailure() override;
    std::optional<std::string> registerWriteWaitingToGo() const override;
    // True whenever a recall was running at the call, including when the header carries another
    // device's ID. The recall itself is told whether the Failure was addressed to us.
    bool snapshotRecallTakesFailure(const PCMSysExHeader& header) override;
    // Three answers instead of a bool, because a Failure that belongs to this lane but is ignored
    // must be told apart from one that is not the lane's at all. The token is the one noted when
    // the message arrived, not the current one.
    BankAnswer registerBankTakesFailure(const PCMSysExHeader& header,
                                        const std::optional<UUID>& tokenAtArrival) override;
    bool metadataRefusalTakesFailure(const PCMSysExHeader& header) override;
    void malformedBankDumpArrived(const std::vector<uint8_t>& bytes, const std::string& description,
                                  const std::optional<UUID>& tokenAtArrival) override;
    bool metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes, const std::string& description) override;

    // ---- Offline mode, the device map and the edited sound's source
    void openOffline(const PCMLibraryPreset& preset) override;
    void soundIsNoLongerEditorOnly() override;
    void setSoundIsEditorOnly(bool editorOnly) override;
    std::optional<KeptEdit> editToKeep() const override;
    std::optional<KeptEdit> takeOfflineChangesToCompare() override;
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override;
    void adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token) override;
    // Compares against the session's device map, so the same sound can get a different answer
    // after the map changes.
    std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect& sound) const override;
    bool factoryBaseIsInDeviceMap() const override;
    // False also when there is no device map, so false alone does not prove that the algorithm is
    // unknown.
    bool deviceMapKnowsAlgorithm(uint8_t algorithmID) const override;
    void loadSoftRowsFromDeviceMap() override;

    // ---- The edit history
    bool canRestoreExactly(const EditorHistoryState& state) const override;
    // The generation is the key: takeLoadHistory finds the record again only under the number
    // given here.
    void rememberBeforeLoad(uint64_t generation, const EditorHistoryState& state, const std::string& label) override;
    void forgetBeforeLoad() override;
    // Returns a function that records the undo step for that load, or an empty one when no record
    // matches the generation. Nothing enters the history until the caller runs it.
    std::function<void()> takeLoadHistory(uint64_t generation) override;
    void dropQueuedHistorySteps() override;
    void clearUndoUnavailableReason() override;

    // ---- The edited sound and its identity
    void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value) override;
    void forgetLoadedLibraryPreset() override;
    void forgetFactoryBase() override;
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override;
    bool hasCreativeRestorePreset() const override;
    void setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset) override;
    void setExactUnlocatedRestoreAvailable(bool available) override;
    void setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override;
    void setSnapshotRecallProvenanceInvalidated(bool invalidated) override;
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset) override;
    void adoptSourceProduct(PCMProductID product) override;
    void recordFoundFactoryOrigin(const PCMEffect& received, bool searching) override;
    void forgetFoundFactoryOrigin() override;
    void refreshActiveFactoryBaseFromFoundOrigin(bool enabled) override;
    // The kept edit supplies the sound, its baseline and its base; the differences are text for
    // the offer and are passed on unchanged.
    void offerRecovery(PCMStateRecovery::Reason reason, const KeptEdit& kept, const std::string& differences) override;

    // ---- The comparison snapshots
    std::optional<PCMLibraryPreset> snapshotBaseLocation(const PCMEffect& sound) const override;

    // ---- The live metadata
    void endRunningMetadataDiscovery(const std::string& line) override;
    void forgetDeviceDisplayValues() override;
    // The context in force now. metadataContextForReply instead works one out for a device ID
    // taken from a message, and setLiveMetadataContext replaces the one in force, with an empty
    // optional clearing it.
    std::optional<LiveParameterMetadataContext> liveMetadataContext() const override;
    std::optional<LiveParameterMetadataContext> metadataContextForReply(uint8_t deviceID) const override;
    void setLiveMetadataContext(const std::optional<LiveParameterMetadataContext>& context) override;
    // Drops the soft rows and the displays that belong to the preset. It does not rebuild the
    // catalog; rebuildMetadata is a separate step.
    void forgetPresetMetadata() override;
    void setValuesAreTheDevicesOwn(bool own) override;
    void rebuildMetadata() override;
    bool hasDeviceSpecifications() const override;
    // Also sets the progress back to 0, so it suits a change of state rather than a line shown in
    // the middle of a running discovery.
    void showMetadataStatus(const std::string& status) override;
    bool metadataDiscoveryRuns() const override;
    // Covers a Library scan, a Current Edit Buffer read and a Library preset load; a metadata
    // discovery is not counted and has its own question above.
    bool deviceIsBeingRead() const override;
    // The completion may be empty. One that is given is tied to the session's lifetime, so a
    // caller must not rely on it being run if the session ends first.
    void refreshMetadata(std::function<void(bool liveMetadata)> completion) override;
    void forgetPutOffMetadataRefresh() override;
    void stopMetadataDiscovery() override;

private:
    // Borrowed, not owned. Functions returned by some methods reach the session or its parts
    // through these too, so they are bound by the same lifetime.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
