/*
 * Keeps the generation number that tells a current preset load from a superseded one, and clears
 * the matching quiet-wait state with it.
 */
#include "editor/session/reading/PresetLoadGenerations.h"

namespace ostrel {

void PresetLoadGenerations::supersede()
{
    ++current_; // wraps at the top of the range
    inFlight_.reset();
    quiescence_.setLoadRequiringQuiet(std::nullopt);
    committedRecall_.reset();
    committedPreset_.reset();
    read_.reset();
}

uint64_t PresetLoadGenerations::startLoad()
{
    // Does not advance the number: supersede must run between two loads, or both share one
    // generation.
    inFlight_ = current_;
    return current_;
}

void PresetLoadGenerations::finish(std::optional<uint64_t> generation)
{
    // After startLoad returned 5 and supersede moved on to 6, a late finish(5) matches nothing and
    // stops here.
    if (!isCurrent(generation))
        return;
    inFlight_.reset();
    if (quiescence_.loadRequiringQuiet() == generation)
        quiescence_.setLoadRequiringQuiet(std::nullopt);
    committedRecall_.reset();
    committedPreset_.reset();
    read_.reset();
    const auto& waiting = quiescence_.pending();
    if (generation && waiting && waiting->owner == PresetReadQuiescenceOwner::generatedLoad &&
        waiting->loadGeneration == *generation)
        quiescence_.drop();
}

} // namespace ostrel
