#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

// An ADJUST value the editor sent, whose feedback controller echo may still come back.
struct ExpectedAdjustEcho {
    uint8_t value = 0;
    Seconds sentAt = 0;
    friend bool operator==(const ExpectedAdjustEcho&, const ExpectedAdjustEcho&) = default;
};

// What the live write path keeps between edits: the per-control send lanes, the coalesced patch
// and control-name uploads, and the settle of displays that depend on a moved parameter.
struct EditorSessionLiveState {
    // Control values (0-3 the custom controls, 4 ADJUST): one lane each.
    std::map<int, uint8_t> pendingControlSends;
    std::map<int, Seconds> controlSendsInFlight;
    std::map<int, Seconds> lastControlSendAt;
    std::set<int> controlSendScheduled;
    std::vector<ExpectedAdjustEcho> expectedAdjustEchoes;

    // Patch uploads, coalesced per patch index.
    std::map<int, UUID> patchUploadTokens;
    std::map<int, Seconds> patchUploadFirstPending;

    // Control-name uploads, one pending per control.
    std::map<int, WorkItem> customControlNameUploads;

    // Displays that depend on a moved parameter wait for the values to settle.
    std::unordered_map<PCMParameterKey, Seconds, PCMParameterKeyHash> parameterValueChangedAt;
    std::unordered_set<PCMParameterKey, PCMParameterKeyHash> dependentParameterDisplayChangedKeys;
    std::optional<UUID> dependentParameterDisplaySettleToken;

    // Retries of a display request that was blocked.
    int blockedParameterDisplayRetryCount = 0;
    bool blockedParameterDisplayRetryIsScheduled = false;

    // When set, replaces the per-link spacing of paced single-value sends.
    std::optional<double> comparisonSnapshotMorphMessageIntervalOverride;
};

} // namespace ostrel
