/*
 * Answers an adoption's questions from public fields and records its commands in counters, lists
 * and optionals. Some setters feed later queries, as with the live metadata context and the
 * factory base, while many commands only count and leave the related fields alone. History steps
 * and register copies are handed out as one-time callbacks whose effect is recorded when they run,
 * not when they are taken. Metadata refreshes are parked until the test completes them.
 */
#pragma once

#include "editor/session/reading/CurrentEditBufferAdoption.h"

#include "../FakeDeviceLink.h"

#include "../FakeSessionContext.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ostrel {

// The rest of the session around a reply's adoption, as a test sets it up and reads it back: the
// Creative actions and what waits for the device's state, the Library load and the register copy,
// the history kept for a load, the sound's identity and its live metadata. The edited sound is the
// context's.
class FakeAdoptionEditor : public CurrentEditBufferAdoption::Editor, public FakeDeviceLink {
public:
    // Keeps a reference, so the context has to outlive this object; setEffect() writes the adopted
    // sound into it.
    explicit FakeAdoptionEditor(FakeSessionContext& context) : context_(context) {}

    // Creative actions
    std::optional<CreativeActionInFlight> creative;
    std::vector<std::string> creativeLoads; // the sounds' names
    std::optional<PCMParameterValue> lock;
    std::optional<std::string> startupAction; // its title
    // Compared as an optional with the token asked about, so leaving it empty ties the action to
    // an adoption without a token.
    std::optional<UUID> startupActionRead;
    std::vector<std::optional<UUID>> creativeStarts;
    std::optional<RandomParametersAwaitingState> randomParameters;
    std::vector<UUID> randomParametersStarted;
    std::vector<std::string> metadataRecoveries;
    std::vector<std::pair<std::optional<uint64_t>, std::optional<PCMLibraryPreset>>> loadsRead;

    // The transport, Offline mode and the Library
    std::optional<bool> editorOnly;
    // Searched from the front, so with two entries for one bank and program the first is returned.
    std::vector<PCMLibraryPreset> library;
    std::function<void()> completion;
    int libraryLoadsClosed = 0;
    // Good for one copy: takeRegisterCopy() clears it.
    bool copyWaits = false;
    std::vector<std::string> copiesWritten; // the copied sounds' names
    std::optional<PCMLibraryPreset> factoryMatch;
    bool factoryBaseMapped = false;
    std::set<uint8_t> mappedAlgorithms;
    int softRowsFromMap = 0;

    // History
    std::optional<uint64_t> loadHistory; // the load the editor state was kept for
    int loadStepsRecorded = 0;
    int historyResets = 0;
    int queuedStepsDropped = 0;
    int undoReasonsCleared = 0;

    // The edited sound and its identity
    bool reading = true;
    // Empty until setIsDirty() is called, which lets a test tell "never set" from "set to false".
    // The same holds for editorOnly and devicesOwnValues.
    std::optional<bool> dirty;
    std::vector<std::tuple<PCMParameterType, int, uint16_t>> liveWrites;
    std::optional<PCMLibraryPreset> loadedPreset;
    std::optional<PCMLibraryPreset> confirmedRegister;
    std::optional<PCMLibraryPreset> creativeRestore;
    // Starts true, like reading and provenanceInvalidated, so that a call passing false leaves a
    // visible change.
    bool exactUnlocatedRestore = true;
    std::optional<PCMLibraryPreset> nameInferred;
    bool provenanceInvalidated = true;
    std::optional<PCMLibraryPreset> factoryBase;
    std::vector<PCMProductID> sourceProducts;

    // Snapshots
    int snapshotsLeft = 0;
    std::optional<PCMLibraryPreset> snapshotBase;
    int snapshotRefreshes = 0;

    // Live metadata
    std::optional<LiveParameterMetadataContext> liveContext;
    std::optional<LiveParameterMetadataContext> replyContext;
    int presetMetadataForgotten = 0;
    int liveMetadataForgotten = 0;
    int softRowsCleared = 0;
    std::optional<bool> devicesOwnValues;
    int rebuilds = 0;
    bool specifications = false;
    std::vector<std::string> metadataStatuses;
    bool discoveryRuns = false;
    bool deviceRead = false;
    // Held without being run, so the test chooses when a refresh ends and whether it succeeded.
    std::vector<std::function<void(bool)>> metadataRefreshes; // each refresh's completion
    int discoveryStops = 0;

    std::optional<CreativeActionInFlight> creativeAction() const override { return creative; }
    void creativeLoadArrived(const PCMEffect& sound) override { creativeLoads.push_back(sound.name); }
    std::optional<PCMParameterValue> lockedControlsMix() const override { return lock; }
    // Works on a copy and leaves the caller's sound as it was. Without a value the copy comes back
    // unchanged; with one, type1Parameters needs at least one entry for front() to be valid.
    PCMEffect withControlsMix(const PCMEffect& sound, const std::optional<PCMParameterValue>& value) const override
    {
        PCMEffect result = sound;
        if (value)
            result.type1Parameters.front() = *value;
        return result;
    }
    std::optional<std::string> startupCreativeActionAwaiting(const std::optional<UUID>& token) const override
    {
        // Two empty optionals compare equal: with startupAction set and startupActionRead empty,
        // an empty token gets the title and any real token gets nothing.
        return token == startupActionRead ? startupAction : std::nullopt;
    }
    void startStartupCreativeAction(const std::optional<UUID>& token) override { creativeStarts.push_back(token); }
    std::optional<RandomParametersAwaitingState> randomParametersAwaitingState() const override
    {
        return randomParameters;
    }
    void randomParametersStateArrived(const UUID& id) override { randomParametersStarted.push_back(id); }
    void recoverCreativeAfterMetadataFailure(const UUID&, const std::string& reason) override
    {
        // Only the reason is kept; the token passed in is dropped.
        metadataRecoveries.push_back(reason);
    }
    void libraryLoadRead(std::optional<uint64_t> generation, const std::optional<PCMLibraryPreset>& preset) override
    {
        loadsRead.emplace_back(generation, preset);
    }

    void setSoundIsEditorOnly(bool only) override { editorOnly = only; }
    std::optional<PCMLibraryPreset> libraryPreset(uint8_t bank, uint8_t program) const override
    {
        for (const auto& preset : library)
            if (preset.bank == bank && preset.program == program)
                return preset;
        return std::nullopt;
    }
    // Hands out a copy and keeps the original, so repeated calls return the same completion,
    // unlike the take functions.
    std::function<void()> awaitedLoadCompletion() const override { return completion; }
    void closeLibraryLoad() override { ++libraryLoadsClosed; }
    std::function<void(const PCMEffect&)> takeRegisterCopy() override
    {
        // The exchange reads and clears the flag in one step. The first call gets a writer and the
        // next an empty function, which a caller must test for, since calling an empty
        // std::function throws.
        if (!std::exchange(copyWaits, false))
            return {};
        // The name is recorded when the writer runs, so a copy taken but never written leaves
        // copiesWritten empty. The writer points back to this object and must not outlive it.
        return [this](const PCMEffect& sound) { copiesWritten.push_back(sound.name); };
    }
    std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect&) const override { return factoryMatch; }
    bool factoryBaseIsInDeviceMap() const override { return factoryBaseMapped; }
    bool deviceMapKnowsAlgorithm(uint8_t algorithmID) const override { return mappedAlgorithms.count(algorithmID); }
    void loadSoftRowsFromDeviceMap() override { ++softRowsFromMap; }

    std::function<void()> takeLoadHistory(uint64_t generation) override
    {
        // An empty optional differs from every number, so no kept history also ends here. With 7
        // kept, asking for 6 returns an empty function and leaves 7 in place; asking for 7 returns
        // the step and clears it.
        if (loadHistory != generation)
            return {};
        loadHistory.reset();
        // Counted when the returned step is run, so a test can see whether history was taken but
        // not recorded.
        return [this] { ++loadStepsRecorded; };
    }
    void resetHistory() override { ++historyResets; }
    void dropQueuedHistorySteps() override { ++queuedStepsDropped; }
    void clearUndoUnavailableReason() override { ++undoReasonsCleared; }

    // Goes to the shared context instead of a field here, so other users of that context see the
    // adopted sound.
    void setEffect(const PCMEffect& sound) override { context_.sound = sound; }
    void setReading(bool value) override { reading = value; }
    void setIsDirty(bool value) override { dirty = value; }
    void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value) override
    {
        // Stores the absolute value as a plain number for easy comparison. The context's sound is
        // not changed by a live write.
        liveWrites.emplace_back(type, offset, value.absoluteValue());
    }
    void setLoadedLibraryPreset(const std::optional<PCMLibraryPreset>& preset) override { loadedPreset = preset; }
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override
    {
        confirmedRegister = preset;
    }
    // Follows creativeRestore, so setting an empty preset makes this false again.
    bool hasCreativeRestorePreset() const override { return creativeRestore.has_value(); }
    void setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset) override { creativeRestore = preset; }
    void setExactUnlocatedRestoreAvailable(bool available) override { exactUnlocatedRestore = available; }
    void setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override
    {
        nameInferred = preset;
    }
    void setSnapshotRecallProvenanceInvalidated(bool invalidated) override { provenanceInvalidated = invalidated; }
    std::optional<PCMLibraryPreset> activeFactoryBase() const override { return factoryBase; }
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset) override
    {
        // Keeps a preset only from banks below 9: bank 8 is stored, while bank 9 or an empty
        // preset clears any earlier base. The presence test must come first because the bank is
        // read through the optional.
        factoryBase = preset && preset->bank < 9 ? preset : std::nullopt;
    }
    void adoptSourceProduct(PCMProductID product) override { sourceProducts.push_back(product); }

    void leaveComparisonSnapshot() override { ++snapshotsLeft; }
    std::optional<PCMLibraryPreset> snapshotBaseLocation(const PCMEffect&) const override { return snapshotBase; }
    void refreshSnapshotStatus() override { ++snapshotRefreshes; }

    std::optional<LiveParameterMetadataContext> liveMetadataContext() const override { return liveContext; }
    // Returns replyContext whatever the argument, and independently of liveContext, so a test can
    // make the two differ.
    std::optional<LiveParameterMetadataContext> metadataContextForReply(uint8_t) const override { return replyContext; }
    void setLiveMetadataContext(const std::optional<LiveParameterMetadataContext>& context) override
    {
        liveContext = context;
    }
    void forgetPresetMetadata() override { ++presetMetadataForgotten; }
    // Counts the call and leaves liveContext alone; only setLiveMetadataContext() or the test
    // changes that.
    void forgetLiveMetadata() override { ++liveMetadataForgotten; }
    void clearSoftRowDescriptors() override { ++softRowsCleared; }
    void setValuesAreTheDevicesOwn(bool own) override { devicesOwnValues = own; }
    void rebuildMetadata() override { ++rebuilds; }
    bool hasDeviceSpecifications() const override { return specifications; }
    void showMetadataStatus(const std::string& status) override { metadataStatuses.push_back(status); }
    bool metadataDiscoveryRuns() const override { return discoveryRuns; }
    // Separate from reading, so setReading() does not affect this answer.
    bool deviceIsBeingRead() const override { return deviceRead; }
    void refreshMetadata(std::function<void(bool)> done) override { metadataRefreshes.push_back(std::move(done)); }
    // Leaves no trace: refreshes already parked in metadataRefreshes stay there.
    void forgetPutOffMetadataRefresh() override {}
    // Does not clear discoveryRuns, so metadataDiscoveryRuns() keeps its answer until the test
    // changes the field.
    void stopMetadataDiscovery() override { ++discoveryStops; }

private:
    FakeSessionContext& context_;
};

} // namespace ostrel
