/*
 * Decides whether a received Single Effect Dump answers something the session asked for, then
 * hands it to adoption or logs and drops it. The checks run in order: an active Library load, an
 * active buffer read, and for edit buffers the quiet wait, a Follow selection and the read's own
 * window. They compare the state captured when the dump arrived with the present one, so a dump
 * handled late is not credited to a newer request.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

void EditorSession::dispatchSingleEffectDump(const PCMSingleEffectDump& dump, size_t byteCount,
                                             const ReceivedSysExCorrelation& correlation)
{
    auto& l = presetLoads_;
    const bool isCEB = dump.isCurrentEditBuffer();
    const auto& arrivalToken = correlation.activeReadTokenAtArrival;

    // A Library load accepts just the stored program it awaits, so an edit buffer is turned away
    // here, as is a dump that arrived under another load's token.
    if (l.token()) {
        const std::string outside = "Ignored a Single Effect Dump outside the active Library preset request";
        if (isCEB || correlation.libraryLoadTokenAtArrival != l.token() || !l.route() ||
            !messageMatchesRoute(dump.header.product, dump.header.deviceID, *l.route()) || !l.awaitedPreset()) {
            log(outside);
            return;
        }
        if (dump.bank != l.awaitedPreset()->bank || dump.program != l.awaitedPreset()->program) {
            log("Ignored Single Effect Dump for a different bank/program while loading " +
                PCMLibraryPreset::locationLabel(l.awaitedPreset()->bank, l.awaitedPreset()->program));
            return;
        }
    }
    if (reads_.token() && !isCEB) {
        log("Ignored a bank/program Single Effect Dump while waiting for the Current Edit Buffer");
        return;
    }
    if (isCEB) {
        // Comes before the read checks, so that a reply which prolongs the quiet wait is used up
        // by it and cannot also satisfy a read.
        if (quiescence_.extend("Current Edit Buffer reply"))
            return;
        // With no read and no wait left, a late answer to the retired read is dropped, and the
        // window for ignoring unsolicited dumps is prolonged.
        if (!reads_.token() && !quiescence_.pending() && quiescence_.retiredReadMayAnswer()) {
            extendUnsolicitedSingleEffectWindow();
            log("Ignored a late Current Edit Buffer from the retired startup read");
            return;
        }
        // Either is enough: a selection still waiting now, or one that was waiting when the dump
        // arrived.
        if (programSelection_.isAwaitingReadback() || correlation.externalSelectionAwaitingReadbackAtArrival) {
            if (!arrivalToken || !reads_.token() || arrivalToken != reads_.token()) {
                std::string label = "the latest PCM selection";
                if (const auto& device = identity_.devicePreset())
                    label = PCMLibraryPreset::locationLabel(device->bank, device->program);
                else if (const auto& followed = programSelection_.followedSelection())
                    label = wireLocationText(*followed);
                log("Ignored a Current Edit Buffer which arrived before the correlated Follow read for " + label);
                // The dropped buffer may predate the selection, so with Follow on the selection is
                // followed again.
                if (followHardwareChanges())
                    programSelection_.follow(identity_.devicePreset(), label, true);
                return;
            }
            if (const auto q = programSelection_.qualifiedFollow()) {
                const auto& routeAtArrival = correlation.activeReadRouteAtArrival;
                // Device ID 127 in the selection matches a reply from any device. The product may
                // match the selection or the route of the read at arrival, so a reply passes when
                // the read was sent under another product than the selection named.
                const bool deviceMatches = q->deviceID == 127 || q->deviceID == dump.header.deviceID;
                const bool productMatches = dump.header.product == q->product ||
                                            (routeAtArrival && routeAtArrival->product == dump.header.product);
                if (!deviceMatches || !productMatches) {
                    log(fmt::format("Ignored Follow Current Edit Buffer from product 0x{:02X}/Device ID {}; exact 0x15 "
                                    "expects 0x{:02X}/{}, active read product {}",
                                    rawValue(dump.header.product), dump.header.deviceID, rawValue(q->product),
                                    q->deviceID,
                                    routeAtArrival ? fmt::format("0x{:02X}", rawValue(routeAtArrival->product))
                                                   : std::string("none")));
                    return;
                }
            }
        }
        // Also entered when the read has ended since arrival or a load generation is in flight;
        // without a token equal to the active one, the buffer is then refused.
        if (reads_.token() || arrivalToken || generations_.inFlight()) {
            if (!arrivalToken || arrivalToken != reads_.token()) {
                log("Ignored a Current Edit Buffer from outside the active read's arrival window");
                quietReadOwners_.staleReplyArrived();
                return;
            }
            const auto& route = correlation.activeReadRouteAtArrival;
            // The route at arrival must still be among the active read's routes, and the header
            // must match it.
            if (!route || std::find(reads_.routes().begin(), reads_.routes().end(), *route) == reads_.routes().end() ||
                !messageMatchesRoute(dump.header.product, dump.header.deviceID, *route)) {
                log("Ignored a Current Edit Buffer from another product/Device ID on the active read window");
                return;
            }
            log(fmt::format("Accepted Current Edit Buffer correlation: request product 0x{:02X}, response product "
                            "0x{:02X}, Device ID {}",
                            rawValue(route->product), rawValue(dump.header.product), dump.header.deviceID));
        }
    }
    // A dump no request claims is adopted once the ignore time is reached, the exact moment
    // included.
    if (reads_.token() || l.awaitsBuffer() || mainQueue().now() >= ingress_.unsolicitedEffectsIgnoredUntil()) {
        adoption_.adopt(dump, byteCount, arrivalToken, false);
        return;
    }
    // Stored-program dumps are dropped without prolonging the window.
    if (isCEB)
        extendUnsolicitedSingleEffectWindow();
    log("Ignored a stale/echoed Single Effect Dump after its CEB lane ended");
}

} // namespace ostrel
