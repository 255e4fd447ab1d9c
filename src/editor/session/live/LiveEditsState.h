#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMParameterValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ostrel {

// An ADJUST value the editor sent, whose feedback controller echo may still come back.
struct ExpectedAdjustEcho {
    uint8_t value = 0;
    Seconds sentAt = 0;
    friend bool operator==(const ExpectedAdjustEcho&, const ExpectedAdjustEcho&) = default;
};

// One expert drag of a parameter in progress.
struct ExpertParameterGestureContext {
    PCMParameterKey key;
    uint64_t effectGeneration = 0; // the effect's generation when the drag began
    friend bool operator==(const ExpertParameterGestureContext&, const ExpertParameterGestureContext&) = default;
};

// The last live write of one parameter, for the repeat filter.
struct LiveParameterWrite {
    PCMParameterValue value;
    Seconds sentAt = 0;
    friend bool operator==(const LiveParameterWrite&, const LiveParameterWrite&) = default;
};

// What the live write path keeps between edits: the per-control send lanes, the coalesced patch
// and control-name uploads, and the settle of displays that depend on a moved parameter. Only
// `LiveEdits` writes it; the session shows it read-only.
struct LiveEditsState {
    // Parameter writes wait while the device settles after a Program Change.
    Seconds programChangeWritesAllowedAt = 0;
    uint64_t programChangeWriteGeneration = 0;
    std::vector<std::pair<PCMParameterKey, PCMParameterValue>> deferredParameterWrites;
    std::unordered_map<PCMParameterKey, LiveParameterWrite, PCMParameterKeyHash> lastLiveParameterWrites;

    // Expert drags, one per parameter, each on the sound it began on; their previews are paced
    // per parameter, a later value replacing one that waits.
    std::map<UUID, ExpertParameterGestureContext> expertParameterGestures;
    uint64_t expertParameterEffectGeneration = 0;
    std::unordered_map<PCMParameterKey, PCMParameterValue, PCMParameterKeyHash> expertParameterPreviewValues;
    std::unordered_map<PCMParameterKey, uint64_t, PCMParameterKeyHash> expertParameterPreviewsScheduled;
    uint64_t expertParameterPreviewsArmed = 0;
    std::unordered_map<PCMParameterKey, Seconds, PCMParameterKeyHash> expertParameterPreviewLastSentAt;

    // Control values (0-3 the custom controls, 4 ADJUST): one lane each.
    std::map<int, uint8_t> pendingControlSends;
    std::map<int, Seconds> controlSendsInFlight;
    std::map<int, Seconds> lastControlSendAt;
    std::set<int> controlSendScheduled;
    std::vector<ExpectedAdjustEcho> expectedAdjustEchoes;

    // Patch uploads, coalesced per patch index.
    std::map<int, UUID> patchUploadTokens;
    std::map<int, Seconds> patchUploadFirstPending;

    // Control-name uploads, one armed per control; a later edit re-arms it with a new number.
    std::map<int, uint64_t> customControlNameUploads;
    uint64_t customControlNameUploadsArmed = 0;

    // Displays that depend on a moved parameter wait for the values to settle.
    std::unordered_map<PCMParameterKey, Seconds, PCMParameterKeyHash> parameterValueChangedAt;
    std::unordered_set<PCMParameterKey, PCMParameterKeyHash> dependentParameterDisplayChangedKeys;
    std::optional<UUID> dependentParameterDisplaySettleToken;

    // Retries of a display request that was blocked.
    int blockedParameterDisplayRetryCount = 0;
    bool blockedParameterDisplayRetryIsScheduled = false;
};

} // namespace ostrel
