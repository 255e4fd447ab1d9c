#pragma once

#include "editor/session/EditorSessionPublishTrace.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace ostrel {

// The register-bank cache's file, and the publish trace with the observation that keeps it.
struct EditorSessionPersistenceState {
    std::optional<std::filesystem::path> persistedRegisterBankCacheURL;
    std::shared_ptr<EditorSessionPublishTrace> publishTrace;
    Subscription sessionPublishObservation;
};

} // namespace ostrel
