#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/files/OfflineMode.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

namespace ostrel {

// The user's commands on the session: offline mode as they see it, and the native preset rescan.
struct EditorSessionCommandState {
    explicit EditorSessionCommandState(const OfflineMode& offline)
        : offlineMode(offline.mode()), offlineSoundUsesMap(offline.soundUsesMap()),
          offlineSoundAwaitsSend(offline.soundAwaitsSend()), offlineChangesAwaitCompare(offline.changesAwaitCompare()),
          soundPCMHeldWhenGoingOffline(offline.soundPCMHeldWhenGoingOffline())
    {
    }

    // Read-only views of offline mode and the offline sound, which OfflineMode owns and changes.
    const Published<bool>& offlineMode;
    const bool& offlineSoundUsesMap;
    const bool& offlineSoundAwaitsSend;
    const bool& offlineChangesAwaitCompare;
    const std::optional<PCMEffect>& soundPCMHeldWhenGoingOffline;

    std::optional<WorkItem> nativePresetDownloadRescan;
};

} // namespace ostrel
