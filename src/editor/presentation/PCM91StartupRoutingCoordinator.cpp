/*
 * Connects a session to route checking, either by handing the work to the session or by queueing a
 * check after each transport announcement. Sessions are held weakly, so a check that runs after
 * the session has gone does nothing.
 */
#include "editor/presentation/PCM91StartupRoutingCoordinator.h"

#include "editor/session/EditorSessionView.h"
#include "midi/AnyPCM91Transport.h"

#include <algorithm>

namespace ostrel {

void PCM91StartupRoutingCoordinator::attach(const std::shared_ptr<EditorSessionView>& session,
                                            bool readPCMAutomatically)
{
    session_ = session;
    // Attaching again drops the earlier subscription, so two never run side by side.
    routeObservation_.reset();
    if (readPCMAutomatically) {
        session->observeRouteReadiness();
        return;
    }
    // Each announcement comes before the change: the check runs once the change has been made.
    routeObservation_ = session->transport().objectWillChange().connect(
        [&queue = queue_, weak = weak_from_this()] {
            queue.async([weak] {
                if (auto self = weak.lock())
                    self->verifyRouteIfNeeded();
            });
        });
    // Covers a route that was bound before the subscription existed.
    verifyRouteIfNeeded();
}

void PCM91StartupRoutingCoordinator::verifyRouteIfNeeded()
{
    const auto session = session_.lock();
    if (!session)
        return;
    auto& transport = session->transport();
    // Clamping comes before the narrowing: 300 becomes 255 instead of wrapping to 44.
    if (transport.isRouteBound() && !transport.isRoutingReady())
        transport.beginRouteRoundTripVerification(uint8_t(std::clamp(session->deviceID(), 0, 255)));
}

} // namespace ostrel
