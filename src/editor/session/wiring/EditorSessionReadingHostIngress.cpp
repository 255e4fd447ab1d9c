/*
 * Takes incoming messages from the transport side to the part that answers for them. What was true
 * when the bytes arrived is noted first, decoding may come later, and dispatch then uses that note
 * instead of the present state, because requests and tokens may have changed in between. Replies
 * and channel messages are forwarded to their owners, while a Failure is offered to the lanes that
 * might have caused it, some of which also settle the order of awaited answers. Work done away
 * from the main queue returns through a function that does not keep the session alive.
 */
#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "editor/session/EditorSession.h"

#include "editor/session/reading/ArrivalCorrelation.h"
#include "editor/session/reading/CurrentEditBufferAdoption.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/FailureReplies.h"
#include "editor/session/reading/MessageDispatch.h"
#include "editor/session/reading/ProgramSelection.h"
#include "editor/session/reading/QuietReadOwners.h"
#include "editor/session/reading/RejectedReplies.h"
#include "editor/session/reading/SingleEffectDumpGate.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <type_traits>
#include <variant>

namespace ostrel {

// Call this when the bytes arrive, before any wait for decoding; a correlation taken later would
// describe the wrong moment.
ReceivedSysExCorrelation EditorSessionReadingHost::correlationAtArrival(const std::vector<uint8_t>& bytes)
{
    auto correlation = parts_.reading.arrivalCorrelation().at(bytes);
    // Freezes the number of requests sent so far. If 3 had gone out when the bytes came in and a
    // 4th goes out before they are decoded, the count stays 3, so the reply cannot be taken as the
    // answer to the 4th.
    correlation.requestsSentAtArrival = parts_.reading.answerOrder().sentCount();
    return correlation;
}

void EditorSessionReadingHost::dispatch(const PCM91Message& message, size_t byteCount,
                                        const ReceivedSysExCorrelation& correlation)
{
    // A reply answers the oldest request that awaits its kind; the device has passed every earlier one.
    const auto messageID = std::visit(
        [](const auto& m) -> std::optional<uint8_t> {
            // Decided at compile time for each message type: one with a header gives the ID in it,
            // the bank dumps collection has no such header and gets the effect bank ID, and a type
            // with neither gives no ID and leaves the answer order alone.
            if constexpr (requires { m.header; })
                return m.header.messageID;
            else if constexpr (std::is_same_v<std::decay_t<decltype(m)>, PCMEffectBankDumps>)
                return PCM91SysEx::effectBankMessageID;
            else
                return std::nullopt;
        },
        message);
    // A Failure is left out because it does not answer by kind; the lanes that take it settle
    // their own answers. This comes before the dispatch so that handlers which send or check
    // requests find the answer order already up to date.
    if (messageID && !std::holds_alternative<PCMFailure>(message))
        parts_.reading.answerOrder().replyArrived(*messageID, correlation.requestsSentAtArrival);
    parts_.reading.messageDispatch().dispatch(message, byteCount, correlation);
}

void EditorSessionReadingHost::reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                                      const ReceivedSysExCorrelation& correlation)
{
    parts_.reading.rejectedReplies().arrived(error, bytes, correlation);
}

bool EditorSessionReadingHost::transportIsReceiving() const
{
    // Bytes that are buffered but not yet consumed count as well: with no message in progress and
    // 12 bytes waiting the answer is still true. It is false only when both are clear.
    return session_.transport().isReceivingSysEx() || session_.transport().bufferedSysExByteCount() > 0;
}

Seconds EditorSessionReadingHost::decodeDelay() const
{
    return session_.timings().sysExDecodeDelay;
}

std::function<void(std::function<void()>)> EditorSessionReadingHost::mainQueueHandBack()
{
    // Captures a weak pointer and the queue's address, so the returned function neither extends
    // the session's life nor goes through the session to find the queue. The queue itself must
    // outlive every use of the function.
    return [weak = session_.weak_from_this(), queue = &session_.mainQueue()](std::function<void()> work) {
        queue->async([weak, work = std::move(work)] {
            // Checked when the work's turn comes and not when it is queued, so a session that ends
            // in between is noticed and the work is dropped. The locked pointer then holds the
            // session until the work returns.
            if (auto alive = weak.lock())
                work();
        });
    };
}

int EditorSessionReadingHost::adjustFeedbackCC() const
{
    return parts_.settings.adjustFeedbackCC();
}

std::optional<uint8_t> EditorSessionReadingHost::devicePresetBank() const
{
    const auto& preset = parts_.soundIdentity.devicePreset();
    // No device preset gives an empty answer, so bank 0 stays distinct from not knowing the bank.
    return preset ? std::optional<uint8_t>(preset->bank) : std::nullopt;
}

bool EditorSessionReadingHost::consumeAdjustEcho(uint8_t value)
{
    return parts_.liveEdits.consumeAdjustEcho(value);
}

void EditorSessionReadingHost::adjustReceived(uint8_t value)
{
    auto& s = session_;
    // Without an edited sound there is nothing to hold the value, so the message leaves no trace
    // here.
    if (const auto& current = s.effect()) {
        // Changes a copy and sets it as a whole, so the new value goes through the session's
        // setter instead of being written behind it.
        PCMEffect changed = *current;
        changed.adjust.lastValue = value;
        s.setEffect(changed);
        // Both calls come after setEffect because they react to the edited sound; run earlier,
        // they would work from the previous adjust value.
        s.parts().context.editedSoundChanged();
        parts_.soundEdits.refreshControlDisplays(PCMCustomControl::adjustID);
    }
}

void EditorSessionReadingHost::frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description)
{
    // A channel message names no product or device, hence the two empty values, and its bank
    // serves as both the logical and the received one. The flag depends on the bank alone: 5 and 6
    // give true, 4 gives false.
    parts_.reading.programSelection().frontPanelChanged(bank, program, bank, bank == 5 || bank == 6, std::nullopt,
                                                        std::nullopt, description);
}

void EditorSessionReadingHost::programChangeWithoutBank(uint8_t program)
{
    // Announces the readback before following the change, so the selection already knows that it
    // waits when the follow begins. The bank is left empty because the message did not give one;
    // program 12 is described as "program 12".
    parts_.reading.programSelection().awaitReadback();
    parts_.reading.programSelection().follow(std::nullopt, fmt::format("program {}", program), false);
}

std::optional<std::string> EditorSessionReadingHost::selectedRouteKey() const
{
    return parts_.productProof.selectedRouteKey();
}

void EditorSessionReadingHost::productProofArrived()
{
    parts_.creativeProductProbe.proofArrived();
}

void EditorSessionReadingHost::staleCurrentEditBufferArrived()
{
    // Told to the owners of the quiet read and not to the adoption, so a stale reply does not
    // become the edited sound by this path.
    parts_.reading.quietReadOwners().staleReplyArrived();
}

void EditorSessionReadingHost::systemConfigurationArrived(const PCMSystemConfiguration& reply,
                                                          const std::optional<UUID>& token)
{
    parts_.libraryReplies.systemConfigurationArrived(reply, token);
}

void EditorSessionReadingHost::effectInformationArrived(const PCMEffectInformation& reply,
                                                        const std::optional<UUID>& token)
{
    parts_.libraryReplies.effectInformationArrived(reply, token);
}

void EditorSessionReadingHost::effectBankDumpArrived(const PCMEffectBankDump& dump, const std::optional<UUID>& token)
{
    parts_.registerBankCache.acceptEffectBankDump(dump, true, token);
}

void EditorSessionReadingHost::singleEffectDumpArrived(const PCMSingleEffectDump& dump, size_t byteCount,
                                                       const ReceivedSysExCorrelation& correlation)
{
    parts_.reading.singleEffectDumpGate().arrived(dump, byteCount, correlation);
}

void EditorSessionReadingHost::metadataReplyArrived(const PCMParameterSpecification& reply)
{
    // This overload and the four below differ only in the reply's type, which selects the matching
    // route at compile time. A new kind of metadata reply needs both an overload here and a route.
    parts_.metadataReplies.route(reply);
}

void EditorSessionReadingHost::metadataReplyArrived(const PCMParameterDisplay& reply)
{
    parts_.metadataReplies.route(reply);
}

void EditorSessionReadingHost::metadataReplyArrived(const PCMCustomControlName& reply)
{
    parts_.metadataReplies.route(reply);
}

void EditorSessionReadingHost::metadataReplyArrived(const PCMSoftRowAssignment& reply)
{
    parts_.metadataReplies.route(reply);
}

void EditorSessionReadingHost::metadataReplyArrived(const PCMSoftRowDisplay& reply)
{
    parts_.metadataReplies.route(reply);
}

void EditorSessionReadingHost::failureArrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    parts_.reading.failureReplies().arrived(header, correlation);
}

void EditorSessionReadingHost::parameterValueChanged(const PCMParameterValueMessage& message)
{
    // Goes to the edited sound as an echoed value and not through the live edits, which are the
    // path for writing a parameter.
    parts_.soundEdits.applyEchoedValue(message.type, message.offset, message.value);
}

void EditorSessionReadingHost::controlValueChanged(uint8_t controlID, uint8_t value)
{
    parts_.soundEdits.applyControlValue(controlID, value);
}

void EditorSessionReadingHost::patchDestinationConfirmed(const PCMPatchAssignment& assignment)
{
    parts_.soundEdits.applyPatchAssignment(assignment);
}

void EditorSessionReadingHost::frontPanelProgramChanged(const PCMProgramChange& change, uint8_t deviceID,
                                                        const std::string& description)
{
    // The SysEx message carries a product, so its bank is first mapped to the logical bank for
    // that product. The bank as received is passed along too, since the two can differ, and the
    // product and device ID let the selection judge where the change came from.
    parts_.reading.programSelection().frontPanelChanged(LibraryReplies::logicalBank(change.header.product, change.bank),
                                                        change.program, change.bank, false, change.header.product,
                                                        deviceID, description);
}

std::optional<PCMSysExHeader> EditorSessionReadingHost::productProofHeader(std::span<const uint8_t> bytes)
{
    return parts_.productProof.proofHeader(bytes);
}

std::optional<UUID> EditorSessionReadingHost::libraryScanTokenAtArrival(const SelectedEndpoints& endpoints) const
{
    // Matches on both ends of the route. The endpoints are passed in by the caller, so they can be
    // those of the arrival and not those selected now.
    return parts_.libraryScans.tokenAtArrival(endpoints.sourceID, endpoints.destinationID);
}

std::optional<UUID> EditorSessionReadingHost::registerBankTokenAtArrival() const
{
    return parts_.registerBankReads.tokenAtArrival();
}

void EditorSessionReadingHost::adopt(const PCMSingleEffectDump& dump, size_t byteCount,
                                     const std::optional<UUID>& readTokenAtArrival)
{
    // Uses the read token noted at arrival, so a read started while the dump waited for decoding
    // is not credited with it.
    parts_.reading.adoption().adopt(dump, byteCount, readTokenAtArrival, false);
}

bool EditorSessionReadingHost::scalarTransitionTakesFailure(const PCMSysExHeader& header)
{
    // Addressed to us means ID 127 or the ID in the settings. With 3 in the settings, 127 and 3
    // pass and 4 does not.
    const bool addressesUs = header.deviceID == 127 || header.deviceID == parts_.settings.deviceID();
    const bool taken = parts_.knownScalarTransitions.failureReplyArrived(header.product, addressesUs);
    // A transition the Failure ended owns none of its other values' answers.
    if (taken && !parts_.knownScalarTransitions.isRunning())
        parts_.reading.answerOrder().settle(AnswerLane::scalarValues);
    return taken;
}

bool EditorSessionReadingHost::nameProbeTakesFailure(const PCMSysExHeader& header)
{
    return parts_.registerNameProbes.failureArrived(header);
}

bool EditorSessionReadingHost::libraryScanTakesEmptySlotFailure(PCMProductID product)
{
    return parts_.libraryScans.takeEmptySlotFailure(product);
}

bool EditorSessionReadingHost::registerRequestIsHeldBack() const
{
    // The writes are asked first and the bank reads only if those are not held back; either one is
    // enough.
    return parts_.registerWrites.isHeldBack() || parts_.registerBankReads.isHeldBack();
}

bool EditorSessionReadingHost::metadataQuarantineDiscards(const PCMSysExHeader& header)
{
    return parts_.metadataReplyQuarantine.discard(header, "unkeyed Failure");
}

bool EditorSessionReadingHost::registerWriteTakesFailure()
{
    return parts_.registerWrites.failureArrived();
}

bool EditorSessionReadingHost::snapshotRecallTakesFailure(const PCMSysExHeader& header)
{
    auto& recall = parts_.snapshotRecall;
    // Asked before the Failure is delivered: without a running recall the Failure is left for
    // another lane, and the recall never hears of it.
    if (!recall.isRunning())
        return false;
    recall.failureReplyArrived(header.product, header.deviceID == 127 || header.deviceID == parts_.settings.deviceID());
    // Asked again because the Failure may have ended the recall. Only then are the scalar answers
    // it still awaited settled, so that later replies are not matched to requests nobody waits
    // for.
    if (!recall.isRunning())
        parts_.reading.answerOrder().settle(AnswerLane::scalarValues);
    // Does not depend on the device ID: with 3 in the settings, a Failure from 4 still counts as
    // taken while a recall runs.
    return true;
}

ReadingHost::BankAnswer EditorSessionReadingHost::registerBankTakesFailure(const PCMSysExHeader& header,
                                                                           const std::optional<UUID>& tokenAtArrival)
{
    // Translates the bank reads' own enum into the host's, so the reading code need not depend on
    // that class. The switch has no default, and a value without a case would end at the return
    // below and count as taken; give a new enumerator its own case.
    switch (parts_.registerBankReads.failureArrived(header, tokenAtArrival)) {
    case RegisterBankReads::Failure::notOurs: return BankAnswer::notOurs;
    case RegisterBankReads::Failure::ignored: return BankAnswer::ignored;
    case RegisterBankReads::Failure::taken: break;
    }
    return BankAnswer::taken;
}

bool EditorSessionReadingHost::metadataRefusalTakesFailure(const PCMSysExHeader& header)
{
    return parts_.metadataRefusals.failureArrived(header);
}

void EditorSessionReadingHost::malformedBankDumpArrived(const std::vector<uint8_t>& bytes,
                                                        const std::string& description,
                                                        const std::optional<UUID>& tokenAtArrival)
{
    parts_.registerBankReads.malformedDumpArrived(bytes, description, tokenAtArrival);
}

bool EditorSessionReadingHost::metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes,
                                                            const std::string& description)
{
    return parts_.metadataRefusals.replyRejected(bytes, description);
}

LibraryLoadInFlight EditorSessionReadingHost::libraryLoad() const
{
    const auto& l = parts_.libraryPresetLoads;
    // The values are positional, so their order must follow the fields of LibraryLoadInFlight. The
    // token and the sent token are separate: a load can exist before its request has gone out.
    return {l.token(), l.sentToken(), l.route(), l.awaitedPreset(), l.awaitsBuffer()};
}

SelectedEndpoints EditorSessionReadingHost::selectedEndpoints() const
{
    return session_.selectedEndpoints();
}

void EditorSessionReadingHost::closeLibraryLoad()
{
    // Uses the session's own closing routine and not the load part directly, so the lane is closed
    // in one place for every caller of that routine.
    session_.closeLibraryPresetLoadLane();
}

} // namespace ostrel
