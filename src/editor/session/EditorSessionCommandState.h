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

// One expert drag of a parameter in progress.
struct ExpertParameterGestureContext {
    PCMParameterKey key;
    uint64_t effectGeneration = 0; // the effect's generation when the drag began
    friend bool operator==(const ExpertParameterGestureContext&, const ExpertParameterGestureContext&) = default;
};

// The user's commands on the session and the live writes of edits.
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

    std::unordered_map<PCMParameterKey, PCMParameterValue, PCMParameterKeyHash> expertParameterPreviewValues;
    std::unordered_map<PCMParameterKey, WorkItem, PCMParameterKeyHash> expertParameterPreviewWorkItems;
    std::unordered_map<PCMParameterKey, Seconds, PCMParameterKeyHash> expertParameterPreviewLastSentAt;
    std::map<UUID, ExpertParameterGestureContext> expertParameterGestures;
    uint64_t expertParameterEffectGeneration = 0;

    std::optional<WorkItem> nativePresetDownloadRescan;
};

} // namespace ostrel
