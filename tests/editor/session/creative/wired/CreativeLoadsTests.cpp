/*
 * Checks what a call to loadForEditing leaves behind in the session's reading, history and
 * creative parts. Each case builds its own CreativeHarness, puts the session in one particular
 * state, asks for a load and then inspects those parts through partsOf. The load's second argument
 * tells a load made by a Creative action (true) from one the user asked for (false), and the last
 * test runs both.
 */
#include "CreativeTestSupport.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include "reading/wired/ReadsOf.h"

namespace ostrel {
namespace {
using namespace sessiontest;

// A load is one undo step (on the emulator, LibraryLoadE2ETests); a sound nobody can put back
// is none.
TEST(CreativeLoads, ASoundNobodyCanPutBackIsNoUndoStep)
{
    CreativeHarness h;
    h.s().setEffect(effectNamed("Nowhere"));
    // The effect was set without a held slot, so there is no preset location to return to and
    // beforeLoad stays empty.
    partsOf(h.s()).reading.devicePresetLoads().loadForEditing(factorySlot(2, 5), false, {});
    EXPECT_FALSE(partsOf(h.s()).history.editHistory().beforeLoad());
}

TEST(CreativeLoads, ABusyLaneOrAnUnsafeBankHoldsTheLoadBack)
{
    {
        SCOPED_TRACE("a read is running");
        CreativeHarness h;
        auto& s = h.s();
        ReadsOf(s).arm(std::nullopt, std::nullopt, false);
        partsOf(s).reading.devicePresetLoads().loadForEditing(factorySlot(1, 0), false, {});
        // Asserted rather than expected, because the next lines dereference pending().
        ASSERT_TRUE(partsOf(s).reading.quiescence().pending());
        EXPECT_EQ(partsOf(s).reading.quiescence().pending()->owner, PresetReadQuiescenceOwner::generatedLoad);
        // A load held back by a running read already has its generation in flight, and the pending
        // entry must carry that same number. The refused P5 load below takes none.
        EXPECT_EQ(partsOf(s).reading.quiescence().pending()->loadGeneration,
                  *partsOf(s).reading.generations().inFlight());
    }
    {
        SCOPED_TRACE("P5 on a route not proven to be a VOR 91");
        CreativeHarness h;
        auto& s = h.s();
        // Taken before the call, so an unchanged value afterwards shows that the refusal came
        // before a new generation began.
        const uint64_t generation = partsOf(s).reading.generations().current();
        partsOf(s).reading.devicePresetLoads().loadForEditing(factorySlot(5, 0), false, {});
        EXPECT_TRUE(h.programChanges().empty());
        EXPECT_EQ(partsOf(s).reading.generations().current(), generation);
        EXPECT_FALSE(partsOf(s).reading.generations().inFlight());
    }
    {
        SCOPED_TRACE("no route");
        CreativeHarness h;
        auto& s = h.s();
        s.transport().selectSource(std::nullopt);
        partsOf(s).reading.devicePresetLoads().loadForEditing(factorySlot(1, 0), false, {});
        ASSERT_TRUE(s.errorText());
        // rfind from position 0 matches only at the start of the text, so the reason that follows
        // is left open.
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
        // Holding a slot gives the session a known place to return to; without it beforeLoad would
        // be empty for the user's load too.
        h.hold(factorySlot(0, 12), effectNamed("Start"));
        beginCreativeTransaction(s, CreativeRandomKind::randomFX, partsOf(s).history.historyRestore().currentState(),
                                 true);
        PendingCreativeProductProbe probe;
        probe.id = s.makeToken();
        probe.action = "Wild FX";
        partsOf(s).creative.actions().startProbe(probe);
        partsOf(s).creative.actions().deferStart(PendingCreativeRandomStart{s.makeToken(), "Wild FX", 1, {}, {}});
        partsOf(s).creative.actions().askAtStartup(
            PendingStartupCreativeRandomAction{{s.makeToken(), "Random FX"}, CreativeRandomKind::randomFX, 0, {}, {}});

        partsOf(s).reading.devicePresetLoads().loadForEditing(factorySlot(1, 0), creativeLoad, {});
        // The startup question goes in both runs. The transaction, probe and deferred start
        // survive only when creativeLoad is true.
        EXPECT_FALSE(partsOf(s).creative.actions().startupAction());
        EXPECT_EQ(partsOf(s).creative.actions().transaction().has_value(), creativeLoad);
        EXPECT_EQ(partsOf(s).creative.actions().probe().has_value(), creativeLoad);
        EXPECT_EQ(partsOf(s).creative.actions().deferredStart().has_value(), creativeLoad);
        // With creativeLoad false the load keeps its own starting point for Undo; with true it
        // must keep none, or one action could end up as two steps.
        EXPECT_EQ(partsOf(s).history.editHistory().beforeLoad().has_value(), !creativeLoad)
            << "the Creative action records the one step";
    }
}

} // namespace
} // namespace ostrel
