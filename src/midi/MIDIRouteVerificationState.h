#pragma once

#include <string>

namespace ostrel {

// Whether the selected source and destination have been proven to reach the device.
enum class MIDIRouteVerificationState { unbound, awaitingRoundTrip, verified, unresponsive };

// Why a route left awaitingRoundTrip or verified for unresponsive.
struct MIDIRouteVerificationFailure {
    enum class Kind { sendFailed, timedOut, confirmedRequestReturnedNoData };

    Kind kind = Kind::sendFailed;
    std::string message; // sendFailed: the send error's text
    double seconds = 0;  // timedOut: the time-out that elapsed

    static MIDIRouteVerificationFailure sendFailed(std::string message) { return {Kind::sendFailed, std::move(message), 0}; }
    static MIDIRouteVerificationFailure timedOut(double seconds) { return {Kind::timedOut, {}, seconds}; }
    static MIDIRouteVerificationFailure confirmedRequestReturnedNoData()
    {
        return {Kind::confirmedRequestReturnedNoData, {}, 0};
    }

    friend bool operator==(const MIDIRouteVerificationFailure&, const MIDIRouteVerificationFailure&) = default;
};

} // namespace ostrel
