#include "editor/session/reading/ArrivalCorrelation.h"

#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/ProgramSelection.h"

namespace ostrel {

ArrivalCorrelation::ArrivalCorrelation(const SessionContext& context, Editor& editor,
                                       const CurrentEditBufferReads& reads, const ProgramSelection& selection)
    : context_(context), editor_(editor), reads_(reads), selection_(selection)
{
}

ReceivedSysExCorrelation ArrivalCorrelation::at(const std::vector<uint8_t>& bytes)
{
    ReceivedSysExCorrelation c;
    c.productProofHeaderAtArrival = editor_.productProofHeader(bytes);
    c.productProofRouteAtArrival = editor_.selectedRouteKey();
    c.productProofDeviceIDAtArrival = context_.deviceID();

    const SelectedEndpoints endpoints = editor_.selectedEndpoints();
    if (reads_.token() && reads_.sentToken() == reads_.token() && endpoints.carryAny(reads_.routes())) {
        c.activeReadTokenAtArrival = reads_.token();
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

    const auto load = editor_.libraryLoad();
    c.libraryTokenAtArrival = editor_.libraryScanTokenAtArrival(endpoints);
    if (load.token && load.sentToken == load.token && load.route && endpoints.carry(*load.route))
        c.libraryLoadTokenAtArrival = load.token;
    c.registerBankRequestTokenAtArrival = editor_.registerBankTokenAtArrival();
    c.externalSelectionAwaitingReadbackAtArrival = selection_.isAwaitingReadback();
    return c;
}

} // namespace ostrel
