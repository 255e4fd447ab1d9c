#pragma once

#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/PCMStateRecovery.h"
#include "editor/session/SessionPhases.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/SerialQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ostrel {

// A read that waits for a quiet input lane. What the edit gates read of it; the reading lanes
// give it the rest of its bookkeeping.
struct PendingPresetReadQuiescence {
    UUID token;
    PresetReadQuiescenceOwner owner = PresetReadQuiescenceOwner::manualRead;
    PresetReadQuiescencePhase phase = PresetReadQuiescencePhase::draining;
    friend bool operator==(const PendingPresetReadQuiescence&, const PendingPresetReadQuiescence&) = default;
};

// A front-panel selection queued for reassertion after the editor's own Program Change.
struct PendingExternalProgramSelection {
    UUID token;
    uint8_t wireBank = 0;
    uint8_t program = 0;
    std::optional<PCMLibraryPreset> preset;
    friend bool operator==(const PendingExternalProgramSelection&, const PendingExternalProgramSelection&) = default;
};

// A restored or kept edit and where it came from, compared with the device's buffer later.
struct KeptEdit {
    PCMEffect effect;
    PCMEffect baseline;
    std::optional<PCMLibraryPreset> base;
    friend bool operator==(const KeptEdit&, const KeptEdit&) = default;
};

// Reading the device's Current Edit Buffer and everything that arrives from the device.
struct EditorSessionReadingState {
    std::unique_ptr<SerialQueue> sysexDecodeQueue;
    std::optional<KeptEdit> restoredEditAwaitingStartupRead;
    std::optional<KeptEdit> stateBeforeConnectionLoss;
    PCMStateRecovery::Reason connectionLossRecoveryReason = PCMStateRecovery::Reason::reconnected;
    uint64_t presetLoadGeneration = 0;
    std::optional<uint64_t> inFlightPresetLoadGeneration;
    std::optional<uint64_t> activePresetReadGeneration;
    std::optional<PendingPresetReadQuiescence> pendingPresetReadQuiescence;
    Subscription routingObservation;
    Subscription verboseRoutingObservation;
    std::optional<std::string> lastVerboseObservedDestinationID;
    std::optional<WorkItem> pendingAutomaticRead;
    std::optional<WorkItem> pendingFollowPresetRead;
    bool externalProgramSelectionAwaitingReadback = false;
    std::optional<PCMLibraryPreset> pendingDeviceOnlyProgramSelection;
    std::set<UUID> activeAppProgramSelectionSendTokens;
    std::set<UUID> supersededAppProgramSelectionSendTokens;
    std::optional<PendingExternalProgramSelection> pendingExternalProgramSelectionRecovery;
    std::optional<UUID> activeExternalProgramSelectionRecoveryToken;
    int64_t pendingSysExDecodeCount = 0;
};

// What superseding the preset operations in flight also ends. The last-session restore ends all.
struct SupersedePresetOperationsOptions {
    bool cancelsDeferredCreativeAction = false;
    bool cancelsStartupRandomParameters = false;
    bool cancelsCreativeProductProbe = false;
    bool cancelsDeferredCreativeStart = false;

    static SupersedePresetOperationsOptions all() { return {true, true, true, true}; }
};

} // namespace ostrel
