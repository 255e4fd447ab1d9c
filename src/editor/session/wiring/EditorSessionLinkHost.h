/*
 * Declares the host through which the device link reaches the rest of the session in both
 * directions. Inbound, bytes are given a correlation on arrival, decoded later, and then either
 * dispatched to the Arrived and Changed methods or rejected. Outbound, program selection uses the
 * same host to cancel work that a new program ends, send the change and start a read. The
 * correlation goes along with the message because the requests in flight may have changed by the
 * time it is decoded.
 */
#pragma once

#include "editor/session/link/LinkHost.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The device side's host over the session and its parts: the transport's input, the settings, the
// route, the concerns each decoded message goes to and the work a front-panel change ends. Its members are
// written in one file per topic (EditorSessionLinkHost<Topic>.cpp). What it hands back to the main
// queue, and the completions it is handed, run only while the session exists.
class EditorSessionLinkHost final : public LinkHost {
public:
    // Keeps references only; the session and its parts must outlive the host.
    EditorSessionLinkHost(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    // ---- The transport's input and the settings
    bool transportIsReceiving() const override;
    // Returns a count from the transport, and takes the length of silence after which an
    // unfinished message counts as stalled.
    int64_t discardStalledSysEx(Seconds silence) override;
    Seconds decodeDelay() const override;
    // Returns a function that can be kept and called later to run work on the main queue. The
    // session is checked when the work runs, not when it is queued.
    std::function<void(std::function<void()>)> mainQueueHandBack() override;
    bool followsDevice() const override;
    // An empty key means that no route can be named, so compare keys only after testing for one.
    std::optional<std::string> selectedRouteKey() const override;
    void productProofArrived() override;

    // ---- What a message arriving is judged by
    std::optional<PCMSysExHeader> productProofHeader(std::span<const uint8_t> bytes) override;
    SelectedEndpoints selectedEndpoints() const override;
    ReadInFlight readInFlight() const override;
    LibraryLoadInFlight libraryLoad() const override;
    // Takes the endpoints as they were on arrival, so a scan's token can be matched against the
    // route the message really came by.
    std::optional<UUID> libraryScanTokenAtArrival(const SelectedEndpoints& endpoints) const override;
    std::optional<UUID> registerBankTokenAtArrival() const override;

    // ---- The SysEx ingress and the channel messages
    ReceivedSysExCorrelation correlationAtArrival(const std::vector<uint8_t>& bytes) override;
    // Has to get the correlation made for this very message at arrival; a fresh one would count
    // requests sent since then.
    void dispatch(const PCM91Message& message, size_t byteCount, const ReceivedSysExCorrelation& correlation) override;
    // Takes the raw bytes along with the error, since a message that failed to decode has no
    // decoded form to pass on.
    void reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                const ReceivedSysExCorrelation& correlation) override;
    int adjustFeedbackCC() const override;
    // Empty when the device's preset is not known, as after a dumped sound has been taken into the
    // editor.
    std::optional<uint8_t> devicePresetBank() const override;
    // True tells the caller that the value was an echo of the app's own edit, to be told apart
    // from a move made on the device.
    bool consumeAdjustEcho(uint8_t value) override;
    void adjustReceived(uint8_t value) override;
    // Used for a channel message that gives bank and program; it has no header and therefore names
    // no product or device ID.
    void frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description) override;
    void programChangeWithoutBank(uint8_t program) override;
    void programChangedWhileOffline(const std::string& description) override;

    // ---- Where the dispatch hands the decoded messages
    void staleCurrentEditBufferArrived() override;
    void systemConfigurationArrived(const PCMSystemConfiguration& reply, const std::optional<UUID>& token) override;
    void effectInformationArrived(const PCMEffectInformation& reply, const std::optional<UUID>& token) override;
    // A bank dump carries an optional token, which ties it to the request in flight on arrival; an
    // empty one means that none was found.
    void effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token) override;
    void singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                 const ReceivedSysExCorrelation& correlation) override;
    // The overloads differ only in reply type, so the dispatch can pass on a decoded reply without
    // naming its kind.
    void metadataReplyArrived(const PCMParameterSpecification& reply) override;
    void metadataReplyArrived(const PCMParameterDisplay& reply) override;
    void metadataReplyArrived(const PCMCustomControlName& reply) override;
    void metadataReplyArrived(const PCMSoftRowAssignment& reply) override;
    void metadataReplyArrived(const PCMSoftRowDisplay& reply) override;
    void failureArrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation) override;
    void parameterValueChanged(const PCMParameterValueMessage& message) override;
    void controlValueChanged(uint8_t controlID, uint8_t value) override;
    void patchDestinationConfirmed(const PCMPatchAssignment& assignment) override;
    // The SysEx form of a program change, which unlike frontPanelProgramChange knows the product
    // and device ID of its sender.
    void frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID,
                                  const std::string& description) override;

    // ---- Program selection
    PCMLibraryPreset listedPreset(uint8_t bank, uint8_t program) const override;
    void selectingProgram(uint8_t bank) override;
    void sendProgramChange(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion) override;
    void forgetLoadedLibraryPreset() override;
    void forgetFactoryBase() override;
    void cancelCreativeStarts(const std::string& reason) override;
    void forgetDeviceDisplayValues() override;
    void retireStartupRead(const std::string& reason) override;
    bool cancelScalarTransition() override;
    // The bool results of this and cancelScalarTransition reach the caller, so the code that
    // selects a program can act on whether something was cancelled.
    bool cancelSnapshotRecall(uint8_t bank, uint8_t program) override;
    void cancelCreativeFinalState() override;
    void supersedePresetOperations() override;
    void forgetRedoSteps() override;
    bool scalarMayBeSending() const override;
    bool readMayGoWithoutQuietWait() const override;
    // The preset may be empty, for a program change whose bank is not known.
    void readWhenQuiet(int followGeneration, const std::optional<PCMLibraryPreset>& preset,
                       const std::string& status) override;
    void readPCM() override;
    void readPreset(const PCMLibraryPreset& preset, std::optional<PCMProductID> product,
                    std::optional<uint8_t> deviceID, bool retriesQualifiedFollowOnce) override;

    // ---- The metadata reply lane
    bool metadataReplyLaneIsQuiet() const override;

    // ---- The route's product proof
    std::optional<std::pair<ProofEndpoint, ProofEndpoint>> onlineSelectedEndpoints() const override;
    bool wasRecentlySelectedByApp(uint8_t bank, uint8_t program) override;
    void provedVOR91() override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
