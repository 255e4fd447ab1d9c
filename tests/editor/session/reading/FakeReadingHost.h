#pragma once

#include "../FakeSessionContext.h"
#include "../HeldRouteLink.h"
#include "editor/session/reading/ReadingHost.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ostrel {

// The rest of the session around the reading classes, as a test sets it up and reads it back: the
// route and the transport's input, the Library and its loads, the Creative actions and the
// start-up actions, the history, the sound's identity, the snapshots and the live metadata. What a
// class asked of them is kept (most of it as short lines in `calls`, in order); every answer has a
// harmless default, so a test sets only what it needs. The device is the HeldRouteLink beside it.
// A test builds one for each class it builds.
class FakeReadingHost : public ReadingHost, public HeldRouteLink {
public:
    // What the classes tell the rest of the session of the edited sound (its modified mark and
    // record, the history, the snapshots, the live metadata) is kept on `context`, under the names
    // below.
    explicit FakeReadingHost(FakeSessionContext& context)
        : historyResets(context.historiesForgotten), dirty(context.modified), loadedPreset(context.record.loaded),
          factoryBase(context.record.factoryBase), baseline(context.record.baseline),
          snapshotsLeft(context.snapshotsLeft), snapshotRefreshes(context.snapshotStatusRefreshes),
          liveMetadataForgotten(context.liveMetadataForgotten), softRowsCleared(context.softRowDescriptorsCleared)
    {
        unavailableReason = [](bool needsInput, bool needsOutput) {
            return std::string("no route") + (needsInput ? " in" : "") + (needsOutput ? " out" : "");
        };
    }

    std::vector<std::string> calls;

    // ---- The route, the transport and its input
    bool provenPCM90 = false;
    uint64_t routeGeneration = 7;
    std::vector<uint64_t> deadRoutes;
    bool dumpArriving = false;
    int64_t buffered = 0;
    // The arriving message stopped: dropped when asked after this much silence (none: never).
    std::optional<Seconds> stalledFor;
    bool bound = true;
    bool ready = true;
    int verifications = 0;
    int proofHandOffs = 0;
    std::vector<std::function<void()>> observers; // one per observation, called as a transport change
    int routeChanges = 0;
    int verboseFlushes = 0;
    SelectedEndpoints endpoints{"in", "out"};
    std::optional<std::string> routeKey = std::string("in|out");

    // The transport announces a change; every observation looks at it.
    void transportChanged()
    {
        for (const auto& observer : observers)
            observer();
    }

    bool routeIsProvenPCM90() const override { return provenPCM90; }
    uint64_t routeVerificationGeneration() const override { return routeGeneration; }
    void reportRouteReturnedNoData(uint64_t g) override { deadRoutes.push_back(g); }
    bool dumpIsArriving() const override { return dumpArriving; }
    int64_t bufferedSysExBytes() const override { return buffered; }
    bool discardStalledInput(Seconds silence) override
    {
        if (!dumpArriving || !stalledFor || *stalledFor < silence)
            return false;
        calls.push_back("discarded stalled input");
        dumpArriving = false;
        buffered = 0;
        return true;
    }
    bool routeIsBound() const override { return bound; }
    bool routeIsReady() const override { return bound && ready; }
    void verifyRoute() override { ++verifications; }
    void refreshEndpoints() override {}
    void handOffProductProof() override { ++proofHandOffs; }
    Subscription observeTransport(std::function<void()> changed) override
    {
        observers.push_back(std::move(changed));
        return Subscription([] {});
    }
    void routeChanged() override { ++routeChanges; }
    void flushVerboseRestores() override { ++verboseFlushes; }
    SelectedEndpoints selectedEndpoints() const override { return endpoints; }
    std::optional<std::string> selectedRouteKey() const override { return routeKey; }

    // ---- The reading flag and what a read crosses
    bool reading = false;
    int prepared = 0;
    int waitersDropped = 0;
    std::vector<std::pair<PresetReadQuiescenceOwner, UUID>> quietReads; // reads waiting for a quiet input
    // Metadata replies still arriving hold every request back until the test lets it go.
    bool metadataBusy = false;
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> held;

    // The quiet metadata lane lets the held requests go (those still wanted).
    void metadataQuiet()
    {
        metadataBusy = false;
        auto waiting = std::move(held);
        held.clear();
        for (auto& [wanted, then] : waiting)
            if (wanted())
                then();
    }

    bool isReading() const override { return reading; }
    void setReading(bool value) override { reading = value; }
    void prepareForRead() override { ++prepared; }
    void dropReadWaiters() override { ++waitersDropped; }
    void readOnceQuiet(PresetReadQuiescenceOwner owner, const UUID& actionID) override
    {
        quietReads.emplace_back(owner, actionID);
    }

    // ---- The quiet wait before a read and the owners of the waiting read
    bool morphSending = false;
    bool programChangeSending = false;
    std::optional<std::string> stale; // why the owner no longer wants its read
    QuietReadFormat format;
    std::vector<uint64_t> expectedLoads;
    int readsGaveWay = 0;
    std::vector<uint64_t> failedLoads;
    std::vector<PresetReadQuiescenceOwner> loadedPresetReads;
    std::vector<std::pair<PresetReadQuiescenceOwner, UUID>> armed;
    struct Expiry {
        PresetReadQuiescenceOwner owner;
        bool incomplete = false;
        std::string reason;
    };
    std::vector<Expiry> expiries;
    std::vector<PresetReadQuiescenceOwner> stops;

    bool morphMaySend() const override { return morphSending; }
    bool programChangeOnItsWay() const override { return programChangeSending; }
    void expectLoadRead(uint64_t g) override { expectedLoads.push_back(g); }
    void readGaveWay() override { ++readsGaveWay; }
    std::optional<std::string> staleReason(const PendingPresetReadQuiescence&) const override { return stale; }
    void failLoad(uint64_t g) override { failedLoads.push_back(g); }
    QuietReadFormat readFormat(const PendingPresetReadQuiescence&) const override { return format; }
    void readLoadedPreset(const PendingPresetReadQuiescence& record, const QuietReadFormat&) override
    {
        loadedPresetReads.push_back(record.owner);
    }
    void readArmed(PresetReadQuiescenceOwner owner, const UUID& token) override { armed.emplace_back(owner, token); }
    void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason) override
    {
        expiries.push_back({record.owner, incomplete, reason});
    }
    void stopped(PresetReadQuiescenceOwner owner) override { stops.push_back(owner); }

    // ---- The Library and its loads
    std::vector<PCMLibraryPreset> heldLoads;
    std::function<void()> heldCompletion; // the completion the Library load holds
    int libraryLoadsDropped = 0;
    LibraryLoadInFlight load;
    int libraryLoadsClosed = 0;
    bool loading = false;                    // a Library preset load waits for its buffer
    std::function<void()> completion;        // what runs once its buffer is read
    std::vector<PCMLibraryPreset> library;
    bool probesName = false;                             // a register name probe is asked instead of loading
    std::function<void(const PCMLibraryPreset&)> probed; // the load a name probe holds
    bool copyWaits = false;
    std::vector<std::string> copiesWritten; // the copied sounds' names

    void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()> then) override
    {
        calls.push_back("hold " + preset.name);
        heldLoads.push_back(preset);
        heldCompletion = std::move(then);
    }
    void dropPendingLibraryLoad() override
    {
        calls.push_back("drop library load");
        ++libraryLoadsDropped;
    }
    LibraryLoadInFlight libraryLoad() const override { return load; }
    void closeLibraryLoad() override
    {
        calls.push_back("close library load");
        ++libraryLoadsClosed;
    }
    bool libraryLoadAwaitsBuffer() const override { return loading; }
    std::function<void()> loadingCompletion() const override { return completion; }
    std::optional<PCMLibraryPreset> libraryPreset(uint8_t bank, uint8_t program) const override
    {
        for (const auto& preset : library)
            if (preset.bank == bank && preset.program == program)
                return preset;
        return std::nullopt;
    }
    bool probeRegisterName(const PCMLibraryPreset&, std::function<void(const PCMLibraryPreset&)> then) override
    {
        if (!probesName)
            return false;
        probed = std::move(then);
        return true;
    }
    std::function<void(const PCMEffect&)> takeRegisterCopy() override
    {
        if (!std::exchange(copyWaits, false))
            return {};
        return [this](const PCMEffect& sound) { copiesWritten.push_back(sound.name); };
    }

    // ---- The Creative actions and the start-up actions
    std::optional<CreativeLoadAwaited> creativeLoad; // the Creative Random transaction's load
    std::optional<CreativeActionInFlight> creative;
    bool startupTakesOver = false;
    bool creativeTakesOver = false; // a Creative action takes a failed read over
    std::vector<std::tuple<UUID, std::optional<uint64_t>, std::string>> recoveries;
    bool creativeRecovers = false; // a Creative action takes a generated load back
    std::vector<std::string> cancelledActions;
    std::vector<std::optional<UUID>> offeredReads;
    std::optional<StartupActionRead> startupCreative;
    std::optional<StartupActionRead> randomParameters;
    std::vector<std::pair<uint64_t, UUID>> armedLoads;
    std::optional<UUID> creativeStartWaitsOn; // the read a Creative start waits for
    bool creativeTakesFailure = false;
    bool randomParametersTakeFailure = false;
    std::vector<std::string> creativeLoads; // the sounds' names
    std::optional<PCMParameterValue> lock;
    std::optional<std::string> startupAction; // its title
    std::optional<UUID> startupActionRead;
    std::vector<std::optional<UUID>> creativeStarts;
    std::vector<UUID> randomParametersStarted;
    std::vector<std::string> metadataRecoveries;
    std::vector<std::pair<std::optional<uint64_t>, std::optional<PCMLibraryPreset>>> loadsRead;

    std::optional<CreativeLoadAwaited> creativeLoadAwaited() const override { return creativeLoad; }
    std::optional<CreativeActionInFlight> creativeAction() const override { return creative; }
    bool failStartupActions(const UUID&, const std::string&) override { return startupTakesOver; }
    bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> g, const std::string& reason) override
    {
        calls.push_back("creative: " + reason);
        recoveries.emplace_back(token, g, reason);
        return creativeTakesOver;
    }
    bool recoverCreativeLoad(uint64_t g, const std::string&) override
    {
        calls.push_back("recover " + std::to_string(g));
        return creativeRecovers;
    }
    void cancelStartupActions(const std::string& reason) override
    {
        calls.push_back("cancel startup: " + reason);
        cancelledActions.push_back(reason);
    }
    void cancelStartupQuestion(const std::string& reason) override { calls.push_back("cancel question: " + reason); }
    void cancelRandomParameters(const std::string& reason) override
    {
        calls.push_back("cancel random parameters: " + reason);
    }
    void offerReadToRandomParameters(const std::optional<UUID>& token) override { offeredReads.push_back(token); }
    std::optional<StartupActionRead> startupCreativeAction() const override { return startupCreative; }
    std::optional<StartupActionRead> startupRandomParameters() const override { return randomParameters; }
    void expectStartupCreativeRead(const UUID& token) override
    {
        calls.push_back("creative read");
        if (startupCreative)
            startupCreative->expectedReadToken = token;
    }
    void expectRandomParametersRead(const UUID& token) override
    {
        calls.push_back("random parameters read");
        if (randomParameters)
            randomParameters->expectedReadToken = token;
    }
    void loadReadArmed(uint64_t g, const UUID& token) override { armedLoads.emplace_back(g, token); }
    bool creativeStartWaitsFor(const UUID& token) const override { return creativeStartWaitsOn == token; }
    bool creativeStartReadFailed(const UUID&, const std::string& reason) override
    {
        calls.push_back("creative start: " + reason);
        return creativeTakesFailure;
    }
    bool randomParametersReadFailed(const UUID&, std::optional<uint64_t> g, const std::string& reason) override
    {
        calls.push_back("random parameters: " + reason + (g ? " " + std::to_string(*g) : ""));
        return randomParametersTakeFailure;
    }
    void creativeLoadArrived(const PCMEffect& sound) override { creativeLoads.push_back(sound.name); }
    std::optional<PCMParameterValue> lockedControlsMix() const override { return lock; }
    PCMEffect withControlsMix(const PCMEffect& sound, const std::optional<PCMParameterValue>& value) const override
    {
        PCMEffect result = sound;
        if (value)
            result.type1Parameters.front() = *value;
        return result;
    }
    std::optional<std::string> startupCreativeActionAwaiting(const std::optional<UUID>& token) const override
    {
        return token == startupActionRead ? startupAction : std::nullopt;
    }
    void startStartupCreativeAction(const std::optional<UUID>& token) override { creativeStarts.push_back(token); }
    void randomParametersStateArrived(const UUID& id) override { randomParametersStarted.push_back(id); }
    void recoverCreativeAfterMetadataFailure(const UUID&, const std::string& reason) override
    {
        metadataRecoveries.push_back(reason);
    }
    void libraryLoadRead(std::optional<uint64_t> g, const std::optional<PCMLibraryPreset>& preset) override
    {
        loadsRead.emplace_back(g, preset);
    }

    // ---- The session's preset operations
    int supersessionCount = 0; // without options, and for the start-up read
    std::vector<SupersedePresetOperationsOptions> supersessions;

    void supersedePresetOperations() override
    {
        calls.push_back("supersede");
        ++supersessionCount;
    }
    void supersedePresetOperations(SupersedePresetOperationsOptions options) override
    {
        calls.push_back("supersede");
        supersessions.push_back(options);
    }
    void supersedeForStartupRead() override { ++supersessionCount; }

    // ---- The replies the reading lets through
    bool follows = true;

    bool followsDevice() const override { return follows; }

    // ---- Which of the lanes outside reading take a Failure or a broken message
    bool scalarTransition = false;
    bool liveValueWrite = false;
    std::optional<std::string> registerWriteWaiting; // the slot of a held register write
    bool nameProbe = false;
    bool libraryScan = false;
    bool registerHeldBack = false;
    bool quarantineDiscards = false;
    bool registerWrite = false;
    bool snapshotRecall = false;
    BankAnswer bank = BankAnswer::notOurs;
    bool metadataRefusal = false;
    bool metadataTakes = false; // a metadata request takes a broken reply

    bool scalarTransitionTakesFailure(const PCMSysExHeader&) override { return scalarTransition; }
    bool liveValueWriteTakesFailure(const PCMSysExHeader&) override { return liveValueWrite; }
    std::optional<std::string> registerWriteWaitingToGo() const override { return registerWriteWaiting; }
    bool nameProbeTakesFailure(const PCMSysExHeader&) override { return nameProbe; }
    bool libraryScanTakesEmptySlotFailure(PCMProductID) override { return libraryScan; }
    bool registerRequestIsHeldBack() const override { return registerHeldBack; }
    bool metadataQuarantineDiscards(const PCMSysExHeader&) override { return quarantineDiscards; }
    bool registerWriteTakesFailure() override { return registerWrite; }
    bool snapshotRecallTakesFailure(const PCMSysExHeader&) override { return snapshotRecall; }
    BankAnswer registerBankTakesFailure(const PCMSysExHeader&, const std::optional<UUID>&) override { return bank; }
    bool metadataRefusalTakesFailure(const PCMSysExHeader&) override { return metadataRefusal; }
    void malformedBankDumpArrived(const std::vector<uint8_t>&, const std::string& description,
                                  const std::optional<UUID>&) override
    {
        calls.push_back("bank dump: " + description);
    }
    bool metadataRefusalTakesRejected(const std::vector<uint8_t>&, const std::string&) override
    {
        return metadataTakes;
    }

    // ---- Offline mode, the device map and the sound's source
    std::optional<bool> editorOnly;
    std::optional<KeptEdit> edit;
    bool offlineSound = false;
    std::optional<KeptEdit> offlineChanges;
    std::map<std::pair<uint8_t, uint8_t>, PCMEffect> factory;
    std::vector<std::pair<PCMSingleEffectDump, UUID>> adoptedFromMap;
    std::optional<PCMLibraryPreset> factoryMatch;
    bool factoryBaseMapped = false;
    std::set<uint8_t> mappedAlgorithms;
    int softRowsFromMap = 0;

    void openOffline(const PCMLibraryPreset& preset) override { calls.push_back("open offline " + preset.name); }
    void soundIsNoLongerEditorOnly() override { calls.push_back("device sound"); }
    void setSoundIsEditorOnly(bool only) override { editorOnly = only; }
    // The edited sound waits for Send to PCM, in order with the rest.
    void setOfflineSoundAwaitsSend(bool awaits) override
    {
        if (awaits)
            calls.push_back("sound not on the device");
        FakeDeviceLink::setOfflineSoundAwaitsSend(awaits);
    }
    std::optional<KeptEdit> editToKeep() const override { return edit; }
    bool offlineSoundAwaitsSend() const override { return offlineSound; }
    std::optional<KeptEdit> takeOfflineChangesToCompare() override
    {
        return std::exchange(offlineChanges, std::nullopt);
    }
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override
    {
        const auto found = factory.find({bank, program});
        return found == factory.end() ? std::nullopt : std::optional(found->second);
    }
    void adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& t) override
    {
        adoptedFromMap.emplace_back(dump, t);
    }
    std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect&) const override { return factoryMatch; }
    bool factoryBaseIsInDeviceMap() const override { return factoryBaseMapped; }
    bool deviceMapKnowsAlgorithm(uint8_t algorithmID) const override { return mappedAlgorithms.count(algorithmID); }
    void loadSoftRowsFromDeviceMap() override { ++softRowsFromMap; }

    // ---- The edit history
    bool exact = true; // the device can be put back into the current state
    struct Remembered {
        uint64_t generation = 0;
        std::string label;
    };
    std::vector<Remembered> remembered;
    std::optional<uint64_t> loadHistory; // the load the editor state was kept for
    int loadStepsRecorded = 0;
    int& historyResets;
    int queuedStepsDropped = 0;
    int undoReasonsCleared = 0;

    bool canRestoreExactly(const EditorHistoryState&) const override { return exact; }
    void rememberBeforeLoad(uint64_t g, const EditorHistoryState&, const std::string& label) override
    {
        remembered.push_back({g, label});
    }
    void forgetBeforeLoad() override { calls.push_back("forget undo step"); }
    std::function<void()> takeLoadHistory(uint64_t g) override
    {
        if (loadHistory != g)
            return {};
        loadHistory.reset();
        return [this] { ++loadStepsRecorded; };
    }
    void dropQueuedHistorySteps() override { ++queuedStepsDropped; }
    void clearUndoUnavailableReason() override { ++undoReasonsCleared; }

    // ---- The edited sound and its identity
    std::optional<bool>& dirty;
    std::vector<std::tuple<PCMParameterType, int, uint16_t>> liveWrites;
    std::optional<PCMLibraryPreset>& loadedPreset;
    std::optional<PCMLibraryPreset> confirmedRegister;
    std::optional<PCMLibraryPreset> creativeRestore;
    bool exactUnlocatedRestore = true;
    std::optional<PCMLibraryPreset> nameInferred;
    bool provenanceInvalidated = true;
    std::optional<PCMLibraryPreset>& factoryBase;
    std::vector<PCMProductID> sourceProducts;
    std::optional<PCMEffect>& baseline;
    std::optional<PCMLibraryPreset> foundOrigin;              // what the baseline was found to be modified from
    std::vector<std::pair<std::string, bool>> originSearches; // the sound's name, whether searched
    int originsForgotten = 0;
    struct Offer {
        PCMStateRecovery::Reason reason;
        KeptEdit kept;
        std::string differences;
    };
    std::vector<Offer> offers;

    void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value) override
    {
        liveWrites.emplace_back(type, offset, value.absoluteValue());
    }
    void forgetRegisterConfirmation() override { calls.push_back("forget register"); }
    void forgetLoadedLibraryPreset() override { calls.push_back("forget loaded preset"); }
    void forgetFactoryBase() override { calls.push_back("forget factory base"); }
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override
    {
        confirmedRegister = preset;
    }
    bool hasCreativeRestorePreset() const override { return creativeRestore.has_value(); }
    void setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset) override { creativeRestore = preset; }
    void setExactUnlocatedRestoreAvailable(bool available) override { exactUnlocatedRestore = available; }
    void setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override
    {
        nameInferred = preset;
    }
    void setSnapshotRecallProvenanceInvalidated(bool invalidated) override { provenanceInvalidated = invalidated; }
    // Only a factory bank is a factory base.
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset) override
    {
        factoryBase = preset && preset->bank < 9 ? preset : std::nullopt;
    }
    void adoptSourceProduct(PCMProductID product) override { sourceProducts.push_back(product); }
    void recordFoundFactoryOrigin(const PCMEffect& received, bool searching) override
    {
        originSearches.emplace_back(received.name, searching);
    }
    void forgetFoundFactoryOrigin() override { ++originsForgotten; }
    void refreshActiveFactoryBaseFromFoundOrigin(bool enabled) override
    {
        if (enabled && !factoryBase)
            factoryBase = foundOrigin;
    }
    void offerRecovery(PCMStateRecovery::Reason reason, const KeptEdit& kept, const std::string& text) override
    {
        offers.push_back({reason, kept, text});
    }

    // ---- The comparison snapshots
    int& snapshotsLeft;
    std::optional<PCMLibraryPreset> snapshotBase;
    int& snapshotRefreshes;

    std::optional<PCMLibraryPreset> snapshotBaseLocation(const PCMEffect&) const override { return snapshotBase; }

    // ---- The live metadata
    std::optional<LiveParameterMetadataContext> liveContext;
    std::optional<LiveParameterMetadataContext> replyContext;
    int presetMetadataForgotten = 0;
    int& liveMetadataForgotten;
    int& softRowsCleared;
    std::optional<bool> devicesOwnValues;
    int rebuilds = 0;
    bool specifications = false;
    std::vector<std::string> metadataStatuses;
    bool discoveryRuns = false;
    bool deviceRead = false;
    std::vector<std::function<void(bool)>> metadataRefreshes; // each refresh's completion
    int discoveryStops = 0;

    void endRunningMetadataDiscovery(const std::string& line) override { calls.push_back("end discovery: " + line); }
    void forgetDeviceDisplayValues() override { calls.push_back("forget display values"); }
    std::optional<LiveParameterMetadataContext> liveMetadataContext() const override { return liveContext; }
    std::optional<LiveParameterMetadataContext> metadataContextForReply(uint8_t) const override { return replyContext; }
    void setLiveMetadataContext(const std::optional<LiveParameterMetadataContext>& context) override
    {
        liveContext = context;
    }
    void forgetPresetMetadata() override { ++presetMetadataForgotten; }
    void setValuesAreTheDevicesOwn(bool own) override { devicesOwnValues = own; }
    void rebuildMetadata() override { ++rebuilds; }
    bool hasDeviceSpecifications() const override { return specifications; }
    void showMetadataStatus(const std::string& status) override { metadataStatuses.push_back(status); }
    bool metadataDiscoveryRuns() const override { return discoveryRuns; }
    bool deviceIsBeingRead() const override { return deviceRead; }
    void refreshMetadata(std::function<void(bool)> done) override { metadataRefreshes.push_back(std::move(done)); }
    void forgetPutOffMetadataRefresh() override {}
    void stopMetadataDiscovery() override { ++discoveryStops; }

    // ---- The device link, as the reading classes use it
    // The program selections the quiet wait sends, answered when the test chooses; the wire bank
    // it addresses them with (none when the preset may not be addressed).
    struct Selection {
        uint8_t wireBank = 0;
        uint8_t program = 0;
        MIDISendCompletion done;
    };
    std::vector<Selection> selections;
    std::optional<uint8_t> selectedWireBank = 0;

    bool holdForQuietMetadataReplies(const std::string&, const UUID&, std::function<bool()> wanted,
                                     std::function<void()> then) override
    {
        if (!metadataBusy)
            return false;
        held.emplace_back(std::move(wanted), std::move(then));
        return true;
    }
    void setDevicePreset(std::optional<PCMLibraryPreset> preset) override
    {
        if (!preset)
            calls.push_back("forget device preset");
        FakeDeviceLink::setDevicePreset(std::move(preset));
    }
    std::optional<uint8_t> wireBank(uint8_t, uint8_t, const std::string&) override { return selectedWireBank; }
    void selectProgram(uint8_t bankOnWire, uint8_t program,
                       std::function<void(const std::optional<std::string>& error)> selected) override
    {
        selections.push_back({bankOnWire, program, [selected = std::move(selected)](const MIDISendResult& result) {
                                  selected(result.failed() ? std::optional(result.errorDescription()) : std::nullopt);
                              }});
    }
};

} // namespace ostrel
