#pragma once

#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/ParameterRandomizationIntensity.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/StartupCreativeRandomDecision.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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
    friend bool operator==(const PendingStartupRandomParametersAction&,
                           const PendingStartupRandomParametersAction&) = default;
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

} // namespace ostrel
