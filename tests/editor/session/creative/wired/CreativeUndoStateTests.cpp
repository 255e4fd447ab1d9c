#include "CreativeTestSupport.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include "identity/wired/SoundIdentityOf.h"

namespace ostrel {
namespace {
using namespace sessiontest;

// The state a step records is assembled from the sound's identity and the comparison snapshots;
// the window sees it only through what a later restore brings back, so its fields are read here.
TEST(CreativeUndoState, TheHistoryStateNamesWhereTheEditorIs)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(2, 5), effectNamed("Start"));
    SoundIdentityOf(s).setConfirmedRegisterSnapshotPreset(PCMLibraryPreset{10, 0, "Mine", "User register"});
    partsOf(s).snapshots.comparisonSnapshots().setActiveSlot(3); // slot 3 holds nothing
    auto state = partsOf(s).history.historyRestore().currentState();
    EXPECT_EQ(state.effect, effectNamed("Start"));
    EXPECT_EQ(state.loadedLibraryPreset, factorySlot(2, 5));
    EXPECT_EQ(state.confirmedRegisterPresetID, "10:0");
    EXPECT_EQ(state.activeComparisonSnapshotSlot, 3);
    EXPECT_FALSE(state.activeComparisonSnapshotID);

    auto slots = partsOf(s).snapshots.comparisonSnapshots().snapshots();
    slots[3] = PCM91ComparisonSnapshot{};
    slots[3]->id = s.makeToken();
    partsOf(s).snapshots.comparisonSnapshots().restore("Set", slots);
    partsOf(s).snapshots.comparisonSnapshots().setActiveSlot(3);
    EXPECT_EQ(partsOf(s).history.historyRestore().currentState().activeComparisonSnapshotID, slots[3]->id);
    EXPECT_NE(partsOf(s).history.historyRestore().currentState(), state);
}

// Random Parameters waiting and Random FX and Wild FX running are checked on the emulator
// (UndoAvailabilityE2ETests); a start deferred behind a loading preset and a known scalar transition
// that holds the device are arranged here.
TEST(CreativeUndoState, UndoWaitsWhileADeferredStartOrAKnownTransitionIsPending)
{
    const std::vector<std::function<void(EditorSession&)>> blockers = {
        [](EditorSession& e) {
            partsOf(e).creative.actions().deferStart(PendingCreativeRandomStart{e.makeToken(), "Random FX", 1, {}, {}});
        },
        [](EditorSession& e) {
            partsOf(e).transitions.knownScalarTransitions().own(PendingKnownScalarTransition{e.makeToken()});
        },
    };
    for (const auto& block : blockers) {
        CreativeHarness h;
        auto& s = h.s();
        seedHistoryStep(s, "Parameter");
        seedHistoryStep(s, "Random FX", true);
        block(s);
        partsOf(s).history.undoRedoAvailability().refresh();
        EXPECT_FALSE(partsOf(s).history.undoRedoAvailability().offersUndo());
        EXPECT_FALSE(partsOf(s).history.undoRedoAvailability().offersRedo());
        EXPECT_EQ(partsOf(s).history.undoRedoAvailability().undoName(), "");
        partsOf(s).creative.actions().takeDeferredStart();
        partsOf(s).transitions.knownScalarTransitions().abandon();
        partsOf(s).history.undoRedoAvailability().refresh();
        EXPECT_EQ(partsOf(s).history.undoRedoAvailability().undoName(), "Parameter");
        EXPECT_EQ(partsOf(s).history.undoRedoAvailability().redoName(), "Random FX");
    }
}

} // namespace
} // namespace ostrel
