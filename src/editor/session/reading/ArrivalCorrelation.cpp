/*
 * Stamps a received SysEx message with what the session was waiting for when it arrived. It only
 * gathers state from the host, the read lane and the program selection into one record, so that
 * later handling can judge the message by that moment even after a read or load has ended.
 */
#include "editor/session/reading/ArrivalCorrelation.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/reading/CurrentEditBufferReads.h"

namespace ostrel {

ArrivalCorrelation::ArrivalCorrelation(const SessionContext& context, ReadingHost& host,
                                       const CurrentEditBufferReads& reads, const ProgramSelection& selection)
    : context_(context), host_(host), reads_(reads), selection_(selection)
{
}

ReceivedSysExCorrelation ArrivalCorrelation::at(const std::vector<uint8_t>& bytes)
{
    ReceivedSysExCorrelation c;
    c.productProofHeaderAtArrival = host_.productProofHeader(bytes);
    c.productProofRouteAtArrival = host_.selectedRouteKey();
    c.productProofDeviceIDAtArrival = context_.deviceID();

    const SelectedEndpoints endpoints = host_.selectedEndpoints();
    // A read counts only once its request was sent; without the first test, two absent tokens
    // would match.
    if (reads_.token() && reads_.sentToken() == reads_.token() && endpoints.carryAny(reads_.routes())) {
        c.activeReadTokenAtArrival = reads_.token();
        // Bytes 2 and 3 hold product and Device ID. A shorter message keeps the read token but
        // gets no route.
        if (bytes.size() >= 4) {
            // The route whose product the reply carries; any agreeing one when none does.
            std::optional<VerboseSuppressionRoute> any;
            for (const auto& route : reads_.routes()) {
                if (!endpoints.carry(route) || !deviceIDsAgree(route.deviceID, bytes[3]))
                    continue;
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
    // A Library load is stamped under the same conditions: sent, and on a route the selected
    // endpoints carry.
    if (load.token && load.sentToken == load.token && load.route && endpoints.carry(*load.route))
        c.libraryLoadTokenAtArrival = load.token;
    c.registerBankRequestTokenAtArrival = host_.registerBankTokenAtArrival();
    c.externalSelectionAwaitingReadbackAtArrival = selection_.isAwaitingReadback();
    return c;
}

} // namespace ostrel
