/*
 * Gives twelve metadata classes their view of the session through one final class that inherits
 * the nested Editor interface of each. Where several of those interfaces declare a function with
 * the same signature, the single override here answers for all of them, so a change to it reaches
 * each caller. The const members answer questions, while the others may start work or change
 * state. The class holds two references and no data of its own, so whatever the members read or
 * change lives in the session and its parts.
 */
#pragma once

#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DiscoveryStages.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataRefusals.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/MetadataReplyLane.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

namespace ostrel {

// This header stores and passes these two types by reference, so their names are enough here. Code
// that calls into either of them needs the full definition.
class EditorSession;
struct EditorSessionParts;

// The edited sound, the catalogue and the device link as the metadata discovery, its passes and
// the reply quarantine see them: the root owns one and hands it to each. Completions it is handed
// run only while the session exists.
class EditorSessionMetadataPassEditor final : public SoftRowDisplayReads::Editor,
                                              public SoftRowAssignmentReads::Editor,
                                              public CustomControlNameReads::Editor,
                                              public ParameterSpecificationReads::Editor,
                                              public MetadataReplyQuarantine::Editor,
                                              public MetadataDiscovery::Editor,
                                              public MetadataContext::Editor,
                                              public MetadataCatalog::Editor,
                                              public MetadataReplies::Editor,
                                              public MetadataRefusals::Editor,
                                              public MetadataReplyLane::Editor,
                                              public DiscoveryStages::Editor {
public:
    // The constructor binds the references and calls nothing on them, so it does not depend on the
    // parts being fully set up. Both objects must outlive this one.
    EditorSessionMetadataPassEditor(EditorSession& session, EditorSessionParts& parts)
        : session_(session), parts_(parts)
    {
    }

    std::optional<UUID> discoveryToken() const override;
    std::optional<VerboseSuppressionRoute> readRoute() const override;
    // Returns a reference, so a caller that goes on to change the assignments must first copy what
    // it still needs. An entry can be empty, which is different from an entry holding byte 0.
    const std::vector<std::optional<uint8_t>>& presetAssignments() const override;
    std::optional<LiveParameterMetadataContext> contextForReply(PCMProductID product, uint8_t deviceID) const override;
    // contextForReply returns its context by value, so a caller's copy can outlast the state it
    // was made from. This is the test to make before relying on a kept copy.
    bool contextIsCurrent(const LiveParameterMetadataContext& context) const override;
    // This call and the next two are not const: they may change state as well as answer. Keep the
    // returned value rather than calling again to read it.
    bool adoptProductForRemainingRequests(const PCMSysExHeader& header) override;
    bool adoptLateReplyProduct(const PCMSysExHeader& header) override;
    bool extendQuietWait(const PCMSysExHeader& header) override;
    // The continuation is taken by value so that it can be kept after this call returns. Steps
    // that depend on the wait belong in it, not after the call.
    void waitForQuietReplies(const UUID& owner, Seconds delay, std::function<void()> then) override;
    void stopForUnconfirmedSend(const UUID& token, const std::string& status, const std::string& line) override;
    void finishSoftRowStage(const UUID& token, std::vector<PCMParameterKey> keys) override;

    bool refreshesPresetSoftRowsOnly() const override;
    std::vector<PCMParameterKey> allParameterKeys() const override;
    // The keys are taken by value: a caller that is done with its list can move it in, and work
    // that outlasts the call does not depend on the caller's list.
    void readSoftRowAssignments(const UUID& token, std::vector<PCMParameterKey> keys) override;
    void setCatalogStateWhileEmpty(SoftRowCatalogState state) override;
    bool displaysAreSettled() const override;
    bool displaySendsOnTheWire() const override;
    void forgetDisplayExpectations() override;

    void clearCustomControlNames() override;
    void confirmLateSlot(int slot, uint8_t byte) override;
    std::vector<std::string> applySlots(const std::vector<std::optional<uint8_t>>& slots) override;
    void showStatus(const std::string& text) override;
    const std::vector<PCMSoftRowDescriptor>& softRowCatalogue() const override;
    bool followsFrontPanel() const override;
    void takeFrontPanelSlot(int slot, uint8_t byte) override;

    void showName(uint8_t controlID, const std::string& name) override;

    bool isPlaceholder(uint8_t algorithm, PCMParameterType type, int offset) const override;
    void publishStatus(const std::string& text) override;
    void setProgress(double progress) override;
    std::optional<std::string> staleContext() const override;
    void readDisplayTexts(const UUID& token, std::vector<PCMParameterKey> keys) override;
    std::optional<std::string> softRowDisplaysUnavailable() const override;
    std::vector<int> unconfirmedSoftRowSlots() const override;

    bool lateRepliesAwaited() const override;
    void laneIsQuiet(const UUID& token) override;
    void forgetLateReplies() override;
    void resetDisplays() override;

    void useOfflineCatalogue() override;
    // The optional carries both the answer and its text. Test whether it holds a value, not
    // whether the string is empty.
    std::optional<std::string> discoveryBlockedBy() const override;
    std::optional<std::string> builtInCatalogueSummary() const override;
    void useBuiltInCatalogue(const std::string& summary) override;
    bool canReadLive() const override;
    bool onlyPresetSoftRowsMayHaveChanged() const override;
    void prepareLivePass() override;
    void noDiscoveryLeft() override;

    std::optional<PCMProductID> provenRouteProduct() const override;
    void forgetLiveMetadata() override;
    void passesAdoptProduct(PCMProductID product) override;

    std::vector<EditorParameterMetadata> deviceMapEntries() const override;
    std::optional<std::string> deviceMapSummary() const override;
    void publishCatalog(std::vector<EditorParameterMetadata> entries) override;
    bool discoveryIsRunning() const override;

    std::optional<PCMParameterValue> parameterValue(PCMParameterType type, int offset) const override;
    void showSoftRowCatalogue(const std::vector<PCMSoftRowDescriptor>& descriptors) override;

    void discoveryStoppedForRegisterRequest() override;
    bool registerRequestOwnsTheWire() const override;
    // Not const, unlike registerRequestOwnsTheWire, so asking may alter what the next call
    // returns. Ask once and keep the result.
    bool takeDiscoveryResume() override;
    bool softRowCatalogueIsEmpty() const override;

private:
    // A const member function can still call non-const functions through these references, so
    // const on the overrides does not by itself keep the session or its parts unchanged.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
