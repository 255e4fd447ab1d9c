/*
 * Turns the device's verbose mode off with mode 0 while reads need quiet, and back on with mode 1
 * once the last owner has let go. All commands pass through one queue with a single active
 * command, which ends by the transport's answer or by a watchdog, whichever comes first. A route
 * that may have received mode 0 is noted as owed a restore. A restore that fails moves to the
 * deferred list, from which a short retry or a later flush queues it again.
 */
#include "editor/session/EditorSession.h"

#include "editor/session/SessionSendErrors.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <algorithm>
#include <tuple>

namespace ostrel {
namespace {

template <class T> bool contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Lets a vector serve as a set, so a route noted several times is still restored once.
template <class T> void insertOnce(std::vector<T>& list, const T& value)
{
    if (!contains(list, value))
        list.push_back(value);
}

// Restores go out by destination, PCM 90 before VOR 91, then by Device ID.
void sortInRestoreOrder(std::vector<VerboseSuppressionRoute>& routes)
{
    // A route without a destination compares as an empty string and so goes first. Routes with
    // equal keys keep the order in which they were noted.
    std::stable_sort(routes.begin(), routes.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.destinationID.value_or(std::string()), rawValue(a.product), a.deviceID) <
               std::tuple(b.destinationID.value_or(std::string()), rawValue(b.product), b.deviceID);
    });
}

VerboseSuppressionOutcome failureOutcome(MIDISendResult error)
{
    return VerboseSuppressionOutcome{std::nullopt, std::move(error)};
}

// The pointer leads into the vector and is valid only until an entry is added or removed, so use
// it at once. Null means that no failed restore is on count for the route.
int* restoreAttempts(EditorSessionReadingState& reading, const VerboseSuppressionRoute& route)
{
    for (auto& [r, count] : reading.deferredVerboseRestoreAttempts)
        if (r == route)
            return &count;
    return nullptr;
}

} // namespace

bool EditorSession::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return route.sourceID == transport->selectedSourceID() && route.destinationID == transport->selectedDestinationID();
}

// Product and Device ID are not enough: a message matches only while both endpoints of the route
// are still the selected ones.
bool EditorSession::messageMatchesRoute(PCMProductID product, uint8_t messageDeviceID,
                                        const VerboseSuppressionRoute& route) const
{
    return routeIsStillSelected(route) && product == route.product && deviceIDsAgree(route.deviceID, messageDeviceID);
}

// Registers the owner and asks for mode 0 on the route. The completion can run before this method
// returns, so callers must have their own state ready first.
void EditorSession::beginVerboseSuppression(const UUID& owner, const VerboseSuppressionRoute& route,
                                            VerboseSuppressionCompletion completion)
{
    auto& r = reading;
    // Must come before the owner is registered, because a flush does nothing while there are
    // owners. A restore left from an earlier read is thus queued ahead of this mode 0, which then
    // has the last word.
    flushDeferredVerboseRestores();
    r.verboseSuppressionOwners.insert(owner);
    // The same owner asking again for a route already confirmed gets its answer at once, with no
    // second send.
    if (auto it = r.verboseSuppressionConfirmedRoutes.find(owner);
        it != r.verboseSuppressionConfirmedRoutes.end() && contains(it->second, route)) {
        completion(VerboseSuppressionOutcome{route, {}});
        return;
    }
    r.verboseModeWireCommands.push_back({VerboseModeWireCommand::Kind::suppress, owner, route, std::move(completion)});
    sendVerboseModeCommand();
}

// Lets go of an owner that has been replaced. If owner and current are the same, the suppression
// is still in use and nothing happens.
void EditorSession::releaseVerboseSuppression(const std::optional<UUID>& owner, const std::optional<UUID>& current)
{
    if (!owner || owner == current)
        return;
    reading.verboseSuppressionOwners.erase(*owner);
    reading.verboseSuppressionConfirmedRoutes.erase(*owner);
    // Neither call has any effect while another owner remains, so the last one to leave brings the
    // restores about.
    queueOwedVerboseRestores();
    flushDeferredVerboseRestores();
}

// Starts the next queued command unless one is active. Commands that cannot be sent finish at
// once, which calls this method again for the one after.
void EditorSession::sendVerboseModeCommand()
{
    auto& r = reading;
    if (r.verboseModeWireCommandIsActive || r.verboseModeWireCommands.empty())
        return;
    VerboseModeWireCommand command = std::move(r.verboseModeWireCommands.front());
    // The command leaves the queue and is marked active before anything can call back, so a
    // completion that queues more work finds the queue consistent.
    r.verboseModeWireCommands.pop_front();
    r.verboseModeWireCommandIsActive = true;
    // Each command gets its own number, by which late callbacks are told apart. If command 4 times
    // out and 5 starts, the transport's answer to 4 finds 5 here and is dropped.
    const uint64_t g = ++r.verboseModeWireCommandGeneration;
    const auto route = command.route;
    const double timeout = timings.verboseModeCommandTimeout;

    if (command.kind == VerboseModeWireCommand::Kind::restore) {
        // A restore needs only its destination; a changed source does not stop it. With another
        // destination selected it is deferred, to be sent when its own is selected again.
        if (transport->selectedDestinationID() != route.destinationID) {
            deferVerboseRestore(route, "Skipped verbose mode 1 because the MIDI destination changed after the read");
            finishVerboseModeCommand(g);
            return;
        }
        std::vector<uint8_t> message;
        try {
            message = PCM91SysEx::verboseMode(route.deviceID, route.product, 1);
        } catch (const std::exception& error) {
            deferVerboseRestore(route, std::string("Could not build verbose mode 1 after read: ") + error.what());
            finishVerboseModeCommand(g);
            return;
        }
        // The watchdog is set before the send, so it covers a send that never answers. The weak
        // pointer keeps a waiting callback from prolonging the session's life or reaching a
        // destroyed one.
        mainQueue().asyncAfter(timeout, [weak = weak_from_this(), route, g] {
            if (auto self = weak.lock())
                self->verboseRestoreWatchdogFired(route, g);
        });
        transport->send(std::move(message), [weak = weak_from_this(), route, g](const MIDISendResult& result) {
            if (auto self = weak.lock())
                self->verboseRestoreCompleted(result, route, g);
        });
        return;
    }

    const UUID owner = command.owner;
    auto completion = std::move(command.completion);
    if (!r.verboseSuppressionOwners.count(owner)) {
        finishVerboseModeCommand(g); // released before its turn: nobody waits for it
        return;
    }
    // Unlike a restore, a suppression needs the source to be unchanged too.
    if (!routeIsStillSelected(route)) {
        // The completion runs while this command still counts as active. Whatever it queues or
        // releases waits in the queue until the finish below.
        completion(failureOutcome(
            MIDISendResult::failure(VerboseSuppressionError(VerboseSuppressionError::Kind::destinationChanged))));
        finishVerboseModeCommand(g);
        return;
    }
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::verboseMode(route.deviceID, route.product, 0);
    } catch (const PCMProtocolError& error) {
        completion(failureOutcome(MIDISendResult::failure(error)));
        finishVerboseModeCommand(g);
        return;
    }
    // Watchdog and send callback each hold a copy of the completion. The test of active flag and
    // generation lets only the first of them act.
    mainQueue().asyncAfter(timeout, [weak = weak_from_this(), owner, route, completion, g] {
        if (auto self = weak.lock())
            self->verboseSuppressWatchdogFired(owner, route, completion, g);
    });
    transport->send(std::move(message),
                    [weak = weak_from_this(), owner, route, completion, g](const MIDISendResult& result) {
                        if (auto self = weak.lock())
                            self->verboseSuppressCompleted(result, owner, route, completion, g);
                    });
}

// Frees the lane and starts the next command. Calls for an older generation are ignored, so they
// cannot free a lane that a newer command holds.
void EditorSession::finishVerboseModeCommand(uint64_t generation)
{
    if (reading.verboseModeWireCommandGeneration != generation)
        return;
    reading.verboseModeWireCommandIsActive = false;
    // Needed here because mode 0 may have gone out for an owner who left in the meantime: the
    // restore became owed only after that release had looked for one.
    queueOwedVerboseRestores();
    sendVerboseModeCommand();
}

void EditorSession::verboseSuppressCompleted(const MIDISendResult& result, const UUID& owner,
                                             const VerboseSuppressionRoute& route,
                                             const VerboseSuppressionCompletion& completion, uint64_t generation)
{
    auto& r = reading;
    if (!r.verboseModeWireCommandIsActive || r.verboseModeWireCommandGeneration != generation)
        return;
    // Whatever the transport says, mode 0 may have reached the device.
    insertOnce(r.verboseRoutesNeedingRestore, route);
    // An owner released during the send gets no completion. It must not be entered among the
    // confirmed routes either, since its release, which erases that entry, is already over.
    const bool registered = r.verboseSuppressionOwners.count(owner) > 0;
    if (result.failed()) {
        log("Could not send verbose mode 0 before read: " + result.errorDescription());
    } else {
        if (registered)
            insertOnce(r.verboseSuppressionConfirmedRoutes[owner], route);
        log("Suspended verbose parameter-display traffic for PCM read");
    }
    if (registered)
        completion(result.failed() ? failureOutcome(result) : VerboseSuppressionOutcome{route, {}});
    finishVerboseModeCommand(generation);
}

// The route is owed a restore but not confirmed, as the device may or may not have taken mode 0. A
// later request by the same owner therefore sends again.
void EditorSession::verboseSuppressWatchdogFired(const UUID& owner, const VerboseSuppressionRoute& route,
                                                 const VerboseSuppressionCompletion& completion, uint64_t generation)
{
    auto& r = reading;
    if (!r.verboseModeWireCommandIsActive || r.verboseModeWireCommandGeneration != generation)
        return;
    insertOnce(r.verboseRoutesNeedingRestore, route);
    log("Verbose mode 0 send completion timed out");
    if (r.verboseSuppressionOwners.count(owner))
        completion(failureOutcome(
            MIDISendResult::failure(VerboseSuppressionError(VerboseSuppressionError::Kind::sendTimedOut))));
    finishVerboseModeCommand(generation);
}

void EditorSession::verboseRestoreCompleted(const MIDISendResult& result, const VerboseSuppressionRoute& route,
                                            uint64_t generation)
{
    auto& r = reading;
    if (!r.verboseModeWireCommandIsActive || r.verboseModeWireCommandGeneration != generation)
        return;
    if (result.failed()) {
        deferVerboseRestore(route, "Could not restore verbose mode 1 after read: " + result.errorDescription());
    } else {
        // Success drops the count, so a later failure on this route starts again at attempt 1.
        std::erase_if(r.deferredVerboseRestoreAttempts, [&](const auto& entry) { return entry.first == route; });
        log("Restored normal verbose parameter-display traffic");
    }
    finishVerboseModeCommand(generation);
}

void EditorSession::verboseRestoreWatchdogFired(const VerboseSuppressionRoute& route, uint64_t generation)
{
    auto& r = reading;
    if (!r.verboseModeWireCommandIsActive || r.verboseModeWireCommandGeneration != generation)
        return;
    deferVerboseRestore(route, "Verbose mode 1 send completion timed out");
    finishVerboseModeCommand(generation);
}

// Keeps a failed restore for later and counts the failure. The route stays deferred even when no
// retry is scheduled.
void EditorSession::deferVerboseRestore(const VerboseSuppressionRoute& route, const std::string& message)
{
    auto& r = reading;
    insertOnce(r.deferredVerboseRestores, route);
    int attempt = 1;
    if (int* count = restoreAttempts(r, route))
        attempt = ++*count;
    else
        r.deferredVerboseRestoreAttempts.emplace_back(route, 1);
    log(message);
    // Two quick retries while the destination stays; after that the next flush takes it.
    if (attempt < 3 && r.verboseSuppressionOwners.empty() &&
        transport->selectedDestinationID() == route.destinationID) {
        // The first failure waits 0.35 s and the second 0.7 s; the third sets no timer.
        mainQueue().asyncAfter(attempt * 0.35, [weak = weak_from_this(), route, attempt] {
            if (auto self = weak.lock())
                self->verboseRestoreRetryCheck(route, attempt);
        });
    }
}

// Acts only if nothing has changed since the timer was set. A differing count means a newer
// failure, which decides on its own retry; a missing count means the restore succeeded; a route no
// longer deferred is already queued.
void EditorSession::verboseRestoreRetryCheck(const VerboseSuppressionRoute& route, int attempt)
{
    auto& r = reading;
    const int* count = restoreAttempts(r, route);
    if (r.verboseSuppressionOwners.empty() && transport->selectedDestinationID() == route.destinationID &&
        contains(r.deferredVerboseRestores, route) && count && *count == attempt)
        flushDeferredVerboseRestores();
}

// Waits for the last owner, so two reads that overlap on one route lead to one restore after both.
void EditorSession::queueOwedVerboseRestores()
{
    auto& r = reading;
    if (!r.verboseSuppressionOwners.empty() || r.verboseRoutesNeedingRestore.empty())
        return;
    auto routes = std::move(r.verboseRoutesNeedingRestore);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before the send
    // below can lead back here.
    r.verboseRoutesNeedingRestore.clear();
    sortInRestoreOrder(routes);
    for (const auto& route : routes)
        r.verboseModeWireCommands.push_back({VerboseModeWireCommand::Kind::restore, UUID{}, route, {}});
    sendVerboseModeCommand();
}

// Queues the deferred restores of the selected destination only; those of other destinations stay
// in the list.
void EditorSession::flushDeferredVerboseRestores()
{
    auto& r = reading;
    if (!r.verboseSuppressionOwners.empty())
        return;
    const auto destination = transport->selectedDestinationID();
    std::vector<VerboseSuppressionRoute> selected;
    for (const auto& route : r.deferredVerboseRestores)
        if (route.destinationID == destination)
            selected.push_back(route);
    if (selected.empty())
        return;
    // The routes were copied out first because the loop below erases from the deferred list. If a
    // restore fails again, deferVerboseRestore() puts its route back.
    sortInRestoreOrder(selected);
    for (const auto& route : selected) {
        std::erase(r.deferredVerboseRestores, route);
        r.verboseModeWireCommands.push_back({VerboseModeWireCommand::Kind::restore, UUID{}, route, {}});
    }
    sendVerboseModeCommand();
}

} // namespace ostrel
