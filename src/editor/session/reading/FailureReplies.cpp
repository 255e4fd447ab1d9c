/*
 * Decides which single lane receives a Failure, and lets that lane end its request, hand it over
 * or discard the Failure as stale. arrived first drops Failures foreign to an exact Follow read,
 * then asks the answer order for an owner. A known owner is tried alone through ownerTakes;
 * anything else walks a fixed table. Both paths stop at the first step that returns true, so later
 * steps don't run. The steps judge staleness by comparing the state captured at arrival with the
 * present one.
 */
#include "editor/session/reading/FailureReplies.h"

#include "editor/session/link/MetadataReplyHolds.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ostrel {

FailureReplies::FailureReplies(SessionContext& context, ReadingHost& host, Reading reading)
    : context_(context), host_(host), reading_(reading)
{
}

FailureLane FailureReplies::arrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    using Lane = FailureLane;
    const auto& h = header;
    const auto& c = correlation;
    // This check stays ahead of failureArrived: a Failure dropped here is not reported to the
    // answer order, so it is not matched with one of the session's open requests.
    if (followReadIgnores(h, c))
        return Lane::followRead;
    // A request the order does not know the lanes of (a probe, the System Configuration) leaves
    // the Failure to the fixed order.
    if (const auto owner = reading_.order.failureArrived(c.requestsSentAtArrival); owner && *owner != AnswerLane::other)
        return ownerTakes(*owner, h, c);
    // No tracked request is open: the order the lanes are asked in; the first that takes it owns it.
    const std::pair<Lane, std::function<bool()>> lanes[] = {
        {Lane::scalarTransition, [&] { return host_.scalarTransitionTakesFailure(h); }},
        {Lane::liveValueWrite, [&] { return liveValueWriteTakes(h); }},
        {Lane::quietWait, [&] { return reading_.quiescence.extend("Failure reply"); }},
        {Lane::nameProbe, [&] { return host_.nameProbeTakesFailure(h); }},
        {Lane::libraryScan, [&] { return host_.libraryScanTakesEmptySlotFailure(h.product); }},
        // What arrives while a register request is held back answers a metadata request, and the
        // lane's quiet wait starts again.
        {Lane::heldBackRequest, [&] { return unkeyedRequestIsHeldBack() && host_.metadataQuarantineDiscards(h); }},
        {Lane::registerWrite, [&] { return registerWriteTakes(); }},
        {Lane::snapshotRecall, [&] { return snapshotRecallTakes(h); }},
        {Lane::registerBank, [&] { return registerBankTakes(h, c); }},
        {Lane::currentEditBufferRead, [&] { return readTakes(h, c); }},
        {Lane::libraryPresetLoad, [&] { return libraryLoadTakes(h, c); }},
        {Lane::registerWrite, [&] { return heldRegisterWriteIgnores(); }},
        {Lane::metadataRefusal, [&] { return host_.metadataRefusalTakesFailure(h); }},
    };
    // The lambdas run only here, one by one, and several change state when they take the Failure,
    // so the table's order is behaviour. For example, readTakes returns true whenever a read token
    // exists, so the entries below it are reached only without one. registerWrite stands in the
    // table twice; the returned lane alone doesn't tell a failed write from one still waiting to
    // go out.
    for (const auto& [lane, takes] : lanes)
        if (takes())
            return lane;
    closingLine();
    return Lane::none;
}

// A Failure the owner's steps decline does not fall back to the fixed table: it is logged and ends
// as none, so a late answer to an ended request can't hit an unrelated lane. The lambdas capture
// the parameters by reference and must not outlive this call.
FailureLane FailureReplies::ownerTakes(AnswerLane owner, const PCMSysExHeader& h, const ReceivedSysExCorrelation& c)
{
    using Lane = FailureLane;
    std::vector<std::pair<Lane, std::function<bool()>>> steps;
    switch (owner) {
    // A snapshot recall is asked before a live write here, the reverse of the fixed table.
    case AnswerLane::scalarValues:
        steps = {{Lane::scalarTransition, [&] { return host_.scalarTransitionTakesFailure(h); }},
                 {Lane::snapshotRecall, [&] { return snapshotRecallTakes(h); }},
                 {Lane::liveValueWrite, [&] { return liveValueWriteTakes(h); }}};
        break;
    case AnswerLane::metadata:
        steps = {{Lane::metadataRefusal, [&] { return host_.metadataRefusalTakesFailure(h); }}};
        break;
    case AnswerLane::registerWrite: steps = {{Lane::registerWrite, [&] { return registerWriteTakes(); }}}; break;
    case AnswerLane::registerBank: steps = {{Lane::registerBank, [&] { return registerBankTakes(h, c); }}}; break;
    // The quiet wait goes first: if it takes the Failure, readTakes is not called and the read is
    // not ended by it. The Library load below follows the same pattern.
    case AnswerLane::editBufferRead:
        steps = {{Lane::quietWait, [&] { return reading_.quiescence.extend("Failure reply"); }},
                 {Lane::currentEditBufferRead, [&] { return readTakes(h, c); }}};
        break;
    case AnswerLane::libraryLoad:
        steps = {{Lane::quietWait, [&] { return reading_.quiescence.extend("Failure reply"); }},
                 {Lane::libraryPresetLoad, [&] { return libraryLoadTakes(h, c); }}};
        break;
    case AnswerLane::names:
        steps = {{Lane::nameProbe, [&] { return host_.nameProbeTakesFailure(h); }},
                 {Lane::libraryScan, [&] { return host_.libraryScanTakesEmptySlotFailure(h.product); }}};
        break;
    // arrived sends this owner to the fixed table instead; the case keeps the switch complete and
    // would leave the steps empty.
    case AnswerLane::other: break;
    }
    for (const auto& [lane, takes] : steps)
        if (takes())
            return lane;
    // The metadata lane logs its own word on a Failure it did not take.
    if (owner != AnswerLane::metadata)
        context_.log("Ignored a Failure that answers a " + answerLaneName(owner) + " request which has ended");
    closingLine();
    return Lane::none;
}

bool FailureReplies::unkeyedRequestIsHeldBack() const
{
    // A read or load whose retry waits was sent before: the hold's mark tells that it waits again.
    const auto waits = [&](const std::optional<UUID>& token, const std::optional<UUID>& sent) {
        // With token A and nothing sent, or an older B sent, the request still waits. With A sent
        // it waits only while a hold on A exists. Without a token there is nothing to wait,
        // whatever was sent before.
        return token && (sent != token || reading_.holds.holds(*token));
    };
    const auto load = host_.libraryLoad();
    return host_.registerRequestIsHeldBack() || waits(reading_.reads.token(), reading_.reads.sentToken()) ||
           waits(load.token, load.sentToken);
}

// Also written for a Failure without an owner, so the log line alone doesn't prove that a lane
// took it; the returned lane does.
void FailureReplies::closingLine()
{
    context_.log("PCM Failure response");
}

bool FailureReplies::followReadIgnores(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    const auto q = reading_.selection.qualifiedFollow();
    if (!q || !reading_.selection.isAwaitingReadback())
        return false;
    const auto& route = correlation.activeReadRouteAtArrival;
    // The product may match either the followed program or the route that was being read at
    // arrival; one is enough.
    const bool productMatches = header.product == q->product || (route && route->product == header.product);
    // 127 accepts every device. With a followed ID of 3, a Failure from device 5 is ignored; with
    // 127 it goes on to the other lanes.
    const bool deviceMatches = q->deviceID == 127 || q->deviceID == header.deviceID;
    if (productMatches && deviceMatches)
        return false;
    context_.log("Ignored Failure from another product/Device ID during the exact 0x15 Follow read");
    return true;
}

bool FailureReplies::registerWriteTakes()
{
    if (!host_.registerWriteTakesFailure())
        return false;
    closingLine();
    return true;
}

bool FailureReplies::heldRegisterWriteIgnores()
{
    // While metadata discovery runs this declines, which lets the metadata refusal, the table's
    // last entry, be asked.
    const auto slot = host_.registerWriteWaitingToGo();
    if (!slot || host_.metadataDiscoveryRuns())
        return false;
    context_.log("Ignored a Failure which arrived before the register write to " + *slot +
                 " went out; no request it could answer is open");
    closingLine();
    return true;
}

bool FailureReplies::liveValueWriteTakes(const PCMSysExHeader& header)
{
    if (!host_.liveValueWriteTakesFailure(header))
        return false;
    closingLine();
    return true;
}

bool FailureReplies::snapshotRecallTakes(const PCMSysExHeader& header)
{
    if (!host_.snapshotRecallTakesFailure(header))
        return false;
    closingLine();
    return true;
}

bool FailureReplies::registerBankTakes(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    const auto answer = host_.registerBankTakesFailure(header, correlation.registerBankRequestTokenAtArrival);
    if (answer == ReadingHost::BankAnswer::taken)
        closingLine();
    // Three outcomes: taken writes the closing line, notOurs passes the Failure on, and any other
    // answer stops the search without that line.
    return answer != ReadingHost::BankAnswer::notOurs;
}

bool FailureReplies::readTakes(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    auto& reads = reading_.reads;
    if (!reads.token())
        return false;
    const auto& route = correlation.activeReadRouteAtArrival;
    // The Failure must belong to the request that is open now. If read A was open at arrival and B
    // has replaced it, the tokens differ and B goes on undisturbed. The test for a missing route
    // has to precede the lookups that dereference it.
    if (reads.sentToken() != reads.token() || correlation.activeReadTokenAtArrival != reads.token() || !route ||
        std::find(reads.routes().begin(), reads.routes().end(), *route) == reads.routes().end() ||
        !host_.selectedEndpoints().mayAnswer(*route, header.product, header.deviceID)) {
        context_.log("Ignored a stale Failure outside the active Current Edit Buffer request route");
        return true;
    }
    // A copy, so the value stays the same for both calls below even if the first one changes the
    // read.
    const UUID token = *reads.token();
    if (reading_.actionReads.failed(token, "PCM returned Failure"))
        return true;
    if (host_.recoverCreativeAction(token, reading_.generations.read(), "PCM returned Failure"))
        return true;
    // Reached only when neither the start-up actions nor Creative recovery took the failed read
    // over; in those cases no error is raised here.
    reads.endFailed(reading_.generations.read(), false, "VOR 91 returned Failure for the Current Edit Buffer request.",
                    "VOR 91 returned a Failure response. Check SysEx enable, Device ID, and algorithm availability.");
    closingLine();
    return true;
}

bool FailureReplies::libraryLoadTakes(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    const auto load = host_.libraryLoad();
    if (!load.awaitsBuffer)
        return false;
    // The test for a missing token is needed because two empty optionals compare equal: without
    // it, a Failure that arrived with no load open would pass as current.
    if (!load.token || correlation.libraryLoadTokenAtArrival != load.token) {
        context_.log("Ignored a stale Failure which arrived before the active Library preset request");
        return true;
    }
    if (!load.route || !host_.selectedEndpoints().mayAnswer(*load.route, header.product, header.deviceID)) {
        context_.log("Ignored Library preset Failure from another product/Device ID");
        return true;
    }
    // Both stale cases above leave the load waiting for its buffer; only a Failure that passes
    // them cancels the read and closes the load.
    reading_.loads.cancelRead(reading_.generations.inFlight(), true);
    host_.closeLibraryLoad();
    context_.showError("VOR 91 could not load that preset. It may require an unavailable algorithm card.");
    closingLine();
    return true;
}

} // namespace ostrel
