/*
 * Picks a factory preset at random, leaving out the loaded one.
 */
#include "editor/session/EditorSession.h"

#include <random>

namespace ostrel {

std::optional<PCMLibraryPreset> EditorSession::randomFactoryPresetExcludingLoaded()
{
    const auto& loaded = loadedLibraryPreset();
    const auto candidates = factoryPresetCandidates(true, loaded ? std::optional(loaded->id()) : std::nullopt);
    if (candidates.empty())
        return std::nullopt;
    // Both bounds are inclusive, so ten candidates give 0 to 9. An empty list must have left
    // above, since 0 minus 1 would wrap to a huge index.
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    return candidates[pick(*random_)];
}

} // namespace ostrel
