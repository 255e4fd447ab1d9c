/*
 * Tests what loading a factory preset for editing does to the rest of a session: to undo, to a
 * read already running, and to Creative work in progress. Each case builds its own
 * CreativeHarness, brings the session into one state, calls loadForEditing and then looks at the
 * session's parts. The second argument of that call tells a load made by a Creative action (true)
 * from one made by the user (false).
 */
#include "CreativeTestSupport.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {
namespace {
using namespace sessiontest;

// A load is one undo step (on the emulator, LibraryLoadE2ETests); a sound nobody can put back
// is none.
TEST(CreativeLoads, ASoundNobodyCanPutBackIsNoUndoStep)
{
    // No slot is held here, unlike in the last test, so the session has an effect but no known
    // place to return to.
    CreativeHarness h;
    h.s().setEffect(effectNamed("Nowhere"));
    h.s().parts().reading.devicePresetLoads().loadForEditing(factorySlot(2, 5), false, {});
    EXPECT_FALSE(h.s().parts().history.editHistory().beforeLoad());
}

// Three ways a load does not go out at once: it waits behind a read, or it is turned away for its
// bank or for want of a route.
TEST(CreativeLoads, ABusyLaneOrAnUnsafeBankHoldsTheLoadBack)
{
    {
        SCOPED_TRACE("a read is running");
        CreativeHarness h;
        auto& s = h.s();
        // Arming a read first keeps the lane busy, so the load has to wait for quiet instead of
        // starting.
        s.parts().reading.reads().arm(std::nullopt, std::nullopt, false);
        s.parts().reading.devicePresetLoads().loadForEditing(factorySlot(1, 0), false, {});
        ASSERT_TRUE(s.parts().reading.quiescence().pending());
        EXPECT_EQ(s.parts().reading.quiescence().pending()->owner, PresetReadQuiescenceOwner::generatedLoad);
        // The waiting entry carries the generation of the load in flight, which ties the two
        // together.
        EXPECT_EQ(s.parts().reading.quiescence().pending()->loadGeneration,
                  *s.parts().reading.generations().inFlight());
    }
    {
        SCOPED_TRACE("P5 on a route not proven to be a VOR 91");
        CreativeHarness h;
        auto& s = h.s();
        // Taken before the load, to show that a refused one uses up no generation and leaves none
        // in flight.
        const uint64_t generation = s.parts().reading.generations().current();
        s.parts().reading.devicePresetLoads().loadForEditing(factorySlot(5, 0), false, {});
        EXPECT_TRUE(h.programChanges().empty());
        EXPECT_EQ(s.parts().reading.generations().current(), generation);
        EXPECT_FALSE(s.parts().reading.generations().inFlight());
    }
    {
        SCOPED_TRACE("no route");
        CreativeHarness h;
        auto& s = h.s();
        s.transport().selectSource(std::nullopt);
        s.parts().reading.devicePresetLoads().loadForEditing(factorySlot(1, 0), false, {});
        ASSERT_TRUE(s.errorText());
        // rfind from position 0 matches at the start or not at all, so the opening words are fixed
        // and the reason after them is free.
        EXPECT_EQ(s.errorText()->rfind("The Library preset was not loaded because ", 0), 0u);
        EXPECT_TRUE(h.programChanges().empty());
    }
}

TEST(CreativeLoads, TheUsersLoadEndsCreativeWorkACreativeLoadKeepsItsOwn)
{
    for (const bool creativeLoad : {false, true}) {
        SCOPED_TRACE(creativeLoad ? "Creative load" : "user load");
        CreativeHarness h;
        auto& s = h.s();
        // Holding a slot gives the session a sound it can go back to, which is what lets the
        // user's load below record an undo step.
        h.hold(factorySlot(0, 12), effectNamed("Start"));
        beginCreativeTransaction(s, CreativeRandomKind::randomFX, s.parts().history.historyRestore().currentState(),
                                 true);
        // A probe, a deferred start and a startup question are set beside the open transaction, so
        // that one load shows the fate of all four.
        PendingCreativeProductProbe probe;
        probe.id = s.makeToken();
        probe.action = "Wild FX";
        s.parts().creative.actions().startProbe(probe);
        s.parts().creative.actions().deferStart(PendingCreativeRandomStart{s.makeToken(), "Wild FX", 1, {}, {}});
        s.parts().creative.actions().askAtStartup(
            PendingStartupCreativeRandomAction{{s.makeToken(), "Random FX"}, CreativeRandomKind::randomFX, 0, {}, {}});

        s.parts().reading.devicePresetLoads().loadForEditing(factorySlot(1, 0), creativeLoad, {});
        // The startup question goes in both cases; the transaction, probe and deferred start
        // outlive only a Creative load.
        EXPECT_FALSE(s.parts().creative.actions().startupAction());
        EXPECT_EQ(s.parts().creative.actions().transaction().has_value(), creativeLoad);
        EXPECT_EQ(s.parts().creative.actions().probe().has_value(), creativeLoad);
        EXPECT_EQ(s.parts().creative.actions().deferredStart().has_value(), creativeLoad);
        // The opposite way round from the lines above: the user's load records the state before
        // it, a Creative load does not, or one action would take two undo steps.
        EXPECT_EQ(s.parts().history.editHistory().beforeLoad().has_value(), !creativeLoad)
            << "the Creative action records the one step";
    }
}

} // namespace
} // namespace ostrel
