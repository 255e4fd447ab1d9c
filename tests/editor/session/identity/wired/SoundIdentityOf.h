#pragma once

#include "SessionReach.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"

#include <optional>

namespace ostrel::sessiontest {

// The sound's identity as the session tests of the other concerns set it up and look at it: which
// sound the editor loaded, its Library slot and the program the device plays. Its calls reach the
// identity in SoundIdentityOf.cpp, so a change to the identity's classes rebuilds that file and the
// identity's own tests, not the tests of every concern.
class SoundIdentityOf : public SessionReach {
public:
    using SessionReach::SessionReach;

    const std::optional<PCMEffect>& loadedEffectBaseline() const;
    void setLoadedEffectBaseline(std::optional<PCMEffect> baseline);
    const std::optional<PCMLibraryPreset>& loadedLibraryPreset() const;
    void setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset);
    const std::optional<PCMLibraryPreset>& devicePreset() const;
    void setDevicePreset(std::optional<PCMLibraryPreset> preset);
    void setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset);
    void refreshDirtyState();
};

} // namespace ostrel::sessiontest
