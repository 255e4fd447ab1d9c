/*
 * Chooses what a host's save gets, the bytes the host gave or the instance's own encoded state,
 * with one mutex over both. A host load enters through setFromHost, which holds off own states
 * until beginApplying accepts its generation; the next own state then displaces the host's bytes.
 * What the DAW was last told is kept apart, so a silent update does not hide a change from the
 * next comparison.
 */
#include "plugin/shared/Ostrel91StateCache.h"

#include <algorithm>

namespace ostrel {

std::vector<uint8_t> Ostrel91StateCache::bytes(std::span<const std::optional<double>> hostValues,
                                               int64_t hostProgram) const
{
    std::unique_lock guard(lock_);
    if (hostBytes_)
        return *hostBytes_;
    if (!own_)
        return {};
    const auto& known = own_->hostParameters;
    const auto knownAt = [&](size_t i) { return known && i < known->size() ? (*known)[i] : std::nullopt; };
    const auto program = hostProgram >= 0 ? std::optional(hostProgram) : own_->hostProgram;
    bool newer = program != own_->hostProgram;
    // Only values the host has can count as newer: with {0.2, none} known, {none, 0.7} is newer
    // and saves as {0.2, 0.7}, while {0.2, none} with the same program returns the stored bytes
    // without encoding again.
    for (size_t i = 0; i < hostValues.size(); ++i)
        newer = newer || (hostValues[i] && hostValues[i] != knownAt(i));
    if (!newer)
        return ownBytes_;
    auto state = *own_;
    guard.unlock();
    state.hostProgram = program;
    auto values = state.hostParameters.value_or(std::vector<std::optional<double>>{});
    values.resize(std::max(values.size(), hostValues.size()));
    for (size_t i = 0; i < hostValues.size(); ++i)
        if (hostValues[i])
            values[i] = hostValues[i];
    if (std::any_of(values.begin(), values.end(), [](const auto& value) { return value.has_value(); }))
        state.hostParameters = std::move(values);
    return state.encoded();
}

Ostrel91StateCache::Change Ostrel91StateCache::setOwn(Ostrel91PluginState state, std::vector<uint8_t> encoded)
{
    std::lock_guard guard(lock_);
    if (hostStateWaits_)
        return Change::ignored;
    // This may refer to a member that is reset below, so the comparison has to come first.
    const auto& previous = told_ ? *told_ : hostBytes_ ? *hostBytes_ : ownBytes_;
    const auto change = previous == encoded ? Change::unchanged : previous.empty() ? Change::first : Change::changed;
    told_.reset();
    hostBytes_.reset();
    own_ = std::move(state);
    ownBytes_ = std::move(encoded);
    return change;
}

void Ostrel91StateCache::followOwn(Ostrel91PluginState state, std::vector<uint8_t> encoded)
{
    std::lock_guard guard(lock_);
    if (hostStateWaits_)
        return;
    // Only the first silent update since the last telling records what to compare with: after A
    // was told and B and C followed, the next setOwn still compares with A.
    if (!told_) {
        auto previous = hostBytes_ ? std::move(*hostBytes_) : std::move(ownBytes_);
        // The very first state is where the DAW starts from: nothing to tell of.
        told_ = previous.empty() ? encoded : std::move(previous);
    }
    hostBytes_.reset();
    own_ = std::move(state);
    ownBytes_ = std::move(encoded);
}

uint64_t Ostrel91StateCache::setFromHost(std::vector<uint8_t> bytes)
{
    std::lock_guard guard(lock_);
    hostBytes_ = std::move(bytes);
    told_.reset();
    hostStateWaits_ = true;
    return ++hostGeneration_;
}

bool Ostrel91StateCache::beginApplying(uint64_t generation)
{
    std::lock_guard guard(lock_);
    // After two loads, generation 1 is refused and the wait goes on, while 2 ends it. The host's
    // bytes stay in place even then, until an own state arrives.
    if (generation != hostGeneration_)
        return false;
    hostStateWaits_ = false;
    return true;
}

void Ostrel91StateCache::keepHostBytes(std::vector<uint8_t> bytes)
{
    std::lock_guard guard(lock_);
    told_.reset();
    hostBytes_ = std::move(bytes);
}

} // namespace ostrel
