#pragma once

#include "midi/MIDISendResult.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the transport uses of the Bluetooth LE connector that keeps the MD-BT01 adapter reachable.
// The transport creates one connector and owns it. Main thread only. Header-only, so the
// Bluetooth library can implement it without linking the transport.
class BLEMIDIConnecting {
public:
    // What the connector may ask of the transport; each holds the transport weakly.
    struct Callbacks {
        std::function<void(const std::string& message)> onStatus;
        // Something changed: re-read the endpoints now.
        std::function<void()> onActivated;
        // Bytes received over the direct route (at least one).
        std::function<void(const std::vector<uint8_t>& bytes)> onMIDIData;
        // Does the system list the MD-BT01 as a MIDI device now.
        std::function<bool()> isMIDIRegistered;
        // Are the transport's selected source and destination usable MD-BT01 system endpoints.
        std::function<bool()> isMIDIRoutingReady;
        std::function<bool()> automaticReconnectIsEnabled;
    };

    virtual ~BLEMIDIConnecting() = default;

    // Why the connector cannot work on this computer (no system bus, no BlueZ, no adapter), as a
    // sentence for the user; none while it can.
    virtual std::optional<std::string> unavailableReason() const = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void monitorVerifiedRoute() = 0;
    // The transport bound usable MD-BT01 system endpoints; false while a route reset is owed.
    virtual bool routeBecameReady() = 0;
    virtual void routeVerificationSucceeded() = 0;
    virtual void routeVerificationFailed(bool isDirect) = 0;
    virtual void reconnectNow(bool isDirect) = 0;

    // The direct route: sends complete on the main thread, failures carry the connector's error.
    virtual bool isDirectMIDIReady() const = 0;
    virtual void sendDirect(std::vector<uint8_t> bytes, MIDISendCompletion completion) = 0;
    virtual void releaseDirectRoute() = 0;
    virtual std::string directInputFramingDiagnostics() const = 0;

    // A full system route reset is owed: a system route that shows up meanwhile is not accepted.
    virtual void setSystemRouteResetIsPending(bool pending) = 0;

    // The endpoint refresh reports to the reconnect coordinator through these two.
    virtual void adapterDisconnected(std::optional<std::string> errorDescription, bool requiresRouteReset) = 0;
    virtual void scheduleRecovery(std::string reason, bool requiresRouteReset) = 0;
};

} // namespace ostrel
