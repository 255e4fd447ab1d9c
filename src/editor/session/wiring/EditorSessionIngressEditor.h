/*
 * Declares one object that stands behind six reading stages, so that arrival, decoding, dispatch,
 * dump gating, Failure handling and rejection all see the same session. A message passes through
 * in that spirit: correlationAtArrival first, then dispatch or reject with the stamp taken there,
 * then the arrival calls and, for a Failure, the lane questions. Calls whose names say that
 * something takes or discards return whether it was claimed, and some of them change state while
 * answering.
 */
#pragma once

#include "editor/session/reading/ArrivalCorrelation.h"
#include "editor/session/reading/FailureReplies.h"
#include "editor/session/reading/MessageDispatch.h"
#include "editor/session/reading/RejectedReplies.h"
#include "editor/session/reading/SingleEffectDumpGate.h"
#include "editor/session/reading/SysExIngress.h"

namespace ostrel {

// Forward declarations are enough, since only references are held here. The source file includes
// the full types.
class EditorSession;
struct EditorSessionParts;

// The request state, the dispatcher and the transport's input as the SysEx ingress sees them, the
// concerns the dispatcher hands each message to, and the lanes outside reading a Single Effect
// Dump, a Failure or a broken message may belong to. What it hands back to the main queue runs
// only while the session exists.
class EditorSessionIngressEditor final : public SysExIngress::Editor,
                                         public ArrivalCorrelation::Editor,
                                         public MessageDispatch::Editor,
                                         public SingleEffectDumpGate::Editor,
                                         public FailureReplies::Editor,
                                         public RejectedReplies::Editor {
public:
    // Only binds the two references and calls nothing on them.
    EditorSessionIngressEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    // Has to be called when the bytes arrive and not when they are decoded, or requests sent in
    // between would be counted as older than the reply.
    ReceivedSysExCorrelation correlationAtArrival(const std::vector<uint8_t>& bytes) override;
    // Expects the correlation from arrival, unchanged; its request count is what credits the reply
    // to a request.
    void dispatch(const PCM91Message& message, size_t byteCount, const ReceivedSysExCorrelation& correlation) override;
    void reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                const ReceivedSysExCorrelation& correlation) override;
    bool transportIsReceiving() const override;
    Seconds decodeDelay() const override;
    // The result may be stored and called after the session has ended; its work is then skipped.
    std::function<void(std::function<void()>)> mainQueueHandBack() override;

    int adjustFeedbackCC() const override;
    bool followsDevice() const override;
    std::optional<uint8_t> devicePresetBank() const override;
    // Not a plain query: it consumes the echo it recognises, so ask once for each received value.
    bool consumeAdjustEcho(uint8_t value) override;
    void adjustReceived(uint8_t value) override;
    void frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description) override;
    // The counterpart of frontPanelProgramChange for when the bank is unknown.
    void programChangeWithoutBank(uint8_t program) override;

    std::optional<std::string> selectedRouteKey() const override;
    void productProofArrived() override;
    void staleCurrentEditBufferArrived() override;
    void systemConfigurationArrived(const PCMSystemConfiguration& reply, const std::optional<UUID>& token) override;
    void effectInformationArrived(const PCMEffectInformation& reply, const std::optional<UUID>& token) override;
    void effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token) override;
    void singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                 const ReceivedSysExCorrelation& correlation) override;
    // The overloads differ only in reply type, so the caller needs the concrete type in hand.
    void metadataReplyArrived(const PCMParameterSpecification& reply) override;
    void metadataReplyArrived(const PCMParameterDisplay& reply) override;
    void metadataReplyArrived(const PCMCustomControlName& reply) override;
    void metadataReplyArrived(const PCMSoftRowAssignment& reply) override;
    void metadataReplyArrived(const PCMSoftRowDisplay& reply) override;
    void failureArrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation) override;
    void parameterValueChanged(const PCMParameterValueMessage& message) override;
    void controlValueChanged(uint8_t controlID, uint8_t value) override;
    void patchDestinationConfirmed(const PCMPatchAssignment& assignment) override;
    void frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID,
                                  const std::string& description) override;

    std::optional<PCMSysExHeader> productProofHeader(std::span<const uint8_t> bytes) override;
    std::optional<UUID> libraryScanTokenAtArrival(const SelectedEndpoints& endpoints) const override;
    // Like the scan token, this is meant to be read at arrival and carried along, because the read
    // under way may be a different one by the time the message is handled.
    std::optional<UUID> registerBankTokenAtArrival() const override;

    void adopt(const PCMSingleEffectDump& dump, size_t byteCount,
               const std::optional<UUID>& readTokenAtArrival) override;

    // True means the Failure is claimed. It may also end the transition and settle its answers, so
    // it must be asked once per Failure.
    bool scalarTransitionTakesFailure(const PCMSysExHeader& header) override;
    bool nameProbeTakesFailure(const PCMSysExHeader& header) override;
    // Gets the product alone, so the device ID plays no part in this claim.
    bool libraryScanTakesEmptySlotFailure(PCMProductID product) override;
    // A query without side effects, unlike the claims around it.
    bool registerRequestIsHeldBack() const override;
    bool metadataQuarantineDiscards(const PCMSysExHeader& header) override;
    bool registerWriteTakesFailure() override;
    bool snapshotRecallTakesFailure(const PCMSysExHeader& header) override;
    // Three answers are needed instead of a bool: the Failure is not for the bank read, is for it
    // but ignored, or is taken.
    BankAnswer registerBankTakesFailure(const PCMSysExHeader& header,
                                        const std::optional<UUID>& tokenAtArrival) override;
    bool metadataRefusalTakesFailure(const PCMSysExHeader& header) override;

    void malformedBankDumpArrived(const std::vector<uint8_t>& bytes, const std::string& description,
                                  const std::optional<UUID>& tokenAtArrival) override;
    bool metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes, const std::string& description) override;

    // Built anew on each call, so a result kept across closeLibraryLoad may no longer match the
    // load.
    LibraryLoadInFlight libraryLoad() const override;
    SelectedEndpoints selectedEndpoints() const override;
    void closeLibraryLoad() override;
    bool recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                               const std::string& reason) override;

private:
    // Both references are fixed for the life of this object, so the session and its parts must
    // outlive it.
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
