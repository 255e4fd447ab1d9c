#pragma once

#include "platform/MainQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What one recovery attempt does. The reset is the stronger one: once required it stays required
// until the plan is cancelled or reset.
enum class BLEMIDIRecoveryOperation {
    discoverAdapter,  // scan for the MD-BT01 and connect it again
    resetSystemRoute, // Disconnect -> Connect of the system Bluetooth MIDI route
};

// Decides when the next attempt to bring the MD-BT01 back happens, which operation it performs and
// what the user is told meanwhile. It does no Bluetooth work itself: the connector reports events
// and carries out the operation asked for. Main thread only.
class BLEMIDIAutoReconnectCoordinator : public std::enable_shared_from_this<BLEMIDIAutoReconnectCoordinator> {
public:
    using ScheduleFunction = std::function<void(Seconds delay, std::function<void()> work)>;

    static const std::vector<double>& defaultRetryDelays();
    // Runs the work once on the main queue after the delay.
    static ScheduleFunction mainQueueScheduler(MainQueue& queue);

    // `retryDelays` must hold at least one entry and none negative: anything else is a programming
    // error and stops the program.
    static std::shared_ptr<BLEMIDIAutoReconnectCoordinator>
    create(std::function<bool()> automaticReconnectIsEnabled, std::function<void(const std::string&)> publishStatus,
           std::function<void(BLEMIDIRecoveryOperation)> beginRecovery, std::vector<double> retryDelays,
           ScheduleFunction schedule);

    void resetRecovery();
    void monitorVerifiedRoute();
    void automaticReconnectWasDisabled();
    void scheduleRecovery(const std::string& reason, bool requiresRouteReset);
    void adapterDisconnected(const std::optional<std::string>& errorDescription, bool requiresRouteReset);
    void recoverNow(const std::string& reason, bool requiresRouteReset);
    void routeBound(const std::string& endpoints);
    void scannerHandedOff();
    void connectionRestored(const std::string& detail);

    BLEMIDIAutoReconnectCoordinator(std::function<bool()> automaticReconnectIsEnabled,
                                    std::function<void(const std::string&)> publishStatus,
                                    std::function<void(BLEMIDIRecoveryOperation)> beginRecovery,
                                    std::vector<double> retryDelays, ScheduleFunction schedule);

private:
    void cancel();
    void fullReset();
    void publishOff();
    void escalate(bool requiresRouteReset);
    void attemptFired(uint64_t generation, bool requiresRouteReset, int attempt);

    std::function<bool()> automaticReconnectIsEnabled_;
    std::function<void(const std::string&)> publishStatus_;
    std::function<void(BLEMIDIRecoveryOperation)> beginRecovery_;
    std::vector<double> retryDelays_;
    ScheduleFunction schedule_;
    uint64_t retryGeneration_ = 0;
    int nextRetryIndex_ = 0;
    bool hasScheduledRetry_ = false;
    bool recoveryIsActive_ = false;
    std::optional<BLEMIDIRecoveryOperation> requiredOperation_;
};

} // namespace ostrel
