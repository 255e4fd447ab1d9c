/*
 * Finds the one bank and program that saved snapshots of a sound agree it was loaded from; no
 * usable match, or two that disagree, gives nothing.
 */
#include "editor/session/EditorSession.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/EffectComparisons.h"

namespace ostrel {

std::optional<PCMLibraryPreset>
EditorSession::uniqueSnapshotBaseLocation(const std::optional<PCMEffect>& target,
                                          const std::vector<PCM91ComparisonSnapshot>& candidates) const
{
    if (!target)
        return std::nullopt;
    const auto map = deviceMap();
    std::optional<PCMLibraryPreset> location;
    for (const auto& snapshot : candidates) {
        if (!isSameSound(snapshot.effect, *target, map) || snapshot.baseFactoryProgram > 49)
            continue;
        const uint8_t bank = snapshot.baseFactoryBank;
        const bool isRegisterBase = bank == 9 || bank == 10;
        std::optional<PCMLibraryPreset> base;
        // The stored kind decides first, and a snapshot without one counts as a register when its
        // bank is 9 or 10. A register kind with bank 3 yields no base and is skipped, not taken
        // for a factory preset.
        if (snapshot.baseKind == PCM91ComparisonSnapshotBaseKind::register_ || (!snapshot.baseKind && isRegisterBase)) {
            if (isRegisterBase)
                base = PCMLibraryPreset{bank, snapshot.baseFactoryProgram, snapshot.baseFactoryName,
                                        ParameterCatalog::algorithmName(snapshot.effect.algorithmID)};
        } else if (bank < 9) {
            base = PCMLibraryPreset::builtInFactoryPreset(bank, snapshot.baseFactoryProgram);
        }
        if (!base)
            continue;
        // Names are not compared, so two matches at one location agree, and the later one's name
        // is kept.
        if (location && (location->bank != base->bank || location->program != base->program))
            return std::nullopt;
        location = base;
    }
    return location;
}

} // namespace ostrel
