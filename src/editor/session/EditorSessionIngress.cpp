/*
 * Stamps an incoming SysEx message with the reads, loads and selections in progress at that
 * moment, and passes raw arrivals on to ingress_. The stamp is taken from live state, so it has to
 * be made on arrival, before a later request replaces the tokens.
 */
#include "editor/session/EditorSession.h"

namespace ostrel {
namespace {

bool sameRoute(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return a == b; // an absent identifier equals only an absent one
}

} // namespace

ReceivedSysExCorrelation EditorSession::correlationAtArrival(const std::vector<uint8_t>& bytes)
{
    ReceivedSysExCorrelation c;
    c.productProofHeaderAtArrival = productProofHeader(bytes);
    c.productProofRouteAtArrival = selectedRouteKey();
    c.productProofDeviceIDAtArrival = deviceID();

    const auto source = transport_->selectedSourceID();
    const auto destination = transport_->selectedDestinationID();
    auto selected = [&](const VerboseSuppressionRoute& route) {
        return sameRoute(route.sourceID, source) && sameRoute(route.destinationID, destination);
    };

    // The token must exist and equal the sent one, so a read that is queued but not yet sent
    // claims no reply. The first test also keeps two absent tokens from passing as equal.
    if (reads_.token() && reads_.sentToken() == reads_.token() && activeReadRouteIsSelected(reads_.routes())) {
        c.activeReadTokenAtArrival = reads_.token();
        // Bytes 2 and 3 are read below, so a shorter message keeps the token but gets no route.
        if (bytes.size() >= 4) {
            // The route whose product the reply carries; any agreeing one when none does.
            std::optional<VerboseSuppressionRoute> any;
            for (const auto& route : reads_.routes()) {
                if (!selected(route) || !deviceIDsAgree(route.deviceID, bytes[3]))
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

    const auto& l = presetLoads_;
    c.libraryTokenAtArrival = libraryScans_.tokenAtArrival(source, destination);
    // The same sent-token rule applies to a library load, which must also still be on the selected
    // route.
    if (l.token() && l.sentToken() == l.token() && l.route() && routeIsStillSelected(*l.route()))
        c.libraryLoadTokenAtArrival = l.token();
    c.registerBankRequestTokenAtArrival = registerBanks_.tokenAtArrival();
    c.externalSelectionAwaitingReadbackAtArrival = programSelection_.isAwaitingReadback();
    return c;
}

void EditorSession::handleSysExArrival(const std::vector<uint8_t>& bytes)
{
    ingress_.arrived(bytes);
}

bool EditorSession::inboundLaneIsBusy() const
{
    return ingress_.isBusy();
}

void EditorSession::handleChannelMessage(const std::vector<uint8_t>& bytes)
{
    ingress_.channelMessage(bytes);
}

} // namespace ostrel
