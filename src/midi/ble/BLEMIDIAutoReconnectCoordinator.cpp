/*
 * Plans when the adapter is searched for or its route reset, and reports each step through the
 * status callback. A loss enters through adapterDisconnected or scheduleRecovery, waits out one
 * delay, and reaches beginRecovery_ from attemptFired; recoverNow goes there without waiting. One
 * fired attempt plans no successor: the next comes from another scheduleRecovery call. Queued work
 * is not taken back; a generation counter makes outdated work do nothing when it arrives.
 */
#include "midi/ble/BLEMIDIAutoReconnectCoordinator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ostrel {
namespace {

const char* const kOffText =
    "MD-BT01 is disconnected. Automatic BLE MIDI reconnection is off, so the adapter is not being searched for.";

// Whole seconds lose their decimal, so 3 reads "3" while 1.5 reads "1.5".
std::string delayText(double seconds)
{
    if (seconds == std::floor(seconds))
        return fmt::format("{:.0f}", seconds);
    return fmt::format("{:.1f}", seconds);
}

} // namespace

const std::vector<double>& BLEMIDIAutoReconnectCoordinator::defaultRetryDelays()
{
    static const std::vector<double> delays{1.5, 3, 6, 12, 24, 30};
    return delays;
}

BLEMIDIAutoReconnectCoordinator::ScheduleFunction BLEMIDIAutoReconnectCoordinator::mainQueueScheduler(MainQueue& queue)
{
    // The queue is captured by reference and has to outlive the returned function and its copies.
    return [&queue](Seconds delay, std::function<void()> work) { queue.asyncAfter(delay, std::move(work)); };
}

std::shared_ptr<BLEMIDIAutoReconnectCoordinator>
BLEMIDIAutoReconnectCoordinator::create(std::function<bool()> automaticReconnectIsEnabled,
                                        std::function<void(const std::string&)> publishStatus,
                                        std::function<void(BLEMIDIRecoveryOperation)> beginRecovery,
                                        std::vector<double> retryDelays, ScheduleFunction schedule)
{
    // Ownership by a shared_ptr is required: without it weak_from_this() in scheduleRecovery
    // yields an empty pointer, and a scheduled attempt would do nothing.
    return std::make_shared<BLEMIDIAutoReconnectCoordinator>(std::move(automaticReconnectIsEnabled),
                                                             std::move(publishStatus), std::move(beginRecovery),
                                                             std::move(retryDelays), std::move(schedule));
}

BLEMIDIAutoReconnectCoordinator::BLEMIDIAutoReconnectCoordinator(
    std::function<bool()> automaticReconnectIsEnabled, std::function<void(const std::string&)> publishStatus,
    std::function<void(BLEMIDIRecoveryOperation)> beginRecovery, std::vector<double> retryDelays,
    ScheduleFunction schedule)
    : automaticReconnectIsEnabled_(std::move(automaticReconnectIsEnabled)), publishStatus_(std::move(publishStatus)),
      beginRecovery_(std::move(beginRecovery)), retryDelays_(std::move(retryDelays)), schedule_(std::move(schedule))
{
    // Checks the member, as the parameter has already been moved from. An empty list would make
    // size() - 1 wrap around in scheduleRecovery. Writing the test as !(d >= 0.0) also rejects
    // NaN, which d < 0.0 would let through.
    const bool valid = !retryDelays_.empty() &&
                       std::none_of(retryDelays_.begin(), retryDelays_.end(), [](double d) { return !(d >= 0.0); });
    if (!valid) {
        std::fputs("BLEMIDIAutoReconnectCoordinator: the retry delays must be at least one, none negative\n", stderr);
        std::abort();
    }
}

// Drops the current plan but keeps nextRetryIndex_, so later attempts go on with the longer
// delays. Raising the generation is what disarms work already handed to the scheduler.
void BLEMIDIAutoReconnectCoordinator::cancel()
{
    ++retryGeneration_;
    hasScheduledRetry_ = false;
    recoveryIsActive_ = false;
    requiredOperation_.reset();
}

// Also rewinds the delays: the next scheduled attempt is number 1 again and waits the first delay.
void BLEMIDIAutoReconnectCoordinator::fullReset()
{
    cancel();
    nextRetryIndex_ = 0;
}

void BLEMIDIAutoReconnectCoordinator::publishOff()
{
    publishStatus_(kOffText);
}

void BLEMIDIAutoReconnectCoordinator::escalate(bool requiresRouteReset)
{
    // An empty optional compares unequal to the reset, so the first call follows the flag alone.
    // After a reset has been required, a call with false leaves it in place.
    const bool reset = requiredOperation_ == BLEMIDIRecoveryOperation::resetSystemRoute || requiresRouteReset;
    requiredOperation_ = reset ? BLEMIDIRecoveryOperation::resetSystemRoute : BLEMIDIRecoveryOperation::discoverAdapter;
}

void BLEMIDIAutoReconnectCoordinator::resetRecovery()
{
    fullReset();
}

void BLEMIDIAutoReconnectCoordinator::monitorVerifiedRoute()
{
    fullReset();
    publishStatus_("Automatic MD-BT01 recovery enabled · monitoring the previously verified route.");
}

void BLEMIDIAutoReconnectCoordinator::automaticReconnectWasDisabled()
{
    fullReset();
    publishOff();
}

void BLEMIDIAutoReconnectCoordinator::routeBound(const std::string& endpoints)
{
    // The attempt counter stays: a route that binds but then fails its proof goes on with the next
    // longer pause instead of starting again at the shortest.
    cancel();
    publishStatus_("MD-BT01 route bound · " + endpoints + " · waiting for VOR 91 round-trip verification…");
}

void BLEMIDIAutoReconnectCoordinator::scannerHandedOff()
{
    // The attempt counter survives here, as it does in routeBound.
    cancel();
    publishStatus_("MD-BT01 scanner connection was intentionally handed off to ALSA; no duplicate search will start.");
}

void BLEMIDIAutoReconnectCoordinator::connectionRestored(const std::string& detail)
{
    fullReset();
    publishStatus_("MD-BT01 connection restored · " + detail);
}

void BLEMIDIAutoReconnectCoordinator::scheduleRecovery(const std::string& reason, bool requiresRouteReset)
{
    if (!automaticReconnectIsEnabled_()) {
        fullReset();
        publishOff();
        return;
    }
    // Comes before the check for a waiting attempt, so that a stronger request still reaches that
    // attempt.
    escalate(requiresRouteReset);
    if (hasScheduledRetry_)
        return; // the waiting attempt performs the (possibly escalated) operation

    // The last delay repeats once the list is used up. With the default delays attempt 1 has index
    // 0 and waits 1.5 s, attempt 6 has index 5 and waits 30 s, and attempt 7 is held at index 5
    // for another 30 s.
    const size_t index = std::min(static_cast<size_t>(nextRetryIndex_), retryDelays_.size() - 1);
    const double delay = retryDelays_[index];
    const int attempt = nextRetryIndex_ + 1;
    nextRetryIndex_ = attempt;
    // The state is complete before any callback below runs. If the status callback cancels the
    // plan, the generation captured here is already outdated and the work queued afterwards does
    // nothing.
    const uint64_t generation = ++retryGeneration_;
    hasScheduledRetry_ = true;
    recoveryIsActive_ = true;

    if (requiredOperation_ == BLEMIDIRecoveryOperation::resetSystemRoute) {
        publishStatus_(
            fmt::format("{} Automatic reconnection is preparing a full route reset; reset in {} s (attempt {}).",
                        reason, delayText(delay), attempt));
    } else {
        publishStatus_(fmt::format("{} Automatic reconnection is searching; next scan in {} s (attempt {}).", reason,
                                   delayText(delay), attempt));
    }
    // A waiting attempt holds the coordinator weakly: it does not prolong its life and does
    // nothing once it is gone.
    std::weak_ptr<BLEMIDIAutoReconnectCoordinator> weak = weak_from_this();
    schedule_(delay, [weak, generation, requiresRouteReset, attempt] {
        if (auto self = weak.lock())
            self->attemptFired(generation, requiresRouteReset, attempt);
    });
}

void BLEMIDIAutoReconnectCoordinator::attemptFired(uint64_t generation, bool requiresRouteReset, int attempt)
{
    // Work from a cancelled or replaced plan ends here.
    if (retryGeneration_ != generation || !hasScheduledRetry_)
        return;
    // Cleared before beginRecovery_ runs, so that a failure reported from inside it can schedule
    // the next attempt. recoveryIsActive_ stays set until the plan is cancelled.
    hasScheduledRetry_ = false;
    // Asked again because the setting may have changed during the delay.
    if (!automaticReconnectIsEnabled_()) {
        fullReset();
        publishOff();
        return;
    }
    // The flag in the closure dates from the call that scheduled it; a later escalation shows only
    // in requiredOperation_, which therefore wins.
    const BLEMIDIRecoveryOperation operation = requiredOperation_.value_or(
        requiresRouteReset ? BLEMIDIRecoveryOperation::resetSystemRoute : BLEMIDIRecoveryOperation::discoverAdapter);
    const char* what = operation == BLEMIDIRecoveryOperation::resetSystemRoute
                           ? "performing the full MD-BT01 Disconnect -> Connect reset"
                           : "scanning for MD-BT01";
    publishStatus_(fmt::format("Automatic reconnection is {} (attempt {})…", what, attempt));
    beginRecovery_(operation);
}

void BLEMIDIAutoReconnectCoordinator::adapterDisconnected(const std::optional<std::string>& errorDescription,
                                                          bool requiresRouteReset)
{
    // A recovery counts as active from scheduling until it is cancelled, also while an attempt is
    // being carried out. A further loss then only strengthens the operation, without a second
    // timer or a new status text.
    if (recoveryIsActive_) {
        escalate(requiresRouteReset);
        return;
    }
    // An empty description is treated like a missing one.
    const std::string reason = errorDescription && !errorDescription->empty()
                                   ? "MD-BT01 disconnected: " + *errorDescription + "."
                                   : std::string("MD-BT01 disappeared.");
    scheduleRecovery(reason, requiresRouteReset);
}

// Does not ask whether automatic reconnection is enabled, so it runs with the setting off too. A
// waiting attempt is made outdated, and the next scheduled one starts again at the first delay.
void BLEMIDIAutoReconnectCoordinator::recoverNow(const std::string& reason, bool requiresRouteReset)
{
    ++retryGeneration_;
    hasScheduledRetry_ = false;
    recoveryIsActive_ = true;
    nextRetryIndex_ = 0;
    // Assigned directly and not through escalate(): a reset required earlier is dropped when this
    // call does not ask for one.
    requiredOperation_ =
        requiresRouteReset ? BLEMIDIRecoveryOperation::resetSystemRoute : BLEMIDIRecoveryOperation::discoverAdapter;
    publishStatus_(reason + " Starting recovery now…");
    beginRecovery_(*requiredOperation_);
}

} // namespace ostrel
