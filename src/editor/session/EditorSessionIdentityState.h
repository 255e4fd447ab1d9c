#pragma once

#include "editor/session/PCMLibraryPreset.h"
#include "platform/Published.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <optional>

namespace ostrel {

// The facts kept about where the edited sound came from.
struct EditorSessionIdentityState {
    explicit EditorSessionIdentityState(ObservableObject& owner)
        : activeFactoryBaseBankStorage(owner, std::nullopt), activeFactoryBaseProgramStorage(owner, std::nullopt),
          loadedLibraryPresetStorage(owner, std::nullopt)
    {
    }

    Published<std::optional<uint8_t>> activeFactoryBaseBankStorage;
    Published<std::optional<uint8_t>> activeFactoryBaseProgramStorage;
    Published<std::optional<PCMLibraryPreset>> loadedLibraryPresetStorage;

    std::optional<PCMEffect> loadedEffectBaseline;
    std::optional<PCMLibraryPreset> addressableCreativeRestorePreset;
    std::optional<PCMLibraryPreset> nameInferredComparisonSnapshotPreset;
    std::optional<PCMLibraryPreset> currentDevicePreset;
    std::optional<PCMLibraryPreset> confirmedRegisterSnapshotPreset; // R0/R1 only: setConfirmedRegisterSnapshotPreset
    bool exactUnlocatedCurrentBufferRestoreAvailable = false;
    bool snapshotRecallProvenanceInvalidated = false;
};

} // namespace ostrel
