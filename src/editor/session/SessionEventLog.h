#pragma once

#include "editor/session/DiagnosticLogFile.h"
#include "editor/session/core/SessionContext.h"
#include "midi/AnyPCM91Transport.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The event log of the run: the newest lines for the log views, told of a burst once, each line
// also copied to the run's diagnostic log file, and the connection history as the transport adds
// to it. Phases: quiet -> publication pending (one per burst of lines) -> quiet. Called by the
// session for every line its concerns and commands log, by its start-up (the application's log
// file, the connection history) and by the plug-in's set-up (the host's shared file, its prefix).
class SessionEventLog {
public:
    static constexpr size_t lineLimit = 200;
    static constexpr double publicationDelay = 0.1;

    // `published` tells the log views; `announceSession` is the session's own will-change.
    SessionEventLog(SessionContext& context, std::function<void()> published, std::function<void()> announceSession);

    void log(const std::string& message);
    // The lines, newest first, as the log views show them.
    const std::vector<std::string>& lines() const { return lines_; }
    // Replaces the lines at once (at most the limit) and tells the log views now.
    void replace(const std::vector<std::string>& lines);

    // Every line from now on is also written to `file`, after its time and `linePrefix` ("[n] " in
    // a plug-in instance, so the instances sharing the host's file tell their lines apart).
    void writeTo(std::shared_ptr<DiagnosticLogFile> file, std::string linePrefix = {});
    const std::shared_ptr<DiagnosticLogFile>& file() const { return file_; }

    // Logs each connection status entry the transport adds after now, oldest first, one turn
    // after the transport announces it.
    void followConnectionHistory(AnyPCM91Transport& transport);

    // The next publication also announces the whole session, once.
    void setPublishesOnSessionForTesting(bool publishes) { publishesOnSessionForTesting_ = publishes; }
    bool publishesOnSessionForTesting() const { return publishesOnSessionForTesting_; }

private:
    void schedulePublication();
    void publishPending();
    void logNewConnectionEntries();

    SessionContext& context_; // the wall clock for the lines' times and the main queue: nothing else
    std::function<void()> published_;
    std::function<void()> announceSession_;
    std::vector<std::string> lines_; // newest first
    std::optional<WorkItem> pendingPublication_;
    bool publishesOnSessionForTesting_ = false;
    // Shared: the plug-in's instances write to one file of the host process.
    std::shared_ptr<DiagnosticLogFile> file_;
    std::string linePrefix_;
    AnyPCM91Transport* followedTransport_ = nullptr;
    Subscription connectionHistoryObservation_;
    std::optional<uint64_t> lastLoggedConnectionStatusID_;
};

} // namespace ostrel
