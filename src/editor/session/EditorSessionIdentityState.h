/*
 * Gives direct access to the fields of one SoundIdentity through references, so a read sees the
 * present value and there is no copy to keep in step. The SoundIdentity must outlive this object.
 */
#pragma once

#include "editor/session/identity/SoundIdentity.h"
#include "platform/Published.h"

#include <cstdint>
#include <optional>

namespace ostrel {

// Where the edited sound came from, as the views and the publish trace read it; SoundIdentity owns it.
struct EditorSessionIdentityState {
    explicit EditorSessionIdentityState(SoundIdentity& sound)
        : activeFactoryBaseBankStorage(sound.publishedFactoryBaseBank()),
          activeFactoryBaseProgramStorage(sound.publishedFactoryBaseProgram()),
          loadedLibraryPresetStorage(sound.publishedLoadedLibraryPreset()),
          loadedEffectBaseline(sound.loadedEffectBaseline()),
          addressableCreativeRestorePreset(sound.creativeRestorePreset()), currentDevicePreset(sound.devicePreset()),
          confirmedRegisterSnapshotPreset(sound.confirmedRegisterSnapshotPreset())
    {
    }

    // These three can be written through, and a write lands in the SoundIdentity itself.
    Published<std::optional<uint8_t>>& activeFactoryBaseBankStorage;
    Published<std::optional<uint8_t>>& activeFactoryBaseProgramStorage;
    Published<std::optional<PCMLibraryPreset>>& loadedLibraryPresetStorage;
    // The remaining four are read-only here. A reference held across a change shows the new value,
    // so copy it first if the old one is needed.
    const std::optional<PCMEffect>& loadedEffectBaseline;
    const std::optional<PCMLibraryPreset>& addressableCreativeRestorePreset;
    const std::optional<PCMLibraryPreset>& currentDevicePreset;
    const std::optional<PCMLibraryPreset>& confirmedRegisterSnapshotPreset;
};

} // namespace ostrel
