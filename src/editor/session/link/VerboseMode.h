#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/VerboseSuppression.h"
#include "editor/session/core/WatchedSend.h"
#include "midi/MIDISendResult.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// Verbose display traffic (the device's unasked Parameter Display messages) is switched off around
// the session's reads: mode 0 for each owner of a read on its route, mode 1 owed to every route
// mode 0 may have reached once no owner is left. One command is on the wire at a time, watched
// for its confirmation; a restore that fails is retried twice while the destination stays, then
// waits for the next flush (a read ending, the route coming back).
//
// Phases of a command: queued -> on the wire -> confirmed | failed | watchdog -> the next command.
// Owners: idle -> suppressing (mode 0 confirmed or not) -> released -> restores owed -> restored |
//   deferred.
// Called by the Current Edit Buffer reads, metadata discovery, Library preset loads and the
// start-up read; main thread only.
class VerboseMode {
public:
    VerboseMode(SessionContext& context, DeviceLink& link);
    VerboseMode(const VerboseMode&) = delete;
    VerboseMode& operator=(const VerboseMode&) = delete;

    // `owner` wants verbose traffic off on `route`; `completion` hears how that went (at once when
    // mode 0 was confirmed for it already).
    void suppress(const UUID& owner, const VerboseSuppressionRoute& route, VerboseSuppressionCompletion completion);
    // `owner` no longer needs it, unless it is still `current`; the last owner's release owes the
    // restores.
    void release(const std::optional<UUID>& owner, const std::optional<UUID>& current);
    // Sends the deferred restores of the selected destination, once no owner is left.
    void flushDeferredRestores();

    const std::vector<VerboseSuppressionRoute>& deferredRestores() const { return deferredRestores_; }

private:
    struct Command {
        enum class Kind { suppress, restore };
        Kind kind = Kind::restore;
        UUID owner;
        VerboseSuppressionRoute route;
        VerboseSuppressionCompletion completion;
    };

    void sendNext();
    void sendRestore(const VerboseSuppressionRoute& route);
    // Puts the command's message on the output, watched for its confirmation.
    void sendWatched(std::vector<uint8_t> message, WatchedSend::Handlers handlers);
    void finish();
    void suppressCompleted(const MIDISendResult& result, const UUID& owner, const VerboseSuppressionRoute& route,
                           const VerboseSuppressionCompletion& completion);
    void suppressWatchdogFired(const UUID& owner, const VerboseSuppressionRoute& route,
                               const VerboseSuppressionCompletion& completion);
    void restoreCompleted(const MIDISendResult& result, const VerboseSuppressionRoute& route);
    void deferRestore(const VerboseSuppressionRoute& route, const std::string& message);
    void restoreRetryCheck(const VerboseSuppressionRoute& route, int attempt);
    void queueOwedRestores();
    int* restoreAttempts(const VerboseSuppressionRoute& route);

    SessionContext& context_;
    DeviceLink& link_;
    std::set<UUID> owners_;
    std::map<UUID, std::vector<VerboseSuppressionRoute>> confirmedRoutes_;
    std::vector<VerboseSuppressionRoute> routesNeedingRestore_;
    std::vector<VerboseSuppressionRoute> deferredRestores_;
    std::vector<std::pair<VerboseSuppressionRoute, int>> deferredRestoreAttempts_;
    std::deque<Command> commands_;
    bool commandIsActive_ = false;
    // The command on the wire: an answer after its watchdog, or for an earlier command, is ignored.
    WatchedSend onTheWire_;
};

} // namespace ostrel
