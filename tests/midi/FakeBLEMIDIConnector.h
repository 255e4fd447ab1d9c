/*
 * Replaces the Bluetooth LE connector with one that does no radio work, so a test can play its
 * part. Most commands become lines of text in one list, which keeps their order across methods,
 * while direct sends are held separately with their completions. The test sets the public fields
 * to choose the answers and uses the stored callbacks to report events back.
 */
#pragma once

#include "midi/BLEMIDIConnecting.h"

#include <string>
#include <vector>

namespace ostrel {

// Records what the transport asks of the Bluetooth LE connector; its answers are set by the test.
class FakeBLEMIDIConnector final : public BLEMIDIConnecting {
public:
    // In the initializer the inner name is the parameter and the outer one the member, so the
    // argument is moved into the field.
    explicit FakeBLEMIDIConnector(Callbacks callbacks) : callbacks(std::move(callbacks)) {}

    Callbacks callbacks;
    // Arguments are added as words: reconnectNow(true) is kept as "reconnectNow direct".
    std::vector<std::string> calls;
    bool directReady = false;
    bool acceptsRoute = true;
    // Sends stay unfinished until the test invokes the stored completion, so it can hold back,
    // fail or reorder them. They do not appear in `calls`.
    std::vector<std::pair<std::vector<uint8_t>, MIDISendCompletion>> directSends;
    std::optional<std::string> unavailable;

    std::optional<std::string> unavailableReason() const override { return unavailable; }

    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
    void monitorVerifiedRoute() override { calls.push_back("monitorVerifiedRoute"); }
    // The request is recorded even when the test has set the fake to refuse the route.
    bool routeBecameReady() override
    {
        calls.push_back("routeBecameReady");
        return acceptsRoute;
    }
    void routeVerificationSucceeded() override { calls.push_back("routeVerificationSucceeded"); }
    void routeVerificationFailed(bool isDirect) override
    {
        calls.push_back(std::string("routeVerificationFailed ") + (isDirect ? "direct" : "system"));
    }
    void reconnectNow(bool isDirect) override
    {
        calls.push_back(std::string("reconnectNow ") + (isDirect ? "direct" : "system"));
    }
    bool isDirectMIDIReady() const override { return directReady; }
    void sendDirect(std::vector<uint8_t> bytes, MIDISendCompletion completion) override
    {
        directSends.emplace_back(std::move(bytes), std::move(completion));
    }
    void releaseDirectRoute() override
    {
        calls.push_back("releaseDirectRoute");
        // Releasing also changes the state, so isDirectMIDIReady() is false from here until a test
        // sets it again.
        directReady = false;
    }
    std::string directInputFramingDiagnostics() const override { return "route=direct-GATT; fake"; }
    void setSystemRouteResetIsPending(bool pending) override
    {
        calls.push_back(std::string("systemRouteResetIsPending ") + (pending ? "true" : "false"));
    }
    // The first argument is not recorded, unlike the reason in scheduleRecovery, where "lost" with
    // a reset becomes "scheduleRecovery lost reset".
    void adapterDisconnected(std::optional<std::string>, bool requiresRouteReset) override
    {
        calls.push_back(std::string("adapterDisconnected ") + (requiresRouteReset ? "reset" : "scan"));
    }
    void scheduleRecovery(std::string reason, bool requiresRouteReset) override
    {
        calls.push_back("scheduleRecovery " + reason + (requiresRouteReset ? " reset" : " scan"));
    }
};

} // namespace ostrel
