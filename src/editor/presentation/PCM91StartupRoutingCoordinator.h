#pragma once

#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <memory>

namespace ostrel {

class EditorSessionView;

// Ties a window to its session's route. With the automatic read on, the session's own route
// handling follows the transport and alone verifies the route and reads the device; with it off,
// every change of the transport only gets a bound but unproven route proven by the round trip.
// One per window; main thread only.
class PCM91StartupRoutingCoordinator : public std::enable_shared_from_this<PCM91StartupRoutingCoordinator> {
public:
    explicit PCM91StartupRoutingCoordinator(MainQueue& queue) : queue_(queue) {}

    void attach(const std::shared_ptr<EditorSessionView>& session, bool readPCMAutomatically);
    void verifyRouteIfNeeded();

    bool isObservingRoute() const { return routeObservation_.isConnected(); }

private:
    MainQueue& queue_;
    std::weak_ptr<EditorSessionView> session_;
    Subscription routeObservation_;
};

} // namespace ostrel
