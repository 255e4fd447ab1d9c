/*
 * Builds one snapshot of the request state per message, so that a decode finishing later is still
 * judged by what was in flight on arrival. It reads the host, the session context and program
 * selection, and keeps nothing between calls. A token is copied for the read and the preset load
 * only when its request has gone out on endpoints still selected.
 */
#include "editor/session/link/ArrivalCorrelation.h"

#include "editor/session/link/LinkHost.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"

namespace ostrel {

ArrivalCorrelation::ArrivalCorrelation(const SessionContext& context, LinkHost& host, const ProgramSelection& selection)
    : context_(context), host_(host), selection_(selection)
{
}

ReceivedSysExCorrelation ArrivalCorrelation::at(const std::vector<uint8_t>& bytes)
{
    ReceivedSysExCorrelation c;
    c.productProofHeaderAtArrival = host_.productProofHeader(bytes);
    c.productProofRouteAtArrival = host_.selectedRouteKey();
    c.productProofDeviceIDAtArrival = context_.deviceID();

    const SelectedEndpoints endpoints = host_.selectedEndpoints();
    const ReadInFlight read = host_.readInFlight();
    // A read whose token differs from `sentToken` has not sent its current request, so this
    // message cannot be its reply.
    if (read.token && read.sentToken == read.token && endpoints.carryAny(read.routes)) {
        c.activeReadTokenAtArrival = read.token;
        // Bytes 2 and 3 are read below; a shorter message keeps the token but gets no route.
        if (bytes.size() >= 4) {
            // The route whose product the reply carries; any agreeing one when none does.
            std::optional<VerboseSuppressionRoute> any;
            for (const auto& route : read.routes) {
                if (!endpoints.carry(route) || !deviceIDsAgree(route.deviceID, bytes[3]))
                    continue;
                // An exact product match ends the search, even after an earlier route was kept as
                // the fallback.
                if (rawValue(route.product) == bytes[2]) {
                    c.activeReadRouteAtArrival = route;
                    break;
                }
                if (!any)
                    any = route;
            }
            if (!c.activeReadRouteAtArrival)
                c.activeReadRouteAtArrival = any;
        }
    }

    const auto load = host_.libraryLoad();
    c.libraryTokenAtArrival = host_.libraryScanTokenAtArrival(endpoints);
    if (load.token && load.sentToken == load.token && load.route && endpoints.carry(*load.route))
        c.libraryLoadTokenAtArrival = load.token;
    c.registerBankRequestTokenAtArrival = host_.registerBankTokenAtArrival();
    c.externalSelectionAwaitingReadbackAtArrival = selection_.isAwaitingReadback();
    return c;
}

} // namespace ostrel
