#pragma once

#include "editor/session/EditorSessionPublishTrace.h"
#include "editor/session/PersistedEditorSession.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace ostrel {

// The register-bank cache, the publish trace and the observations that keep the session file
// (which LastSessionFile writes) and the trace.
struct EditorSessionPersistenceState {
    std::optional<std::filesystem::path> persistedRegisterBankCacheURL;
    Subscription persistenceObservation;
    std::shared_ptr<EditorSessionPublishTrace> publishTrace;
    Subscription sessionPublishObservation;
};

} // namespace ostrel
