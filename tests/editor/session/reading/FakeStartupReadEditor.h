#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/StartupRead.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The route, the transport and the rest of the session around the start-up read as a test sets
// them up: a route the test binds, verifies and changes, the edited sound, an offline sound, a read
// in flight elsewhere, and what the start-up read asked of them.
class FakeStartupReadEditor : public StartupRead::Editor, public FakeDeviceLink {
public:
    bool bound = true;
    bool ready = true;
    std::optional<KeptEdit> edit;
    bool offlineSound = false;
    std::optional<KeptEdit> offlineChanges;
    bool reading = false;

    int verifications = 0;
    int proofHandOffs = 0;
    std::vector<std::function<void()>> observers; // one per observation, called as a transport change
    int routeChanges = 0;
    int verboseFlushes = 0;
    std::vector<std::string> cancelledActions;
    std::vector<std::optional<UUID>> offeredReads;
    int supersessions = 0;
    int libraryLoadsDropped = 0;

    FakeStartupReadEditor() { destination = "dest-1"; }

    // The transport announces a change; every observation looks at it.
    void transportChanged()
    {
        for (const auto& observer : observers)
            observer();
    }

    bool routeIsBound() const override { return bound; }
    bool routeIsReady() const override { return bound && ready; }
    void verifyRoute() override { ++verifications; }
    void refreshEndpoints() override {}
    void handOffProductProof() override { ++proofHandOffs; }
    Subscription observeTransport(std::function<void()> changed) override
    {
        observers.push_back(std::move(changed));
        return Subscription([] {});
    }
    void routeChanged() override { ++routeChanges; }
    void flushVerboseRestores() override { ++verboseFlushes; }
    void cancelStartupActions(const std::string& reason) override { cancelledActions.push_back(reason); }
    void offerReadToRandomParameters(const std::optional<UUID>& token) override { offeredReads.push_back(token); }
    std::optional<KeptEdit> editToKeep() const override { return edit; }
    bool offlineSoundAwaitsSend() const override { return offlineSound; }
    std::optional<KeptEdit> takeOfflineChangesToCompare() override
    {
        return std::exchange(offlineChanges, std::nullopt);
    }
    bool isReading() const override { return reading; }
    void setReading(bool on) override { reading = on; }
    void supersedeForStartupRead() override { ++supersessions; }
    void dropPendingLibraryLoad() override { ++libraryLoadsDropped; }
};

} // namespace ostrel
