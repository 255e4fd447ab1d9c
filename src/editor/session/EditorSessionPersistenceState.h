#pragma once

#include "editor/session/EditorSessionPublishTrace.h"
#include "editor/session/PersistedEditorSession.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace ostrel {

// The session file, the register-bank cache and the observations that keep them.
struct EditorSessionPersistenceState {
    static constexpr double writeDelay = 0.45;

    std::filesystem::path lastSessionURL;
    std::optional<std::filesystem::path> persistedRegisterBankCacheURL;
    Subscription persistenceObservation;
    std::optional<PersistedEditorSession> lastPersistenceContent; // savedAt neutralised
    std::optional<WorkItem> pendingPersistenceWrite;
    std::shared_ptr<EditorSessionPublishTrace> publishTrace;
    Subscription sessionPublishObservation;
    // A session file of a newer version that could not be moved aside: it is never replaced.
    bool keepsForeignLastSession = false;
};

} // namespace ostrel
