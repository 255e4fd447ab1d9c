#pragma once

#include "plugin/shared/Ostrel91PluginState.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace ostrel {

// What a save of the host returns, shared between the instance (main thread) and whatever thread
// the host saves or loads on. The lock is held only to copy or replace what it guards, never while
// a record is encoded and never across a callback.
class Ostrel91StateCache {
public:
    // How a new state of the instance's own compares with the one the DAW was last told of (or
    // gave); `ignored` while a state the host gave waits to be applied.
    enum class Change { unchanged, first, changed, ignored };

    // What a save returns now, on any thread. A state the host gave that waits to be applied, or
    // that this version could not read, is returned as the very bytes the host gave. Otherwise
    // the instance's own state, with each host parameter that `hostValues` has a value for taken
    // from there: the values the processor holds at the moment of the save, which the main thread
    // may not have learnt yet.
    // So too the host program the host shows, when `hostProgram` is one (0 or more).
    std::vector<uint8_t> bytes(std::span<const std::optional<double>> hostValues = {}, int64_t hostProgram = -1) const;

    // The instance's own state and its encoding, from the main thread. Ignored while a state the
    // host gave waits to be applied: an older sound written then would replace the newer project.
    Change setOwn(Ostrel91PluginState state, std::vector<uint8_t> encoded);
    // The same without telling: a save returns this state from now on, while the next `setOwn`
    // still compares with the state from before. An edit reaches a save on the host's thread at
    // once, and the DAW is told of it only once the edits settle.
    void followOwn(Ostrel91PluginState state, std::vector<uint8_t> encoded);
    // A state the host gave, on any thread; returns its generation, which its apply passes back.
    uint64_t setFromHost(std::vector<uint8_t> bytes);
    // True when `generation` is the newest state the host gave: it is applied now and the
    // instance's own states count again. False for a state the host has since replaced.
    bool beginApplying(uint64_t generation);
    // The host's bytes stay what a save returns until the instance sets a state of its own.
    void keepHostBytes(std::vector<uint8_t> bytes);

private:
    mutable std::mutex lock_;
    std::optional<std::vector<uint8_t>> hostBytes_;
    std::optional<Ostrel91PluginState> own_;
    std::vector<uint8_t> ownBytes_;
    // What `setOwn` compares with, when `followOwn` has moved past it.
    std::optional<std::vector<uint8_t>> told_;
    uint64_t hostGeneration_ = 0;
    bool hostStateWaits_ = false;
};

} // namespace ostrel
