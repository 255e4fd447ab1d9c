/*
 * Walks a PCM Failure reply through the operations that may be waiting for one and stops at the
 * first that claims it. Active buffer reads and Library loads are checked against the tokens and
 * routes captured when the message arrived, so a reply left over from an older request is not
 * charged to a newer one. A Failure that nobody claims is only logged.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

// A Failure names no request: it goes to the one lane that can own it now, in a fixed order.
void EditorSession::handleFailureReply(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation)
{
    auto& l = presetLoads_;
    const auto closingLine = [this] { log("PCM Failure response"); };

    if (const auto q = programSelection_.qualifiedFollow(); q && programSelection_.isAwaitingReadback()) {
        const auto& route = correlation.activeReadRouteAtArrival;
        // The product may match either the one the selection announced or the one the read was
        // sent to. A selection with Device ID 127 accepts a reply from any ID, while one with ID 5
        // accepts only 5.
        const bool productMatches = header.product == q->product || (route && route->product == header.product);
        const bool deviceMatches = q->deviceID == 127 || q->deviceID == header.deviceID;
        if (!productMatches || !deviceMatches) {
            log("Ignored Failure from another product/Device ID during the exact 0x15 Follow read");
            return;
        }
    }
    // From here on, a lane that returns true has consumed the reply. Moving one up would let it
    // take Failures that now go to the lanes before it.
    if (handleScalarTransitionFailureReply(header))
        return;
    if (quiescence_.extend("Failure reply"))
        return;
    if (nameProbes_.failureArrived(header))
        return;
    if (libraryScans_.takeEmptySlotFailure(header.product))
        return;

    // A register request held back for the metadata reply lane has not been answered: what arrives
    // now answers a metadata request, and the lane's quiet wait starts again.
    if (unkeyedRequestIsHeldBack() && quarantine_.discard(header, "unkeyed Failure"))
        return;

    if (registerWrites_.failureArrived()) {
        closingLine();
        return;
    }

    if (snapshotRecall_.isRunning()) {
        // A product or Device ID mismatch is left for the recall to judge. While a recall runs,
        // the lanes below do not see the Failure either way.
        snapshotRecall_.failureReplyArrived(header.product, header.deviceID == 127 || header.deviceID == deviceID());
        closingLine();
        return;
    }

    // Three outcomes matter here: notOurs passes the reply on, taken ends with the closing log
    // line, and any other result ends without it.
    if (const auto bankFailure = registerBanks_.failureArrived(header, correlation.registerBankRequestTokenAtArrival);
        bankFailure != RegisterBankReads::Failure::notOurs) {
        if (bankFailure == RegisterBankReads::Failure::taken)
            closingLine();
        return;
    }

    if (reads_.token()) {
        const auto& route = correlation.activeReadRouteAtArrival;
        // The reply counts only if the current read has been sent, was already the active one on
        // arrival, and the route noted on arrival is still one of its routes and fits the header.
        // A single miss makes it a stale answer.
        if (reads_.sentToken() != reads_.token() || correlation.activeReadTokenAtArrival != reads_.token() || !route ||
            std::find(reads_.routes().begin(), reads_.routes().end(), *route) == reads_.routes().end() ||
            !messageMatchesRoute(header.product, header.deviceID, *route)) {
            log("Ignored a stale Failure outside the active Current Edit Buffer request route");
            return;
        }
        // Copied out, so the value stays usable even if a handler below ends the read.
        const UUID token = *reads_.token();
        // Action state reads and Creative recovery are asked first; an ordinary read falls through
        // to the general ending with its status and error text.
        if (actionStateReads_.failed(token, "PCM returned Failure"))
            return;
        if (creative_.recoverAfterReadFailure(token, generations_.read(), "PCM returned Failure"))
            return;
        reads_.endFailed(generations_.read(), false);
        setReadStatus("VOR 91 returned Failure for the Current Edit Buffer request.");
        setErrorText("VOR 91 returned a Failure response. Check SysEx enable, Device ID, and algorithm availability.");
        closingLine();
        return;
    }

    if (l.awaitsBuffer()) {
        // An arrival token that differs from the current one means the reply was received under
        // another load, so the running load is left alone.
        if (!l.token() || correlation.libraryLoadTokenAtArrival != l.token()) {
            log("Ignored a stale Failure which arrived before the active Library preset request");
            return;
        }
        if (!l.route() || !messageMatchesRoute(header.product, header.deviceID, *l.route())) {
            log("Ignored Library preset Failure from another product/Device ID");
            return;
        }
        devicePresetLoads_.cancelRead(generations_.inFlight(), true);
        closeLibraryPresetLoadLane();
        setErrorText("VOR 91 could not load that preset. It may require an unavailable algorithm card.");
        closingLine();
        return;
    }

    if (metadataRefusals_.failureArrived(header))
        return;
    closingLine();
}

} // namespace ostrel
