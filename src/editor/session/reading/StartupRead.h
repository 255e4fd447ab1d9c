#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/KeptEdit.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "editor/session/core/SessionContext.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class ReadQuiescence;
class CurrentEditBufferReads;
class ReadingHost;
class SysExIngress;

// The read of the device's state when its route becomes ready, and the edits kept for comparing
// with what the device holds then. Each connection is read once, a short while after its route is
// bound and verified; a route that goes away keeps the edited sound, and a route that is back reads
// again. The edit a restored session brings and the one kept over a lost connection or an offline
// sound wait for the next read's reply, which compares them with the device's buffer.
//
// Phases: route not ready (its verification asked) -> ready: scheduled (the automatic-read delay)
//   -> started (the read armed at once, or once the input is quiet) -> answered | failed | expired
//   | retired (the user's own read or load, Offline mode, a Creative action, a lost route).
// It also watches the route: every transport change is looked at one turn later, and a new
// destination gets the verbose-mode restores owed to it.
// Called by the session's route observations and the window that opens on it, Read PCM, the
// Library, Snapshots, Offline mode, the Creative actions, the session restore, the quiet wait and
// the reply intake; main thread only.
class StartupRead {
public:
    // All outlive it (the session owns them).
    StartupRead(SessionContext& context, DeviceLink& link, ReadingHost& host, CurrentEditBufferReads& reads,
                ReadQuiescence& quiescence, SysExIngress& ingress);
    StartupRead(const StartupRead&) = delete;
    StartupRead& operator=(const StartupRead&) = delete;

    // Watches the route from creation on; the readiness observation is started once by the window.
    void observeRoute();
    void observeReadiness();
    bool observesReadiness() const { return readinessObservation_.isConnected(); }
    // The route became ready or went away: schedules the connection's read, or keeps the edited
    // sound, retires the read and asks for the route's verification.
    void readinessChanged();
    // Offline mode is off: a ready route reads again.
    void rearm();

    // Starts the read of `operation`, if it is still the current one.
    void begin(const UUID& operation);
    // The read is retired for `reason` (false when none was scheduled or running); its replies may
    // still come, so the next read waits for a quiet input.
    bool retire(const std::string& reason, bool keepsReadForConnection, bool showsStatus);
    // The scheduled read is dropped before it starts (false when none is scheduled).
    bool cancelScheduled();
    // The read made once the input was quiet is armed with `token`.
    void readArmed(const UUID& token) { token_ = token; }
    // The read was answered, failed or expired.
    void end();

    const std::optional<UUID>& operation() const { return operation_; }
    const std::optional<UUID>& token() const { return token_; }
    bool isScheduled() const { return scheduled_.has_value(); }
    bool hasReadForConnection() const { return readForConnection_; }

    // The route went away: the edited sound is kept, once, for the read when it is back.
    void connectionLost();
    // The edit a restored session brings, compared with the next read.
    void keepRestoredEdit(KeptEdit edit) { restoredEdit_ = std::move(edit); }
    // An edit compared with the next read for `reason`, unless one is kept already.
    void keepEdit(KeptEdit edit, PCMStateRecovery::Reason reason);
    // A reply compared them: the next finds none.
    void forgetKeptEdits();
    const std::optional<KeptEdit>& restoredEdit() const { return restoredEdit_; }
    const std::optional<KeptEdit>& editBeforeConnectionLoss() const { return lostEdit_; }
    PCMStateRecovery::Reason lossReason() const { return lossReason_; }
    // The destination the last route change was seen with.
    const std::optional<std::string>& observedDestination() const { return destination_; }

private:
    void routeChanged();
    void runScheduled(const UUID& operation);

    SessionContext& context_;
    DeviceLink& link_;
    ReadingHost& host_;
    CurrentEditBufferReads& reads_;
    ReadQuiescence& quiescence_;
    // Where the late replies of a retired read are kept out.
    SysExIngress& ingress_;
    bool readForConnection_ = false;
    std::optional<WorkItem> scheduled_;
    std::optional<UUID> operation_;
    std::optional<UUID> token_;
    std::optional<KeptEdit> restoredEdit_;
    std::optional<KeptEdit> lostEdit_;
    PCMStateRecovery::Reason lossReason_ = PCMStateRecovery::Reason::reconnected;
    Subscription readinessObservation_;
    Subscription routeObservation_;
    std::optional<std::string> destination_;
};

} // namespace ostrel
