/*
 * Checks how PresetLoadGenerations numbers preset loads and decides which load a finish or a
 * supersede ends. A load goes through startLoad, commitRecall and readStarted under one generation
 * number, and supersede moves to the next number and forgets the rest. The generations also reach
 * into the shared ReadQuiescence, so ending a load can clear its need for quiet and drop its
 * waiting read.
 */
#include "editor/session/reading/PresetLoadGenerations.h"

#include "QuietReadSetup.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;

// The generations and the quiet wait they clear both come from QuietReadSetup, so a test sees the
// effect of one on the other.
struct Fixture : QuietReadSetup {
    // A load whose Program Change the device took and whose preset is being read.
    uint64_t loadAndRead()
    {
        // The number from startLoad is handed to both later steps, which ties the committed preset
        // and the read to the same load.
        const uint64_t generation = generations.startLoad();
        generations.commitRecall(generation, PCMLibraryPreset{2, 5, "Target", "Hall"});
        generations.readStarted(generation);
        return generation;
    }
    // Starts a wait without a preset: the owner and the generation are what decide whether
    // finishing a load drops it.
    void waitForQuiet(Owner owner, uint64_t generation)
    {
        PendingPresetReadQuiescence record;
        record.owner = owner;
        record.loadGeneration = generation;
        quiescence.begin(std::move(record));
    }
};

TEST(PresetLoadGenerations, ALoadRunsInTheCurrentGenerationUntilItIsSuperseded)
{
    Fixture f;
    const uint64_t first = f.loadAndRead();
    EXPECT_EQ(first, f.generations.current());
    EXPECT_EQ(f.generations.inFlight(), first);
    EXPECT_EQ(f.generations.committedRecall(), first);
    EXPECT_EQ(f.generations.committedPreset(), (PCMLibraryPreset{2, 5, "Target", "Hall"}));
    EXPECT_EQ(f.generations.read(), first);
    EXPECT_TRUE(f.generations.isLoading());
    // Set before superseding so that the test can see the mark cleared together with the load it
    // belongs to.
    f.quiescence.setLoadRequiringQuiet(first);

    f.generations.supersede();
    EXPECT_EQ(f.generations.current(), first + 1);
    EXPECT_FALSE(f.generations.inFlight());
    EXPECT_FALSE(f.generations.committedRecall());
    EXPECT_FALSE(f.generations.committedPreset());
    EXPECT_FALSE(f.generations.read());
    EXPECT_FALSE(f.generations.isLoading());
    EXPECT_FALSE(f.quiescence.loadRequiringQuiet());
    // Starting a load does not advance the number, superseding does. With a first load in
    // generation N, supersede gives N + 1 and the next startLoad returns that same N + 1.
    EXPECT_EQ(f.generations.startLoad(), first + 1);
}

TEST(PresetLoadGenerations, FinishingEndsOnlyTheLoadInFlightOrBeingRead)
{
    struct Case {
        const char* what;
        bool readOnly;                    // the read stands for the generation, another load is in flight
        std::optional<uint64_t> finished; // relative to the load's generation; none for any
        bool ends;
    };
    const Case cases[] = {
        {"its own generation", false, 0, true},
        {"any generation", false, std::nullopt, true},
        {"the generation its read stands for", true, 0, true},
        {"a superseded generation", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const uint64_t generation = f.loadAndRead();
        // Builds the split state: the load ran as N, supersede moved on to N + 1 and a new load is
        // in flight there, yet the read stands for N. Finishing N must still match, through the
        // read.
        if (c.readOnly) {
            f.generations.supersede();
            f.generations.startLoad();
            f.generations.readStarted(generation);
        }
        // An empty value stands for any generation, so it must not be turned into a number. Offset
        // 1 gives N + 1, which here is neither in flight nor being read, so finishing it changes
        // nothing.
        const auto finished = c.finished ? std::optional(generation + *c.finished) : std::nullopt;
        EXPECT_EQ(f.generations.isCurrent(finished), c.ends);
        f.generations.finish(finished);
        EXPECT_EQ(f.generations.isLoading(), !c.ends);
        EXPECT_EQ(f.generations.read().has_value(), !c.ends);
        // The supersede in the split case already dropped the committed preset, so it is expected
        // only where that step was skipped and the load goes on.
        EXPECT_EQ(f.generations.committedPreset().has_value(), !c.ends && !c.readOnly);
    }
}

TEST(PresetLoadGenerations, AFinishedLoadTakesItsQuietWaitAlong)
{
    struct Case {
        const char* what;
        Owner owner;
        uint64_t waitGeneration; // relative to the load's generation
        bool dropped;
    };
    // Owner and generation must both match for the wait to go. The second case has the right owner
    // with N + 1, the third has the right number with another owner, and both waits survive.
    const Case cases[] = {
        {"the wait of its read", Owner::generatedLoad, 0, true},
        {"the wait of another load", Owner::generatedLoad, 1, false},
        {"a manual read's wait", Owner::manualRead, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const uint64_t generation = f.loadAndRead();
        f.quiescence.setLoadRequiringQuiet(generation);
        f.waitForQuiet(c.owner, generation + c.waitGeneration);
        f.generations.finish(generation);
        // The mark on the load is cleared in each case, even where the waiting record belongs to
        // someone else and stays.
        EXPECT_FALSE(f.quiescence.loadRequiringQuiet());
        EXPECT_EQ(f.quiescence.pending().has_value(), !c.dropped);
    }
}

} // namespace
} // namespace ostrel
