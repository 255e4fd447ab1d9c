#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/reading/ReadQuiescence.h"

#include <cstdint>
#include <optional>

namespace ostrel {

// The generation that names each preset load, so that whatever a superseded load or its read
// still delivers is known to be late: the load whose Program Change is on its way or answered, the
// one whose Program Change the device took, and the one a read of the loaded preset stands for.
//
// Phases of a load: started (in flight) -> recall committed (the Program Change went out) -> its
//   buffer read -> finished. Superseding starts a new generation and forgets the load and its read.
// Ending a load also ends what the quiet wait (ReadQuiescence) keeps for it.
// Called by the Library and Creative loads, the reads of a loaded preset, the reply intake, the
// Failure and rejected-message intakes and the session's supersession; main thread only.
class PresetLoadGenerations {
public:
    // The quiet wait outlives the generations (the session owns it).
    explicit PresetLoadGenerations(ReadQuiescence& quiescence) : quiescence_(quiescence) {}
    PresetLoadGenerations(const PresetLoadGenerations&) = delete;
    PresetLoadGenerations& operator=(const PresetLoadGenerations&) = delete;

    // A new generation: the load and the read in flight are late from now on.
    void supersede();
    // The current generation's load is in flight; its generation.
    uint64_t startLoad();
    // The device took the Program Change of `generation`, which selected `preset`.
    void commitRecall(uint64_t generation, const PCMLibraryPreset& preset)
    {
        committedRecall_ = generation;
        committedPreset_ = preset;
    }
    // A read of the loaded preset starts, standing for `generation` (none for a read of no load).
    void readStarted(std::optional<uint64_t> generation) { read_ = generation; }
    // The read gave way or failed; the load may go on.
    void readEnded() { read_.reset(); }
    // The load of `generation` (any, for none) is done: its read, its recall and the quiet wait
    // kept for it end. A generation that is neither in flight nor read changes nothing.
    void finish(std::optional<uint64_t> generation);

    uint64_t current() const { return current_; }
    const std::optional<uint64_t>& inFlight() const { return inFlight_; }
    const std::optional<uint64_t>& committedRecall() const { return committedRecall_; }
    // The preset the committed recall selected: what the device plays until something else does.
    const std::optional<PCMLibraryPreset>& committedPreset() const { return committedPreset_; }
    const std::optional<uint64_t>& read() const { return read_; }
    // A load is in flight or its preset is being read.
    bool isLoading() const { return inFlight_ || read_; }
    // `generation` is in flight or being read; none always is.
    bool isCurrent(std::optional<uint64_t> generation) const
    {
        return !generation || generation == inFlight_ || generation == read_;
    }

private:
    ReadQuiescence& quiescence_;
    uint64_t current_ = 0;
    std::optional<uint64_t> inFlight_;
    std::optional<uint64_t> committedRecall_;
    std::optional<PCMLibraryPreset> committedPreset_;
    std::optional<uint64_t> read_;
};

} // namespace ostrel
