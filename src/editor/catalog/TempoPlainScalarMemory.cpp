/*
 * Holds the last plain value seen for each parameter, for one editing context at a time.
 * Observations fill the map through apply, and value reads it when a parameter leaves tempo mode;
 * both drop the old entries first if the context has changed. Parameters in tempo mode are skipped
 * while filling, which is what keeps their earlier plain value available.
 */
#include "editor/catalog/TempoPlainScalarMemory.h"

#include "editor/catalog/HashCombine.h"

#include <functional>

namespace ostrel {

size_t TempoPlainScalarContextHash::operator()(const TempoPlainScalarContext& c) const noexcept
{
    // Adding one keeps algorithm 0 apart from no algorithm. A missing preset ID mixes in a fixed
    // constant, so each ID keeps its place in the sequence.
    size_t seed = c.algorithmID ? size_t(*c.algorithmID) + 1 : 0;
    for (const auto* id : {&c.loadedPresetID, &c.basePresetID, &c.devicePresetID}) {
        const size_t h = *id ? std::hash<std::string>{}(**id) : 0x51ed270b;
        hashCombine(seed, h);
    }
    return seed;
}

void TempoPlainScalarMemory::switchContext(const TempoPlainScalarContext& context)
{
    // Before the first context is set, activeContext_ is empty and equals no context, so the first
    // call goes on to store it.
    if (activeContext_ == context)
        return;
    values_.clear();
    activeContext_ = context;
}

void TempoPlainScalarMemory::rememberPlainValues(const PCMEffect& effect)
{
    // A value in tempo mode keeps whatever plain value was remembered before it was switched.
    for (size_t offset = 0; offset < effect.type1Parameters.size(); ++offset) {
        const auto& value = effect.type1Parameters[offset];
        if (!value.tempoMode)
            values_.insert_or_assign(PCMParameterKey{1, int(offset)}, value.absoluteValue());
    }
}

void TempoPlainScalarMemory::apply(const TempoPlainScalarObservation& observation)
{
    if (observation.isResettingForLoad) {
        // The effect is being replaced: nothing it holds now belongs to what comes next.
        values_.clear();
        activeContext_ = observation.context;
        return;
    }
    switchContext(observation.context);
    // The effect and the context can disagree on the algorithm; storing then would file one
    // algorithm's values under another.
    if (!observation.effect || !observation.context.algorithmID ||
        observation.effect->algorithmID != *observation.context.algorithmID)
        return;
    rememberPlainValues(*observation.effect);
}

std::optional<PCMParameterValue> TempoPlainScalarMemory::value(bool forTempoMode, const PCMParameterValue& current,
                                                               const TempoPlainScalarContext& context,
                                                               const PCMParameterKey& key)
{
    switchContext(context);
    if (forTempoMode) {
        if (current.tempoMode)
            return current;
        // Saved at the moment of switching, so the way back works even if no observation recorded
        // this value.
        values_.insert_or_assign(key, current.absoluteValue());
        return PCMParameterValue::fromTempo(1, 1);
    }
    if (!current.tempoMode)
        return current;
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return PCMParameterValue::fromAbsoluteValue(it->second);
}

void TempoPlainScalarMemory::reset(const TempoPlainScalarContext& context, const std::optional<PCMEffect>& effect)
{
    // Clears even when the context is unchanged, which switchContext would not do.
    values_.clear();
    activeContext_ = context;
    if (effect && context.algorithmID && effect->algorithmID == *context.algorithmID)
        rememberPlainValues(*effect);
}

} // namespace ostrel
