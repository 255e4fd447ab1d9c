/*
 * Builds the text that explains why a route cannot be used, by testing causes in a fixed order and
 * returning the first that applies. The system's own MIDI failure comes first, then missing
 * endpoints, then a bound route that is not ready, and last endpoints that are not selected. Each
 * later text relies on the earlier causes having been ruled out. The transport is only queried,
 * never changed.
 */
#include "editor/session/RouteUnavailableReason.h"

#include "midi/AnyPCM91Transport.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// "MIDI input", "MIDI input and MIDI output", or the fallback when nothing is named; with the
// verb that agrees with it.
std::pair<std::string, std::string> endpointList(const std::vector<std::string>& names)
{
    // Only the list of unselected endpoints can arrive empty, since the missing ones are checked
    // before the call.
    if (names.empty())
        return {"required MIDI endpoints", "are"};
    std::string text = names.front();
    // The last name is joined with "and", earlier ones with a comma: three names give "A, B and
    // C".
    for (size_t i = 1; i < names.size(); ++i)
        text += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return {text, names.size() == 1 ? "is" : "are"};
}

} // namespace

std::string routeUnavailableReason(const AnyPCM91Transport& transport, bool needsInput, bool needsOutput)
{
    // The system's own failure comes first: no endpoint of any kind can appear without it.
    if (const auto problem = transport.systemMIDIUnavailableReason()) {
        std::string reason = *problem;
        // The text continues a sentence, hence the small first letter. The cast is needed because
        // tolower is undefined for a negative char.
        if (!reason.empty())
            reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
        if (!reason.empty() && reason.back() == '.')
            reason.pop_back();
        return reason;
    }
    // With automatic reconnection on, only endpoints of the adapter it looks after count as
    // usable. Another interface that is online does not keep an endpoint off the missing list.
    const bool autoReconnect = transport.bleAutoReconnectEnabled();
    const auto usable = [autoReconnect](const std::vector<MIDIEndpointDescriptor>& endpoints) {
        for (const auto& endpoint : endpoints)
            if (!endpoint.isOffline && (!autoReconnect || endpoint.isYamahaMDBT01()))
                return true;
        return false;
    };

    std::vector<std::string> missing;
    if (needsInput && !usable(transport.sources()))
        missing.push_back("MIDI input");
    if (needsOutput && !usable(transport.destinations()))
        missing.push_back("MIDI output");
    if (!missing.empty()) {
        const auto [list, verb] = endpointList(missing);
        if (!autoReconnect)
            return "no " + list + " " + verb + " currently connected, and automatic BLE MIDI reconnection is off";
        // The Bluetooth reason goes inside parentheses, so its final full stop is cut while its
        // capitals stay.
        if (const auto bluetooth = transport.bluetoothUnavailableReason()) {
            std::string why = *bluetooth;
            if (!why.empty() && why.back() == '.')
                why.pop_back();
            return "the MD-BT01 " + list + " " + verb + " not connected, and automatic reconnection cannot search for "
                   "the adapter (" + why + ")";
        }
        return "the MD-BT01 " + list + " " + verb + " not connected; automatic reconnection is searching for the adapter";
    }

    // Endpoints are present from here on, so the question is whether data has passed through the
    // bound route.
    if (transport.isRouteBound() && !transport.isRoutingReady()) {
        switch (transport.routeVerificationState()) {
        case MIDIRouteVerificationState::awaitingRoundTrip:
            return "the MIDI endpoints are connected, but the editor is still verifying the real VOR 91 data path";
        case MIDIRouteVerificationState::unresponsive:
            return autoReconnect ? "the MIDI endpoints exist, but VOR 91 returned no data; automatic recovery is "
                                   "resetting Bluetooth MIDI"
                                 : "the MIDI endpoints exist, but VOR 91 returned no data and automatic Bluetooth MIDI "
                                   "recovery is off";
        case MIDIRouteVerificationState::unbound:
        // These two states explain nothing by themselves and go on to the selection check.
        case MIDIRouteVerificationState::verified: break;
        }
    }

    // Usable endpoints exist at this point, so what can still be lacking is a selection. Only the
    // directions the command needs are looked at.
    std::vector<std::string> unselected;
    if (needsInput && !transport.selectedSourceID())
        unselected.push_back("MIDI input");
    if (needsOutput && !transport.selectedDestinationID())
        unselected.push_back("MIDI output");
    const auto [list, verb] = endpointList(unselected);
    return "the " + list + " " + verb + " available but not selected under Device";
}

} // namespace ostrel
