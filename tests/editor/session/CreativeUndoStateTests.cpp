#include "CreativeTestSupport.h"
#include "editor/session/EditorSessionParts.h"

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
    s.parts().soundIdentity.setConfirmedRegisterSnapshotPreset(PCMLibraryPreset{10, 0, "Mine", "User register"});
    s.parts().comparisonSnapshots.setActiveSlot(3); // slot 3 holds nothing
    auto state = s.parts().historyRestore.currentState();
    EXPECT_EQ(state.effect, effectNamed("Start"));
    EXPECT_EQ(state.loadedLibraryPreset, factorySlot(2, 5));
    EXPECT_EQ(state.confirmedRegisterPresetID, "10:0");
    EXPECT_EQ(state.activeComparisonSnapshotSlot, 3);
    EXPECT_FALSE(state.activeComparisonSnapshotID);

    auto slots = s.parts().comparisonSnapshots.snapshots();
    slots[3] = PCM91ComparisonSnapshot{};
    slots[3]->id = s.makeToken();
    s.parts().comparisonSnapshots.restore("Set", slots);
    s.parts().comparisonSnapshots.setActiveSlot(3);
    EXPECT_EQ(s.parts().historyRestore.currentState().activeComparisonSnapshotID, slots[3]->id);
    EXPECT_NE(s.parts().historyRestore.currentState(), state);
}

// The Creative blockers are checked on the emulator (UndoAvailabilityE2ETests); a known scalar
// transition that holds the device is arranged here.
TEST(CreativeUndoState, UndoWaitsWhileAKnownTransitionHoldsTheDevice)
{
    CreativeHarness h;
    auto& s = h.s();
    seedHistoryStep(s, "Parameter");
    seedHistoryStep(s, "Random FX", true);
    s.parts().knownScalarTransitions.own(PendingKnownScalarTransition{s.makeToken()});
    s.parts().undoRedoAvailability.refresh();
    EXPECT_FALSE(s.parts().undoRedoAvailability.offersUndo());
    EXPECT_FALSE(s.parts().undoRedoAvailability.offersRedo());
    EXPECT_EQ(s.parts().undoRedoAvailability.undoName(), "");
    s.parts().knownScalarTransitions.abandon();
    s.parts().undoRedoAvailability.refresh();
    EXPECT_EQ(s.parts().undoRedoAvailability.undoName(), "Parameter");
    EXPECT_EQ(s.parts().undoRedoAvailability.redoName(), "Random FX");
}

} // namespace
} // namespace ostrel
