/*
 * Keeps the outcome of the last factory lookup together with the sound it was made for, and checks
 * that sound against the loaded baseline on each use. SoundIdentity supplies the baseline and
 * takes the factory base found here.
 */
#include "editor/session/identity/FactoryOrigin.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/core/FactoryPresetMatches.h"
#include "editor/session/identity/SoundIdentity.h"

namespace ostrel {

FactoryOrigin::FactoryOrigin(SessionContext& context, SoundIdentity& identity, ObservableObject& owner)
    : context_(context), identity_(identity), found_(owner, std::nullopt)
{
}

void FactoryOrigin::recordReceived(const PCMEffect& received, bool searching)
{
    if (searching) {
        if (auto found = findFactoryOrigin(received, context_.deviceMap())) {
            found_ = FoundFactoryOrigin{received, found->first, found->second};
            // A base that already resolves to a preset wins over the one found, which is still
            // kept as the origin.
            if (!identity_.activeFactoryBasePreset())
                identity_.updateActiveFactoryBase(found->first);
            context_.log("The PCM holds a modification of factory preset " +
                         PCMLibraryPreset::locationLabel(found->first.bank, found->first.program) + " " +
                         found->first.name);
            return;
        }
    }
    found_ = std::nullopt;
}

std::optional<FoundFactoryOrigin> FactoryOrigin::current() const
{
    const auto& origin = found();
    const auto& baseline = identity_.loadedEffectBaseline();
    if (!origin || !baseline)
        return std::nullopt;
    // A mismatch only hides the origin. It stays in found_ and counts again if the baseline
    // returns to that sound.
    if (isSameSound(origin->baseline, *baseline, context_.deviceMap()))
        return origin;
    return std::nullopt;
}

void FactoryOrigin::refreshActiveFactoryBase(bool enabled)
{
    if (!enabled || identity_.activeFactoryBasePreset())
        return;
    if (auto origin = current())
        identity_.updateActiveFactoryBase(origin->preset);
}

} // namespace ostrel
