/*
 * Passes replies from the device on to whichever part of the session may be waiting for them, and
 * tells the reading side whether that part took them. Every method goes through the shared parts_
 * or session_ and keeps nothing of its own, so the answer reflects the state of the owner at the
 * time of the call. The failure methods for scalar transitions and snapshot recalls do one thing
 * more: once their work has stopped running, they settle the scalar values lane of the answer
 * order. The remaining methods answer short questions about held back register requests, the
 * library load in flight and the selected endpoints.
 */
#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "editor/session/EditorSession.h"

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataRefusals.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ParameterFade.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

bool EditorSessionReadingHost::scalarTransitionTakesFailure(const PCMSysExHeader& header)
{
    // With 5 in the settings, headers carrying 5 or 127 give true and 6 gives false. The result is
    // only passed along here; the transition itself decides what a reply for another device means.
    const bool addressesUs = header.deviceID == 127 || header.deviceID == parts_.files.settings().deviceID();
    auto& known = parts_.transitions.knownScalarTransitions();
    auto& fade = parts_.transitions.parameterFade();
    // The known transition is asked first, and the fade sees the Failure only if that one refused
    // it, so a single reply is never taken by both.
    const bool taken =
        known.failureReplyArrived(header.product, addressesUs) || fade.failureReplyArrived(header.product, addressesUs);
    // A transition the Failure ended owns none of its other values' answers.
    if (taken && !known.isRunning() && !fade.isRunning())
        parts_.reading.answerOrder().settle(AnswerLane::scalarValues);
    return taken;
}

// Unlike the scalar transition and the snapshot recall, this leaves the answer order alone,
// whatever the live edits answer.
bool EditorSessionReadingHost::liveValueWriteTakesFailure(const PCMSysExHeader& header)
{
    const bool addressesUs = header.deviceID == 127 || header.deviceID == parts_.files.settings().deviceID();
    return parts_.live.edits().failureReplyArrived(header.product, addressesUs);
}

bool EditorSessionReadingHost::nameProbeTakesFailure(const PCMSysExHeader& header)
{
    return parts_.library.nameProbes().failureArrived(header);
}

bool EditorSessionReadingHost::libraryScanTakesEmptySlotFailure(PCMProductID product)
{
    return parts_.library.scans().takeEmptySlotFailure(product);
}

bool EditorSessionReadingHost::registerRequestIsHeldBack() const
{
    return parts_.library.writes().isHeldBack() || parts_.library.bankReads().isHeldBack();
}

bool EditorSessionReadingHost::metadataQuarantineDiscards(const PCMSysExHeader& header)
{
    return parts_.metadata.quarantine().discard(header, "unkeyed Failure");
}

// No header is handed over, so the register write can't compare product or device ID through this
// call and has to decide from its own state.
bool EditorSessionReadingHost::registerWriteTakesFailure()
{
    return parts_.library.writes().failureArrived();
}

// Empty means that no write is held back. registerRequestIsHeldBack can still be true then,
// because it also counts bank reads.
std::optional<std::string> EditorSessionReadingHost::registerWriteWaitingToGo() const
{
    const auto& writes = parts_.library.writes();
    if (!writes.isHeldBack())
        return std::nullopt;
    return writes.description();
}

// True means a recall was running when the Failure came in. The recall's own verdict is not
// returned, so a Failure from another device counts as taken as well.
bool EditorSessionReadingHost::snapshotRecallTakesFailure(const PCMSysExHeader& header)
{
    auto& recall = parts_.snapshots.snapshotRecall();
    // Without this early return, the check below would find no recall running and settle a lane
    // that other work may be using.
    if (!recall.isRunning())
        return false;
    recall.failureReplyArrived(header.product,
                               header.deviceID == 127 || header.deviceID == parts_.files.settings().deviceID());
    // The Failure may or may not have ended the recall. While it goes on, its other values are
    // still awaited and the lane must stay open.
    if (!recall.isRunning())
        parts_.reading.answerOrder().settle(AnswerLane::scalarValues);
    return true;
}

ReadingHost::BankAnswer EditorSessionReadingHost::registerBankTakesFailure(const PCMSysExHeader& header,
                                                                           const std::optional<UUID>& tokenAtArrival)
{
    // Translates the bank reader's result into the reading side's own enum. The taken case leaves
    // the switch and shares the final return, which gives the function a result on every path.
    switch (parts_.library.bankReads().failureArrived(header, tokenAtArrival)) {
    case RegisterBankReads::Failure::notOurs: return BankAnswer::notOurs;
    case RegisterBankReads::Failure::ignored: return BankAnswer::ignored;
    case RegisterBankReads::Failure::taken: break;
    }
    return BankAnswer::taken;
}

bool EditorSessionReadingHost::metadataRefusalTakesFailure(const PCMSysExHeader& header)
{
    return parts_.metadata.refusals().failureArrived(header);
}

void EditorSessionReadingHost::malformedBankDumpArrived(const std::vector<uint8_t>& bytes,
                                                        const std::string& description,
                                                        const std::optional<UUID>& tokenAtArrival)
{
    parts_.library.bankReads().malformedDumpArrived(bytes, description, tokenAtArrival);
}

bool EditorSessionReadingHost::metadataRefusalTakesRejected(const std::vector<uint8_t>& bytes,
                                                            const std::string& description)
{
    return parts_.metadata.refusals().replyRejected(bytes, description);
}

LibraryLoadInFlight EditorSessionReadingHost::libraryLoad() const
{
    const auto& l = parts_.library.presetLoads();
    // The values are matched by position, so their order has to follow the members of
    // LibraryLoadInFlight.
    return {l.token(), l.sentToken(), l.route(), l.awaitedPreset(), l.awaitsBuffer()};
}

SelectedEndpoints EditorSessionReadingHost::selectedEndpoints() const
{
    return session_.selectedEndpoints();
}

void EditorSessionReadingHost::closeLibraryLoad()
{
    session_.closeLibraryPresetLoadLane();
}

} // namespace ostrel
