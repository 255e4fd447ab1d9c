#pragma once

#include "editor/session/DiagnosticLogFile.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The event log of the run and the diagnostic log file it is copied to.
struct EditorSessionLogState {
    static constexpr size_t lineLimit = 200;
    static constexpr double publicationDelay = 0.1;

    std::vector<std::string> eventLogBuffer; // newest first
    std::optional<WorkItem> pendingEventLogPublication;
    bool publishesDiagnosticLogOnSessionForTesting = false;
    // Shared: the plug-in's instances write to one file of the host process.
    std::shared_ptr<DiagnosticLogFile> diagnosticLogFile;
    std::string pluginLogPrefix; // "[n] " in a plug-in instance, before the text of each file line
    Subscription connectionHistoryObservation;
    std::optional<uint64_t> lastLoggedConnectionStatusID;
};

} // namespace ostrel
