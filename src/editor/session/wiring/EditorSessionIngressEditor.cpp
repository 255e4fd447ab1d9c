/*
 * Feeds arriving SysEx traffic into the session and answers what the reading stages need to know
 * about it. A message is stamped with a correlation at arrival, and dispatch or reject carries
 * that stamp along with it, so later steps judge the message by what was under way when it came
 * in. The remaining calls hand replies to the library, metadata, live-edit, creative and
 * program-selection concerns, or ask one lane whether a Failure belongs to it. The object keeps
 * nothing of its own: state lives in the session and its parts, and the answer order is the piece
 * shared by arrival, dispatch and the Failure calls.
 */
#include "editor/session/wiring/EditorSessionIngressEditor.h"

#include "editor/session/EditorSession.h"

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryReplies.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/metadata/MetadataRefusals.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "protocol/PCM91SysEx.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/transitions/KnownScalarTransitions.h"

#include <fmt/format.h>
#include <type_traits>
#include <variant>

namespace ostrel {

// Adds the number of requests sent so far to the correlation. It has to be read now, because more
// requests may go out before the message is dispatched: with 3 sent at arrival and a fourth sent
// before dispatch, the stamp still says 3, and the reply cannot be credited to the fourth.
ReceivedSysExCorrelation EditorSessionIngressEditor::correlationAtArrival(const std::vector<uint8_t>& bytes)
{
    auto correlation = parts_.arrivalCorrelation.at(bytes);
    correlation.requestsSentAtArrival = parts_.answerOrder.sentCount();
    return correlation;
}

void EditorSessionIngressEditor::dispatch(const PCM91Message& message, size_t byteCount,
                                          const ReceivedSysExCorrelation& correlation)
{
    // A reply answers the oldest request that awaits its kind; the device has passed every earlier one.
    const auto messageID = std::visit(
        [](const auto& m) -> std::optional<uint8_t> {
            // A message with a header names its own ID. The bank dump collection has no header
            // member, so its ID comes from the protocol constant. Other kinds yield no ID and
            // leave the answer order untouched. The test is made at compile time, so a new message
            // type with a header is covered without a change here.
            if constexpr (requires { m.header; })
                return m.header.messageID;
            else if constexpr (std::is_same_v<std::decay_t<decltype(m)>, PCMEffectBankDumps>)
                return PCM91SysEx::effectBankMessageID;
            else
                return std::nullopt;
        },
        message);
    // A Failure has a header too but is kept out, since it is not a reply of the kind its request
    // awaits. The lane that claims it settles the order instead, as scalarTransitionTakesFailure
    // and snapshotRecallTakesFailure do.
    if (messageID && !std::holds_alternative<PCMFailure>(message))
        parts_.answerOrder.replyArrived(*messageID, correlation.requestsSentAtArrival);
    // Runs after the answer order is updated, so the handlers reached from here find this reply
    // already counted.
    parts_.messageDispatch.dispatch(message, byteCount, correlation);
}

void EditorSessionIngressEditor::reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                                        const ReceivedSysExCorrelation& correlation)
{
    parts_.rejectedReplies.arrived(error, bytes, correlation);
}

// Either sign is enough: a message in progress, or bytes that still lie in the buffer after the
// transport stops reporting one.
bool EditorSessionIngressEditor::transportIsReceiving() const
{
    return session_.transport().isReceivingSysEx() || session_.transport().bufferedSysExByteCount() > 0;
}

Seconds EditorSessionIngressEditor::decodeDelay() const
{
    return session_.timings().sysExDecodeDelay;
}

// The returned function can be kept longer than the session, so it holds only a weak pointer, and
// work posted after the session is gone is dropped without notice. The lock stays held while the
// work runs, so the session cannot vanish halfway through. The session must already be owned by a
// shared_ptr when this is called, otherwise the weak pointer is empty and no work would run.
std::function<void(std::function<void()>)> EditorSessionIngressEditor::mainQueueHandBack()
{
    return [weak = session_.weak_from_this(), queue = &session_.mainQueue()](std::function<void()> work) {
        queue->async([weak, work = std::move(work)] {
            if (auto alive = weak.lock())
                work();
        });
    };
}

int EditorSessionIngressEditor::adjustFeedbackCC() const
{
    return parts_.settings.adjustFeedbackCC();
}

bool EditorSessionIngressEditor::followsDevice() const
{
    return parts_.settings.followHardwareChanges();
}

// Empty when no device preset is known, which callers must keep apart from bank 0.
std::optional<uint8_t> EditorSessionIngressEditor::devicePresetBank() const
{
    const auto& preset = parts_.soundIdentity.devicePreset();
    return preset ? std::optional<uint8_t>(preset->bank) : std::nullopt;
}

bool EditorSessionIngressEditor::consumeAdjustEcho(uint8_t value)
{
    return parts_.live.edits().consumeAdjustEcho(value);
}

// Writes the value into a copy of the whole sound and sets that copy, because the session takes a
// sound only as a whole. The new sound is in place before the context is told and the Adjust
// displays are refreshed, so both work from the new value. With no sound open the value is
// dropped.
void EditorSessionIngressEditor::adjustReceived(uint8_t value)
{
    auto& s = session_;
    if (const auto& current = s.effect()) {
        PCMEffect changed = *current;
        changed.adjust.lastValue = value;
        s.setEffect(changed);
        s.parts().context.editedSoundChanged();
        parts_.live.soundEdits().refreshControlDisplays(PCMCustomControl::adjustID);
    }
}

void EditorSessionIngressEditor::frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description)
{
    // A plain program change names neither product nor device ID, so both are left empty and the
    // same bank number serves as logical and as received bank. The fourth argument is true for
    // banks 5 and 6 alone: bank 5 gives true, bank 4 gives false.
    parts_.programSelection.frontPanelChanged(bank, program, bank, bank == 5 || bank == 6, std::nullopt, std::nullopt,
                                              description);
}

// Without a bank the preset cannot be named, so it is followed with an empty preset and a text
// such as "program 12". The readback is marked as awaited first, so following starts with that
// already in force.
void EditorSessionIngressEditor::programChangeWithoutBank(uint8_t program)
{
    parts_.programSelection.awaitReadback();
    parts_.programSelection.follow(std::nullopt, fmt::format("program {}", program), false);
}

std::optional<std::string> EditorSessionIngressEditor::selectedRouteKey() const
{
    return parts_.productProof.selectedRouteKey();
}

void EditorSessionIngressEditor::productProofArrived()
{
    parts_.creative.productProbe().proofArrived();
}

void EditorSessionIngressEditor::staleCurrentEditBufferArrived()
{
    parts_.quietReadOwners.staleReplyArrived();
}

void EditorSessionIngressEditor::systemConfigurationArrived(const PCMSystemConfiguration& reply,
                                                            const std::optional<UUID>& token)
{
    parts_.library.replies().systemConfigurationArrived(reply, token);
}

void EditorSessionIngressEditor::effectInformationArrived(const PCMEffectInformation& reply,
                                                          const std::optional<UUID>& token)
{
    parts_.library.replies().effectInformationArrived(reply, token);
}

void EditorSessionIngressEditor::effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token)
{
    parts_.library.bankCache().acceptEffectBankDump(dump, true, token);
}

void EditorSessionIngressEditor::singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                                         const ReceivedSysExCorrelation& correlation)
{
    parts_.singleEffectDumpGate.arrived(dump, byteCount, correlation);
}

// This and the four overloads below end in the same route call, where the static type of the reply
// decides how it is handled. A new kind of metadata reply needs its own overload here.
void EditorSessionIngressEditor::metadataReplyArrived(const PCMParameterSpecification& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMParameterDisplay& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMCustomControlName& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMSoftRowAssignment& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionIngressEditor::metadataReplyArrived(const PCMSoftRowDisplay& reply)
{
    parts_.metadata.replies().route(reply);
}

void EditorSessionIngressEditor::failureArrived(const PCMSysExHeader& header,
                                                const ReceivedSysExCorrelation& correlation)
{
    parts_.failureReplies.arrived(header, correlation);
}

void EditorSessionIngressEditor::parameterValueChanged(const PCMParameterValueMessage& message)
{
    parts_.live.soundEdits().applyEchoedValue(message.type, message.offset, message.value);
}

void EditorSessionIngressEditor::controlValueChanged(uint8_t controlID, uint8_t value)
{
    parts_.live.soundEdits().applyControlValue(controlID, value);
}

void EditorSessionIngressEditor::patchDestinationConfirmed(const PCMPatchAssignment& assignment)
{
    parts_.live.soundEdits().applyPatchAssignment(assignment);
}

void EditorSessionIngressEditor::frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID,
                                                          const std::string& description)
{
    // The received bank number is translated for its product to get the logical bank, and the raw
    // number goes along as the third argument. Swapping the two would compile without complaint,
    // as both are bank numbers.
    parts_.programSelection.frontPanelChanged(LibraryReplies::logicalBank(change.header.product, change.bank),
                                              change.program, change.bank, false, change.header.product, deviceID,
                                              description);
}

std::optional<PCMSysExHeader> EditorSessionIngressEditor::productProofHeader(std::span<const uint8_t> bytes)
{
    return parts_.productProof.proofHeader(bytes);
}

// The scan is asked with both endpoints, so a token is tied to the pair the caller names and not
// to whatever pair is selected by then.
std::optional<UUID> EditorSessionIngressEditor::libraryScanTokenAtArrival(const SelectedEndpoints& endpoints) const
{
    return parts_.library.scans().tokenAtArrival(endpoints.sourceID, endpoints.destinationID);
}

std::optional<UUID> EditorSessionIngressEditor::registerBankTokenAtArrival() const
{
    return parts_.library.bankReads().tokenAtArrival();
}

void EditorSessionIngressEditor::adopt(const PCMSingleEffectDump& dump, size_t byteCount,
                                       const std::optional<UUID>& readTokenAtArrival)
{
    parts_.currentEditBufferAdoption.adopt(dump, byteCount, readTokenAtArrival, false);
}

bool EditorSessionIngressEditor::scalarTransitionTakesFailure(const PCMSysExHeader& header)
{
    // Device ID 127 counts as addressed to this session whatever the setting. With the setting at
    // 3, headers with 127 or 3 pass and one with 4 does not.
    const bool addressesUs = header.deviceID == 127 || header.deviceID == parts_.settings.deviceID();
    // The transition is told of the Failure in either case and decides itself whether to take it.
    // Whether it still runs must be asked afterwards, because this very call may end it. If it
    // goes on, its lane stays open for the answers still to come.
    const bool taken = parts_.transitions.knownScalarTransitions().failureReplyArrived(header.product, addressesUs);
    // A transition the Failure ended owns none of its other values' answers.
    if (taken && !parts_.transitions.knownScalarTransitions().isRunning())
        parts_.answerOrder.settle(AnswerLane::scalarValues);
    return taken;
}

bool EditorSessionIngressEditor::nameProbeTakesFailure(const PCMSysExHeader& header)
{
    return parts_.library.nameProbes().failureArrived(header);
}

bool EditorSessionIngressEditor::libraryScanTakesEmptySlotFailure(PCMProductID product)
{
    return parts_.library.scans().takeEmptySlotFailure(product);
}

// One lane held back is enough, be it a register write or a bank read.
bool EditorSessionIngressEditor::registerRequestIsHeldBack() const
{
    return parts_.library.writes().isHeldBack() || parts_.library.bankReads().isHeldBack();
}

bool EditorSessionIngressEditor::metadataQuarantineDiscards(const PCMSysExHeader& header)
{
    return parts_.metadata.quarantine().discard(header, "unkeyed Failure");
}

// No header is passed, so the write lane cannot compare product or device ID with its own request.
bool EditorSessionIngressEditor::registerWriteTakesFailure()
{
    return parts_.library.writes().failureArrived();
}

bool EditorSessionIngressEditor::snapshotRecallTakesFailure(const PCMSysExHeader& header)
{
    auto& recall = parts_.snapshots.snapshotRecall();
    // Asked before the Failure is passed on, so an idle recall leaves it for another lane. Once a
    // recall is running, the answer is true even if the device ID does not match; the recall
    // learns of the mismatch through its second argument.
    if (!recall.isRunning())
        return false;
    recall.failureReplyArrived(header.product, header.deviceID == 127 || header.deviceID == parts_.settings.deviceID());
    // The second check finds out whether this Failure ended the recall. Only then are its
    // outstanding scalar answers settled; doing so during a running recall would drop answers it
    // still awaits.
    if (!recall.isRunning())
        parts_.answerOrder.settle(AnswerLane::scalarValues);
    return true;
}

FailureReplies::Editor::BankAnswer
EditorSessionIngressEditor::registerBankTakesFailure(const PCMSysExHeader& header,
                                                     const std::optional<UUID>& tokenAtArrival)
{
    // Translates the bank reader's result into the one the Failure handling knows. There is no
    // default case, so compilers that check switches can report a new enumerator; one left out
    // would come back as taken.
    switch (parts_.library.bankReads().failureArrived(header, tokenAtArrival)) {
    case RegisterBankReads::Failure::notOurs: return BankAnswer::notOurs;
    case RegisterBankReads::Failure::ignored: return BankAnswer::ignored;
    case RegisterBankReads::Failure::taken: break;
    }
    return BankAnswer::taken;
}

bool EditorSessionIngressEditor::metadataRefusalTakesFailure(const PCMSysExHeader& header)
{
    return parts_.metadata.refusals().failureArrived(header);
}

void EditorSessionIngressEditor::malformedBankDumpArrived(const std::vector<uint8_t>& bytes,
                                                          const std::string& description,
                                                          const std::optional<UUID>& tokenAtArrival)
{
    parts_.library.bankReads().malformedDumpArrived(bytes, description, tokenAtArrival);
}

bool EditorSessionIngressEditor::metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes,
                                                              const std::string& description)
{
    return parts_.metadata.refusals().replyRejected(bytes, description);
}

// Gathers the state of the load at this moment. The braces fill the fields by position, so the
// order here must follow that of LibraryLoadInFlight.
LibraryLoadInFlight EditorSessionIngressEditor::libraryLoad() const
{
    const auto& l = parts_.library.presetLoads();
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

bool EditorSessionIngressEditor::recoverCreativeAction(const UUID& token, std::optional<uint64_t> generation,
                                                       const std::string& reason)
{
    return parts_.creative.actions().recoverAfterReadFailure(token, generation, reason);
}

} // namespace ostrel
