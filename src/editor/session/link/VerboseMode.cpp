/*
 * Runs the mode 0 and mode 1 commands through one queue, commands_. suppress, release and the
 * flush add to it; sendNext takes the front command and marks it active, and every way a command
 * can end must reach finish, or the queue stands still. No restore is queued while owners_ holds
 * anyone. Once it is empty, routes move from routesNeedingRestore_ to the queue; those whose
 * restore fails wait in deferredRestores_ for a retry or a later flush.
 */
#include "editor/session/link/VerboseMode.h"

#include "editor/session/core/SessionSendErrors.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace ostrel {
namespace {

template <class T> bool contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

template <class T> void insertOnce(std::vector<T>& list, const T& value)
{
    if (!contains(list, value))
        list.push_back(value);
}

// Restores go out by destination, PCM 90 before VOR 91, then by Device ID.
void sortInRestoreOrder(std::vector<VerboseSuppressionRoute>& routes)
{
    std::stable_sort(routes.begin(), routes.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.destinationID.value_or(std::string()), rawValue(a.product), a.deviceID) <
               std::tuple(b.destinationID.value_or(std::string()), rawValue(b.product), b.deviceID);
    });
}

VerboseSuppressionOutcome failureOutcome(MIDISendResult error)
{
    return VerboseSuppressionOutcome{std::nullopt, std::move(error)};
}

} // namespace

VerboseMode::VerboseMode(SessionContext& context, DeviceLink& link) : context_(context), link_(link) {}

// The pointer aims into deferredRestoreAttempts_ and is good only until an entry is added or
// erased; null means no failed restore is on record for the route.
int* VerboseMode::restoreAttempts(const VerboseSuppressionRoute& route)
{
    for (auto& [r, count] : deferredRestoreAttempts_)
        if (r == route)
            return &count;
    return nullptr;
}

void VerboseMode::suppress(const UUID& owner, const VerboseSuppressionRoute& route,
                           VerboseSuppressionCompletion completion)
{
    // Must come before the owner is inserted, because the flush does nothing while an owner is
    // registered. An owed mode 1 is thus queued ahead of this read's mode 0 and cannot undo it.
    flushDeferredRestores();
    owners_.insert(owner);
    if (auto it = confirmedRoutes_.find(owner); it != confirmedRoutes_.end() && contains(it->second, route)) {
        completion(VerboseSuppressionOutcome{route, {}});
        return;
    }
    commands_.push_back({Command::Kind::suppress, owner, route, std::move(completion)});
    sendNext();
}

void VerboseMode::release(const std::optional<UUID>& owner, const std::optional<UUID>& current)
{
    if (!owner || owner == current)
        return;
    owners_.erase(*owner);
    confirmedRoutes_.erase(*owner);
    // A mode 0 still on the wire is not in routesNeedingRestore_ yet; finish queues its restore
    // once the send has ended.
    queueOwedRestores();
    flushDeferredRestores();
}

void VerboseMode::sendNext()
{
    if (commandIsActive_ || commands_.empty())
        return;
    Command command = std::move(commands_.front());
    commands_.pop_front();
    // Set before any completion below runs: a completion that calls suppress or release then only
    // queues, and finish sends the next command.
    commandIsActive_ = true;
    const auto route = command.route;

    if (command.kind == Command::Kind::restore) {
        sendRestore(route);
        return;
    }
    const UUID owner = command.owner;
    auto completion = std::move(command.completion);
    if (!owners_.count(owner)) {
        finish(); // released before its turn: nobody waits for it
        return;
    }
    if (!link_.routeIsStillSelected(route)) {
        completion(failureOutcome(
            MIDISendResult::failure(VerboseSuppressionError(VerboseSuppressionError::Kind::destinationChanged))));
        finish();
        return;
    }
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::verboseMode(route.deviceID, route.product, 0);
    } catch (const PCMProtocolError& error) {
        completion(failureOutcome(MIDISendResult::failure(error)));
        finish();
        return;
    }
    WatchedSend::Handlers on;
    on.answered = [this, owner, route, completion](const MIDISendResult& result) {
        suppressCompleted(result, owner, route, completion);
    };
    on.unconfirmed = [this, owner, route, completion] { suppressWatchdogFired(owner, route, completion); };
    sendWatched(std::move(message), std::move(on));
}

void VerboseMode::sendRestore(const VerboseSuppressionRoute& route)
{
    // With another destination selected, mode 1 would miss the device that got mode 0, so it is
    // set aside until a flush finds this destination again.
    if (link_.selectedDestination() != route.destinationID) {
        deferRestore(route, "Skipped verbose mode 1 because the MIDI destination changed after the read");
        finish();
        return;
    }
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::verboseMode(route.deviceID, route.product, 1);
    } catch (const std::exception& error) {
        deferRestore(route, std::string("Could not build verbose mode 1 after read: ") + error.what());
        finish();
        return;
    }
    WatchedSend::Handlers on;
    on.answered = [this, route](const MIDISendResult& result) { restoreCompleted(result, route); };
    on.unconfirmed = [this, route] {
        deferRestore(route, "Verbose mode 1 send completion timed out");
        finish();
    };
    sendWatched(std::move(message), std::move(on));
}

void VerboseMode::sendWatched(std::vector<uint8_t> message, WatchedSend::Handlers handlers)
{
    auto done = onTheWire_.watch(std::bind_front(&SessionContext::after, &context_),
                                 context_.timings().verboseModeCommandTimeout, std::move(handlers));
    link_.send(std::move(message), std::move(done));
}

void VerboseMode::finish()
{
    // Cleared first, since sendNext does nothing while a command is active. Owed restores are
    // looked for here too, because the last owner may have been released during the send.
    commandIsActive_ = false;
    queueOwedRestores();
    sendNext();
}

void VerboseMode::suppressCompleted(const MIDISendResult& result, const UUID& owner,
                                    const VerboseSuppressionRoute& route,
                                    const VerboseSuppressionCompletion& completion)
{
    // Whatever the transport says, mode 0 may have reached the device.
    insertOnce(routesNeedingRestore_, route);
    // An owner released during the send gets no completion and no confirmed route, but the restore
    // noted above stays owed.
    const bool registered = owners_.count(owner) > 0;
    if (result.failed()) {
        context_.log("Could not send verbose mode 0 before read: " + result.errorDescription());
    } else {
        if (registered)
            insertOnce(confirmedRoutes_[owner], route);
        context_.log("Suspended verbose parameter-display traffic for PCM read");
    }
    if (registered)
        completion(result.failed() ? failureOutcome(result) : VerboseSuppressionOutcome{route, {}});
    finish();
}

void VerboseMode::suppressWatchdogFired(const UUID& owner, const VerboseSuppressionRoute& route,
                                        const VerboseSuppressionCompletion& completion)
{
    // A missing confirmation does not prove that nothing was sent, so the restore is owed here as
    // well.
    insertOnce(routesNeedingRestore_, route);
    context_.log("Verbose mode 0 send completion timed out");
    if (owners_.count(owner))
        completion(failureOutcome(
            MIDISendResult::failure(VerboseSuppressionError(VerboseSuppressionError::Kind::sendTimedOut))));
    finish();
}

void VerboseMode::restoreCompleted(const MIDISendResult& result, const VerboseSuppressionRoute& route)
{
    if (result.failed()) {
        deferRestore(route, "Could not restore verbose mode 1 after read: " + result.errorDescription());
    } else {
        std::erase_if(deferredRestoreAttempts_, [&](const auto& entry) { return entry.first == route; });
        context_.log("Restored normal verbose parameter-display traffic");
    }
    finish();
}

void VerboseMode::deferRestore(const VerboseSuppressionRoute& route, const std::string& message)
{
    insertOnce(deferredRestores_, route);
    // The count lasts until a restore succeeds. The first failure gives 1 and a retry after 0.35
    // s, the second 2 and 0.7 s, the third 3 and no timer; later failures go on from 4 and also
    // wait for a flush.
    int attempt = 1;
    if (int* count = restoreAttempts(route))
        attempt = ++*count;
    else
        deferredRestoreAttempts_.emplace_back(route, 1);
    context_.log(message);
    // Two quick retries while the destination stays; after that the next flush takes it.
    if (attempt < 3 && owners_.empty() && link_.selectedDestination() == route.destinationID)
        context_.after(attempt * 0.35, [this, route, attempt] { restoreRetryCheck(route, attempt); });
}

void VerboseMode::restoreRetryCheck(const VerboseSuppressionRoute& route, int attempt)
{
    // The timer acts only if its failure is still the latest: when another flush has resent the
    // route and failed, the count is 2 and the timer of attempt 1 lapses. After a success there is
    // no count at all.
    const int* count = restoreAttempts(route);
    if (owners_.empty() && link_.selectedDestination() == route.destinationID && contains(deferredRestores_, route) &&
        count && *count == attempt)
        flushDeferredRestores();
}

void VerboseMode::queueOwedRestores()
{
    if (!owners_.empty() || routesNeedingRestore_.empty())
        return;
    // The list is emptied before anything is sent, because a restore deferred at once leads
    // through finish back here and would queue the same routes again. The clear is needed since a
    // moved-from vector has no guaranteed content.
    auto routes = std::move(routesNeedingRestore_);
    routesNeedingRestore_.clear();
    sortInRestoreOrder(routes);
    for (const auto& route : routes)
        commands_.push_back({Command::Kind::restore, UUID{}, route, {}});
    sendNext();
}

void VerboseMode::flushDeferredRestores()
{
    if (!owners_.empty())
        return;
    const auto destination = link_.selectedDestination();
    // Collected first, as the loop below erases from deferredRestores_. Routes of other
    // destinations stay deferred, and the attempt counts are kept, so a retry that fails goes on
    // counting.
    std::vector<VerboseSuppressionRoute> selected;
    for (const auto& route : deferredRestores_)
        if (route.destinationID == destination)
            selected.push_back(route);
    if (selected.empty())
        return;
    sortInRestoreOrder(selected);
    for (const auto& route : selected) {
        std::erase(deferredRestores_, route);
        commands_.push_back({Command::Kind::restore, UUID{}, route, {}});
    }
    sendNext();
}

} // namespace ostrel
