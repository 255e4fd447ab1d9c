#pragma once

#include "editor/session/EditorHistoryState.h"
#include "editor/session/ParameterRandomizationIntensity.h"
#include "editor/session/SessionPhases.h"
#include "editor/session/StartupCreativeRandomDecision.h"
#include "platform/Published.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A Creative action in progress; `before` is the editor as it was before the action.
struct PendingCreativeRandomTransaction {
    UUID id;
    CreativeRandomKind kind = CreativeRandomKind::randomFX;
    std::optional<EditorHistoryState> before;
    std::optional<std::string> expectedPresetID; // "bank:program" of the preset it loads
    std::optional<uint64_t> expectedLoadGeneration;
    std::optional<UUID> expectedReadToken;
    std::optional<uint8_t> selectedWireBank;
    uint8_t expectedDeviceID = 127;
    bool recordsHistory = false;
    CreativeRandomPhase phase = CreativeRandomPhase::loadingPreset;
    std::optional<PCMEffect> loadedPCMEffect;
    friend bool operator==(const PendingCreativeRandomTransaction&, const PendingCreativeRandomTransaction&) = default;
};
// A Creative action waiting for the start-up read.
struct PendingStartupCreativeRandomAction {
    StartupCreativeRandomDecision decision;
    CreativeRandomKind kind = CreativeRandomKind::randomFX;
    double fadeDuration = 0;
    std::optional<UUID> expectedReadToken;
    friend bool operator==(const PendingStartupCreativeRandomAction&, const PendingStartupCreativeRandomAction&) = default;
};
// Random Parameters waiting for the device's state.
struct PendingStartupRandomParametersAction {
    UUID id;
    ParameterRandomizationIntensity intensity = ParameterRandomizationIntensity::medium;
    std::optional<UUID> expectedReadToken;
    friend bool operator==(const PendingStartupRandomParametersAction&, const PendingStartupRandomParametersAction&) = default;
};
// A Creative action waiting for the selected Library preset.
struct PendingCreativeRandomStart {
    UUID id;
    std::string action; // "Random FX" or "Wild FX"
    friend bool operator==(const PendingCreativeRandomStart&, const PendingCreativeRandomStart&) = default;
};
// The VOR 91 identification probe of a route.
struct PendingCreativeProductProbe {
    std::string route;
    int deviceID = 0;
    std::string action; // the Creative action that waits for the proof
    friend bool operator==(const PendingCreativeProductProbe&, const PendingCreativeProductProbe&) = default;
};

// Creative Random and the proof of which product answers on the route.
struct EditorSessionCreativeState {
    explicit EditorSessionCreativeState(ObservableObject& owner)
        : controlsMixRandomizationLocked(owner, false), isCreativeRandomBusyStorage(owner, false),
          pendingStartupCreativeRandomDecision(owner, std::nullopt)
    {
    }

    Published<bool> controlsMixRandomizationLocked;
    Published<bool> isCreativeRandomBusyStorage;
    Published<std::optional<StartupCreativeRandomDecision>> pendingStartupCreativeRandomDecision;

    std::optional<PCMProductID> confirmedLiveProductForCreativeRandom;
    std::optional<std::string> creativeRandomProductProofRouteKey;
    std::optional<std::string> creativeRandomProductProofSourceID;
    std::optional<std::string> creativeRandomProductProofDestinationID;
    std::optional<CreativeProductProofRouteClass> creativeRandomProductProofRouteClass;
    std::optional<CreativeProductProofRouteClass> creativeProductProofRouteClassOverride;
    std::optional<int> creativeRandomProductProofDeviceID;
    std::optional<PendingCreativeProductProbe> pendingCreativeProductProbe;
    std::optional<PendingCreativeRandomStart> pendingCreativeRandomStart;
    std::optional<PendingStartupCreativeRandomAction> pendingStartupCreativeRandomAction;
    std::optional<PendingStartupRandomParametersAction> pendingStartupRandomParametersAction;
    std::optional<PendingCreativeRandomTransaction> pendingCreativeRandomTransaction;

    // The editor's own recent requests on one route, so that their echo is never taken for proof.
    std::map<std::vector<uint8_t>, Seconds> recentProductProofOutbound;
    std::optional<std::string> productProofOutboundRoute;
    Seconds productProofOutboundPrunedAt = -std::numeric_limits<Seconds>::infinity();
};

} // namespace ostrel
