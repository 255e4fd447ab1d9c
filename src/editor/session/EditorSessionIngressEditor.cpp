/*
 * Connects the handling of incoming messages to the parts of the session that own each reply.
 * Arrivals are correlated first, and the decoded message or the decoding error then travels on
 * with that correlation to the dispatcher or the rejected-reply handler. Most methods only
 * forward; the ones that do more fill in arguments, combine two owners' answers or turn a result
 * into the caller's terms. For Failure replies, the returned value tells the caller whether an
 * owner claimed the message.
 */
#include "editor/session/EditorSessionIngressEditor.h"

#include "editor/session/EditorSession.h"

#include <fmt/format.h>

namespace ostrel {

ReceivedSysExCorrelation EditorSessionIngressEditor::correlationAtArrival(const std::vector<uint8_t>& bytes)
{
    return session_.arrivalCorrelation_.at(bytes);
}

void EditorSessionIngressEditor::dispatch(const PCM91Message& message, size_t byteCount,
                                          const ReceivedSysExCorrelation& correlation)
{
    session_.messageDispatch().dispatch(message, byteCount, correlation);
}

void EditorSessionIngressEditor::reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                                        const ReceivedSysExCorrelation& correlation)
{
    session_.rejectedReplies_.arrived(error, bytes, correlation);
}

// Bytes already buffered count as receiving too, so a message that is only partly in still reports
// true.
bool EditorSessionIngressEditor::transportIsReceiving() const
{
    return session_.transport().isReceivingSysEx() || session_.transport().bufferedSysExByteCount() > 0;
}

Seconds EditorSessionIngressEditor::decodeDelay() const
{
    return session_.timings().sysExDecodeDelay;
}

// The returned function holds the session weakly, so it does not prolong the session's life. Work
// still queued when the session goes away is dropped, and otherwise the lock keeps the session
// alive until the work has run. The queue is held by plain pointer and must outlive the returned
// function.
std::function<void(std::function<void()>)> EditorSessionIngressEditor::mainQueueHandBack()
{
    return [weak = session_.weak_from_this(), queue = &session_.mainQueue()](std::function<void()> work) {
        queue->async([weak, work = std::move(work)] {
            if (auto alive = weak.lock())
                work();
        });
    };
}

bool EditorSessionIngressEditor::isOffline() const
{
    return session_.offlineMode();
}

int EditorSessionIngressEditor::adjustFeedbackCC() const
{
    return session_.adjustFeedbackCC();
}

bool EditorSessionIngressEditor::followsDevice() const
{
    return session_.followHardwareChanges();
}

// Empty means that no device preset is known, which is different from bank 0.
std::optional<uint8_t> EditorSessionIngressEditor::devicePresetBank() const
{
    const auto& preset = session_.identity_.devicePreset();
    return preset ? std::optional<uint8_t>(preset->bank) : std::nullopt;
}

bool EditorSessionIngressEditor::consumeAdjustEcho(uint8_t value)
{
    return session_.consumeAdjustEcho(value);
}

// Changes a copy and stores it through setEffect instead of touching the effect in place. The
// dirty state and control displays are refreshed afterwards so that they see the new value.
// Without a current effect the value is dropped.
void EditorSessionIngressEditor::adjustReceived(uint8_t value)
{
    auto& s = session_;
    if (const auto& current = s.effect()) {
        PCMEffect changed = *current;
        changed.adjust.lastValue = value;
        s.setEffect(changed);
        s.refreshDirtyState();
        s.soundEdits_.refreshControlDisplays(PCMCustomControl::adjustID);
    }
}

// No product or device ID comes with this change, so both are passed as absent and the bank serves
// as both the logical and the received number. Banks 5 and 6 alone set the flag, unlike
// frontPanelProgramChanged, which passes false and translates the bank.
void EditorSessionIngressEditor::frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description)
{
    session_.programSelection_.frontPanelChanged(bank, program, bank, bank == 5 || bank == 6, std::nullopt,
                                                 std::nullopt, description);
}

// The program alone does not tell which preset was chosen, so the selection is marked as awaiting
// readback before it is followed without a bank. Program 7 is described as "program 7".
void EditorSessionIngressEditor::programChangeWithoutBank(uint8_t program)
{
    session_.programSelection_.awaitReadback();
    session_.programSelection_.follow(std::nullopt, fmt::format("program {}", program), false);
}

std::optional<std::string> EditorSessionIngressEditor::selectedRouteKey() const
{
    return session_.productProof().selectedRouteKey();
}

bool EditorSessionIngressEditor::vor91IsProven() const
{
    return session_.productProof().isVOR91Proven();
}

void EditorSessionIngressEditor::recordProductProof(PCMProductID product)
{
    session_.productProof().record(product);
}

void EditorSessionIngressEditor::productProofArrived()
{
    session_.creativeProductProbe().proofArrived();
}

void EditorSessionIngressEditor::staleCurrentEditBufferArrived()
{
    session_.quietReadOwners().staleReplyArrived();
}

void EditorSessionIngressEditor::systemConfigurationArrived(const PCMSystemConfiguration& reply,
                                                            const std::optional<UUID>& token)
{
    session_.libraryReplies_.systemConfigurationArrived(reply, token);
}

void EditorSessionIngressEditor::effectInformationArrived(const PCMEffectInformation& reply,
                                                          const std::optional<UUID>& token)
{
    session_.libraryReplies_.effectInformationArrived(reply, token);
}

// The token is the one captured on arrival, so the dump is matched to the request of that moment
// and not to a later one.
void EditorSessionIngressEditor::effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token)
{
    session_.acceptEffectBankDump(dump, true, token);
}

void EditorSessionIngressEditor::singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                                         const ReceivedSysExCorrelation& correlation)
{
    session_.singleEffectDumpGate_.arrived(dump, byteCount, correlation);
}

// This and the four overloads below hand over to the same router, where the reply's type picks the
// route. A new kind of metadata reply needs an overload here as well as there.
void EditorSessionIngressEditor::metadataReplyArrived(const PCMParameterSpecification& reply)
{
    session_.metadataReplies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMParameterDisplay& reply)
{
    session_.metadataReplies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMCustomControlName& reply)
{
    session_.metadataReplies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMSoftRowAssignment& reply)
{
    session_.metadataReplies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMSoftRowDisplay& reply)
{
    session_.metadataReplies().route(reply);
}

void EditorSessionIngressEditor::failureArrived(const PCMSysExHeader& header,
                                                const ReceivedSysExCorrelation& correlation)
{
    session_.failureReplies_.arrived(header, correlation);
}

void EditorSessionIngressEditor::parameterValueChanged(const PCMParameterValueMessage& message)
{
    session_.applyEchoedParameterValue(message);
}

void EditorSessionIngressEditor::controlValueChanged(uint8_t controlID, uint8_t value)
{
    session_.applyControlValueFromPCM(controlID, value);
}

void EditorSessionIngressEditor::patchDestinationConfirmed(const PCMPatchAssignment& assignment)
{
    session_.soundEdits_.applyPatchAssignment(assignment);
}

// Here the product is known, so the bank is translated for it first. The received number is passed
// along as well, because the two can differ.
void EditorSessionIngressEditor::frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID,
                                                          const std::string& description)
{
    session_.programSelection_.frontPanelChanged(LibraryReplies::logicalBank(change.header.product, change.bank),
                                                 change.program, change.bank, false, change.header.product, deviceID,
                                                 description);
}

std::optional<PCMSysExHeader> EditorSessionIngressEditor::productProofHeader(std::span<const uint8_t> bytes)
{
    return session_.productProof().proofHeader(bytes);
}

std::optional<UUID> EditorSessionIngressEditor::libraryScanTokenAtArrival(const SelectedEndpoints& endpoints) const
{
    return session_.libraryScans().tokenAtArrival(endpoints.sourceID, endpoints.destinationID);
}

std::optional<UUID> EditorSessionIngressEditor::registerBankTokenAtArrival() const
{
    return session_.registerBankReads().tokenAtArrival();
}

std::optional<PCMLibraryPreset> EditorSessionIngressEditor::devicePreset() const
{
    return session_.soundIdentity().devicePreset();
}

void EditorSessionIngressEditor::adopt(const PCMSingleEffectDump& dump, size_t byteCount,
                                       const std::optional<UUID>& readTokenAtArrival)
{
    session_.currentEditBufferAdoption().adopt(dump, byteCount, readTokenAtArrival, false);
}

// Device ID 127 counts as addressed to this session along with its own ID. With the session on 5,
// a failure from 127 or 5 gives true and one from 6 gives false. The result is passed on rather
// than used as a filter, so the transition's owner decides what to do with a foreign reply.
bool EditorSessionIngressEditor::scalarTransitionTakesFailure(const PCMSysExHeader& header)
{
    const bool addressesUs = header.deviceID == 127 || header.deviceID == session_.deviceID();
    return session_.knownScalarTransitions().failureReplyArrived(header.product, addressesUs);
}

bool EditorSessionIngressEditor::nameProbeTakesFailure(const PCMSysExHeader& header)
{
    return session_.registerNameProbes().failureArrived(header);
}

bool EditorSessionIngressEditor::libraryScanTakesEmptySlotFailure(PCMProductID product)
{
    return session_.libraryScans().takeEmptySlotFailure(product);
}

// Either owner is enough: a held-back write or a held-back bank read gives true.
bool EditorSessionIngressEditor::registerRequestIsHeldBack() const
{
    return session_.registerWrites().isHeldBack() || session_.registerBankReads().isHeldBack();
}

bool EditorSessionIngressEditor::metadataQuarantineDiscards(const PCMSysExHeader& header)
{
    return session_.metadataReplyQuarantine().discard(header, "unkeyed Failure");
}

bool EditorSessionIngressEditor::registerWriteTakesFailure()
{
    return session_.registerWrites().failureArrived();
}

// While a recall runs, each failure is reported as taken, even one for another device ID, and the
// recall is told whether it was addressed here. With no recall running the failure is left for
// others to claim.
bool EditorSessionIngressEditor::snapshotRecallTakesFailure(const PCMSysExHeader& header)
{
    auto& recall = session_.snapshotRecall();
    if (!recall.isRunning())
        return false;
    recall.failureReplyArrived(header.product, header.deviceID == 127 || header.deviceID == session_.deviceID());
    return true;
}

// Translates the bank reader's result into the caller's own enum so that neither type has to know
// the other. Taken leaves the switch and is returned at the end, which gives the function a result
// on every path. An added result would also end up as taken unless it gets a case of its own.
FailureReplies::Editor::BankAnswer
EditorSessionIngressEditor::registerBankTakesFailure(const PCMSysExHeader& header,
                                                     const std::optional<UUID>& tokenAtArrival)
{
    switch (session_.registerBankReads().failureArrived(header, tokenAtArrival)) {
    case RegisterBankReads::Failure::notOurs: return BankAnswer::notOurs;
    case RegisterBankReads::Failure::ignored: return BankAnswer::ignored;
    case RegisterBankReads::Failure::taken: break;
    }
    return BankAnswer::taken;
}

bool EditorSessionIngressEditor::metadataRefusalTakesFailure(const PCMSysExHeader& header)
{
    return session_.metadataRefusals().failureArrived(header);
}

std::string EditorSessionIngressEditor::inputFramingDiagnostics() const
{
    return session_.transport().inputFramingDiagnostics();
}

void EditorSessionIngressEditor::malformedBankDumpArrived(const std::vector<uint8_t>& bytes,
                                                          const std::string& description,
                                                          const std::optional<UUID>& tokenAtArrival)
{
    session_.registerBankReads().malformedDumpArrived(bytes, description, tokenAtArrival);
}

bool EditorSessionIngressEditor::metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes,
                                                              const std::string& description)
{
    return session_.metadataRefusals().replyRejected(bytes, description);
}

// Collects the load's state in one call, so the values describe the same moment. They are matched
// by position, and the current and sent tokens stand side by side, so keep this order in step with
// LibraryLoadInFlight.
LibraryLoadInFlight EditorSessionIngressEditor::libraryLoad() const
{
    const auto& l = session_.libraryPresetLoads();
    return {l.token(), l.sentToken(), l.route(), l.awaitedPreset(), l.awaitsBuffer()};
}

SelectedEndpoints EditorSessionIngressEditor::selectedEndpoints() const
{
    return session_.selectedEndpoints();
}

void EditorSessionIngressEditor::closeLibraryLoad()
{
    session_.closeLibraryPresetLoadLane();
}

// The token names the read that failed, and the result says what the owner made of it, so the
// caller should not assume that a startup action was waiting.
bool EditorSessionIngressEditor::failStartupActions(const UUID& token, const std::string& reason)
{
    return session_.actionStateReads().failed(token, reason);
}

// The generation is optional and is handed on as it is, so an absent one reaches the creative
// actions as absent and not as 0.
bool EditorSessionIngressEditor::recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                                                       const std::string& reason)
{
    return session_.creativeActions().recoverAfterReadFailure(token, generation, reason);
}

} // namespace ostrel
