#pragma once

#include "editor/session/EditorHistoryState.h"
#include "editor/session/ParameterRandomizationIntensity.h"
#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/ScalarFadeTiming.h"
#include "editor/session/SessionPhases.h"
#include "editor/session/StartupCreativeRandomDecision.h"
#include "platform/Published.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A Creative action in progress; `before` is the editor as it was before the action. The fields
// of the preset it loads are filled in as its Program Change and read go out.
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
// A Creative action waiting for the start-up read, or for the user's choice about it.
struct PendingStartupCreativeRandomAction {
    StartupCreativeRandomDecision decision;
    CreativeRandomKind kind = CreativeRandomKind::randomFX;
    double fadeDuration = 0;
    std::function<void()> onLoaded; // the start's completion, kept for the action
    std::optional<UUID> expectedReadToken;
};
// Random Parameters waiting for the device's state.
struct PendingStartupRandomParametersAction {
    UUID id;
    ParameterRandomizationIntensity intensity = ParameterRandomizationIntensity::medium;
    double fadeDuration = 0;
    std::optional<UUID> expectedReadToken;
    friend bool operator==(const PendingStartupRandomParametersAction&, const PendingStartupRandomParametersAction&) = default;
};
// A Creative action waiting for the selected Library preset to finish loading.
struct PendingCreativeRandomStart {
    UUID id;
    std::string action; // "Random FX" or "Wild FX"
    uint64_t expectedLoadGeneration = 0;
    std::optional<std::string> expectedPresetID;
    std::function<void()> resume; // starts the action again
};
// The VOR 91 identification probe of a route: the action that waits for the proof and the route
// and Device ID it must still be on when the proof arrives.
struct PendingCreativeProductProbe {
    UUID id;
    std::string route;
    CreativeProductProofRouteClass routeClass = CreativeProductProofRouteClass::other;
    std::string sourceID;
    std::string destinationID;
    int deviceID = 0;
    std::string action; // "Random FX" or "Wild FX"
    EditorHistoryState before;
    Seconds expiresAt = 0;
    std::function<void()> resume; // starts the action again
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
    // A developer's choice of the factory preset Creative actions load, when it is a candidate.
    std::optional<PCMLibraryPreset> creativeRandomPresetSelectionOverride;

    // The editor's own recent requests on one route, so that their echo is never taken for proof.
    std::map<std::vector<uint8_t>, Seconds> recentProductProofOutbound;
    std::optional<std::string> productProofOutboundRoute;
    Seconds productProofOutboundPrunedAt = -std::numeric_limits<Seconds>::infinity();
};

} // namespace ostrel
