/*
 * Narrows the session to the calls that the metadata classes need, so that they can depend on
 * MetadataHost instead of on the session's own headers. The object holds two references and no
 * state of its own, so an answer describes the moment of the call and may differ at the next one.
 * The const methods are questions, and the others change the session or move a read forward. An
 * empty optional is an answer in its own right, such as no usable context or no proven route, and
 * callers have to handle it.
 */
#pragma once

#include "editor/session/metadata/MetadataHost.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The edited sound, the Soft Row and status views, the catalogue, the live edits, the register
// requests and the device link as the metadata classes see them. Completions it is handed run only
// while the session exists.
class EditorSessionMetadataHost final : public MetadataHost {
public:
    // Both arguments are kept by reference and nothing is looked up here, so the constructor can
    // run before the parts are ready to be used. The session and the parts must outlive this
    // object.
    EditorSessionMetadataHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    std::optional<std::string> staleContext() const override;
    void passesAdoptProduct(PCMProductID product) override;
    bool extendQuietWait(const PCMSysExHeader& header) override;
    void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then) override;
    void stopForUnconfirmedSend(const UUID& token, const std::string& status, const std::string& line) override;
    bool lateRepliesAwaited() const override;
    void laneIsQuiet(const UUID& token) override;
    void forgetLateReplies() override;
    std::optional<Seconds> metadataAnswersAmbiguousUntil() const override;
    void useOfflineCatalogue() override;
    std::optional<std::string> discoveryBlockedBy() const override;
    std::optional<std::string> builtInCatalogueSummary() const override;
    void useBuiltInCatalogue(const std::string& summary) override;
    bool canReadLive() const override;
    bool onlyPresetSoftRowsMayHaveChanged() const override;
    void prepareLivePass() override;
    void noDiscoveryLeft() override;
    void readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> keys) override;
    void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) override;
    void readDisplayTexts(const UUID& token, std::vector<PCMParameterKey> keys) override;
    std::vector<PCMParameterKey> allParameterKeys() const override;
    bool isPlaceholder(uint8_t algorithm, PCMParameterType type, int offset) const override;
    std::vector<EditorParameterMetadata> deviceMapEntries() const override;
    std::optional<std::string> deviceMapSummary() const override;
    void publishCatalog(std::vector<EditorParameterMetadata> entries) override;
    void publishStatus(const std::string& text) override;
    void showStatus(const std::string& text) override;
    void setProgress(double progress) override;
    const std::vector<std::optional<uint8_t>>& presetAssignments() const override;
    const std::vector<PCMSoftRowDescriptor>& softRowCatalogue() const override;
    bool softRowCatalogueIsEmpty() const override;
    void showSoftRowCatalogue(const std::vector<PCMSoftRowDescriptor>& descriptors) override;
    void showSoftRows(const DeviceMapSoftRows& rows) override;
    void setCatalogStateWhileEmpty(SoftRowCatalogState state) override;
    void setSoftRowCatalogState(SoftRowCatalogState state) override;
    void clearPresetSoftRows() override;
    void clearCustomControlNames() override;
    void showName(uint8_t controlID, const std::string& name) override;
    std::optional<std::string> softRowDisplaysUnavailable() const override;
    std::vector<int> unconfirmedSoftRowSlots() const override;
    void confirmLateSlot(int slot, uint8_t byte) override;
    std::vector<std::string> applySlots(const std::vector<std::optional<uint8_t>>& slots) override;
    bool followsFrontPanel() const override;
    void takeFrontPanelSlot(int slot, uint8_t byte) override;
    bool soundUsesMap() const override;
    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override;
    bool hasOfflineText(uint8_t type, int offset, const PCMParameterValue& value) const override;
    std::optional<VerboseSuppressionRoute> provenVOR91Route() const override;
    bool displaysAreSettled() const override;
    bool displaySendsOnTheWire() const override;
    void forgetDisplayExpectations() override;
    void resetDisplays() override;
    // The three wire questions overlap without being nested. A running discovery makes
    // wireIsTaken() and wireIsBusy() true but not replyHeavyReadRuns(). A Library scan makes
    // wireIsBusy() and replyHeavyReadRuns() true but not wireIsTaken(). Swapping one for another
    // therefore changes which work is held back.
    bool wireIsTaken() const override;
    bool wireIsBusy() const override;
    bool replyHeavyReadRuns() const override;
    std::optional<LiveParameterMetadataContext> correlatedContext() const override;
    // Can be empty, while selectedTarget() returns a target in every case and leaves a missing
    // source or destination to be seen in its ID fields.
    std::optional<std::pair<PCMProductID, uint8_t>> displayAddress() const override;
    ParameterDisplayTarget selectedTarget() const override;
    std::vector<PCMParameterKey> softRowKeys() const override;
    Seconds remainingPostWriteSettle(const PCMParameterKey& key) const override;
    bool displayWaitsForSettle(const PCMParameterKey& key) const override;
    void retryBlockedDisplay() override;
    void displayRequestWentOut() override;
    void forgetDisplaySettles() override;
    void discoveryStoppedForRegisterRequest() override;
    bool registerRequestOwnsTheWire() const override;
    bool takeDiscoveryResume() override;

private:
    // Constness stops at a reference: a const method of this class can still change the session or
    // the parts through these two members.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
