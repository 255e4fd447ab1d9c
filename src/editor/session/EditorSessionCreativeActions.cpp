#include "editor/session/EditorSession.h"

// The factory presets a Creative action may select on the device: P0-P4, and P5-P8 only where
// the device can reselect them.

namespace ostrel {

std::vector<PCMLibraryPreset> EditorSession::factoryPresetCandidates(bool includingProtectedBanks,
                                                                     const std::optional<std::string>& excluding) const
{
    std::vector<PCMLibraryPreset> candidates;
    for (auto& preset : factoryLibraryPresets()) {
        if (preset.bank > 8 || (!includingProtectedBanks && preset.bank >= 5) || (excluding && preset.id() == *excluding))
            continue;
        candidates.push_back(std::move(preset));
    }
    return candidates;
}

} // namespace ostrel
