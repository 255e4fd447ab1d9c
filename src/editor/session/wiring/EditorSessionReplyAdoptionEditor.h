#pragma once

#include "editor/session/reading/CurrentEditBufferAdoption.h"
#include "editor/session/reading/ReplyBaseline.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The Creative actions, the Library, the history, the sound's identity, the snapshots and the live
// metadata as the adoption of a Current Edit Buffer reply and its baseline see them. Completions it
// hands to the metadata discovery run only while the session exists.
class EditorSessionReplyAdoptionEditor final : public CurrentEditBufferAdoption::Editor, public ReplyBaseline::Editor {
public:
    EditorSessionReplyAdoptionEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    std::optional<CreativeActionInFlight> creativeAction() const override;
    void creativeLoadArrived(const PCMEffect& sound) override;
    std::optional<PCMParameterValue> lockedControlsMix() const override;
    PCMEffect withControlsMix(const PCMEffect& sound, const std::optional<PCMParameterValue>& value) const override;
    std::optional<std::string> startupCreativeActionAwaiting(const std::optional<UUID>& readToken) const override;
    void startStartupCreativeAction(const std::optional<UUID>& readToken) override;
    std::optional<RandomParametersAwaitingState> randomParametersAwaitingState() const override;
    void randomParametersStateArrived(const UUID& id) override;
    void recoverCreativeAfterMetadataFailure(const UUID& id, const std::string& reason) override;
    void libraryLoadRead(std::optional<uint64_t> generation, const std::optional<PCMLibraryPreset>& preset) override;

    void setSoundIsEditorOnly(bool editorOnly) override;
    std::optional<PCMLibraryPreset> libraryPreset(uint8_t bank, uint8_t program) const override;
    std::function<void()> awaitedLoadCompletion() const override;
    void closeLibraryLoad() override;
    std::function<void(const PCMEffect&)> takeRegisterCopy() override;
    std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect& sound) const override;
    bool factoryBaseIsInDeviceMap() const override;
    bool deviceMapKnowsAlgorithm(uint8_t algorithmID) const override;
    void loadSoftRowsFromDeviceMap() override;

    std::function<void()> takeLoadHistory(uint64_t generation) override;
    void resetHistory() override;
    void dropQueuedHistorySteps() override;
    void clearUndoUnavailableReason() override;

    void setEffect(const PCMEffect& sound) override;
    void setReading(bool reading) override;
    void setIsDirty(bool dirty) override;
    void writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value) override;
    void setLoadedLibraryPreset(const std::optional<PCMLibraryPreset>& preset) override;
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override;
    bool hasCreativeRestorePreset() const override;
    void setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset) override;
    void setExactUnlocatedRestoreAvailable(bool available) override;
    void setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset) override;
    void setSnapshotRecallProvenanceInvalidated(bool invalidated) override;
    std::optional<PCMLibraryPreset> activeFactoryBase() const override;
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset) override;
    void adoptSourceProduct(PCMProductID product) override;

    void leaveComparisonSnapshot() override;
    std::optional<PCMLibraryPreset> snapshotBaseLocation(const PCMEffect& sound) const override;
    void refreshSnapshotStatus() override;

    std::optional<LiveParameterMetadataContext> liveMetadataContext() const override;
    std::optional<LiveParameterMetadataContext> metadataContextForReply(uint8_t deviceID) const override;
    void setLiveMetadataContext(const std::optional<LiveParameterMetadataContext>& context) override;
    void forgetPresetMetadata() override;
    void forgetLiveMetadata() override;
    void clearSoftRowDescriptors() override;
    void setValuesAreTheDevicesOwn(bool own) override;
    void rebuildMetadata() override;
    bool hasDeviceSpecifications() const override;
    void showMetadataStatus(const std::string& status) override;
    bool metadataDiscoveryRuns() const override;
    bool deviceIsBeingRead() const override;
    void refreshMetadata(std::function<void(bool liveMetadata)> completion) override;
    void forgetPutOffMetadataRefresh() override;
    void stopMetadataDiscovery() override;

    void setBaseline(const PCMEffect& baseline) override;
    void recordFoundFactoryOrigin(const PCMEffect& received, bool searching) override;
    void forgetFoundFactoryOrigin() override;
    void refreshActiveFactoryBaseFromFoundOrigin(bool enabled) override;
    void offerRecovery(PCMStateRecovery::Reason reason, const KeptEdit& kept, const std::string& differences) override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
