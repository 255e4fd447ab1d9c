#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// Where the editor is: the sound, what it was loaded from, what the device is known to hold and
// which comparison snapshot is active. Undo entries, Creative actions and the session file keep one.
struct EditorHistoryState {
    std::optional<PCMEffect> effect;
    std::optional<PCMEffect> loadedEffectBaseline;
    std::optional<PCMLibraryPreset> loadedLibraryPreset;
    std::optional<PCMLibraryPreset> currentDevicePreset;
    std::optional<PCMLibraryPreset> addressableCreativeRestorePreset;
    bool exactUnlocatedCurrentBufferRestoreAvailable = false;
    std::optional<std::string> confirmedRegisterPresetID;
    std::optional<uint8_t> activeFactoryBaseBank;
    std::optional<uint8_t> activeFactoryBaseProgram;
    PCMProductID sourceProduct = PCMProductID::pcm90;
    std::optional<int> activeComparisonSnapshotSlot;
    std::optional<UUID> activeComparisonSnapshotID;

    friend bool operator==(const EditorHistoryState&, const EditorHistoryState&) = default;
};

} // namespace ostrel
