#include "CreativeTestSupport.h"
#include "editor/session/EditorSessionParts.h"

namespace ostrel {
namespace {
using namespace sessiontest;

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

TEST(CreativeUndoState, UndoWaitsWhileACreativeActionOrHardwareSyncIsPending)
{
    CreativeHarness h;
    auto& s = h.s();
    seedHistoryStep(s, "Parameter");
    s.parts().undoRedoAvailability.refresh();
    EXPECT_TRUE(s.parts().undoRedoAvailability.offersUndo());
    EXPECT_FALSE(s.parts().undoRedoAvailability.offersRedo());
    EXPECT_EQ(s.parts().undoRedoAvailability.undoName(), "Parameter");
    EXPECT_EQ(s.parts().undoRedoAvailability.redoName(), "");
    seedHistoryStep(s, "Random FX", true);

    const std::vector<std::function<void(EditorSession&)>> blockers = {
        [](EditorSession& e) {
            e.parts().creativeActions.parkRandomParameters(
                PendingStartupRandomParametersAction{e.makeToken(), ParameterRandomizationIntensity::wild, 0, {}});
        },
        [](EditorSession& e) {
            beginCreativeTransaction(e, CreativeRandomKind::wildFX, e.parts().historyRestore.currentState(), true);
        },
        [](EditorSession& e) {
            e.parts().creativeActions.deferStart(PendingCreativeRandomStart{e.makeToken(), "Random FX", 1, {}, {}});
        },
        [](EditorSession& e) { e.parts().knownScalarTransitions.own(PendingKnownScalarTransition{e.makeToken()}); },
    };
    for (const auto& block : blockers) {
        block(s);
        s.parts().undoRedoAvailability.refresh();
        EXPECT_FALSE(s.parts().undoRedoAvailability.offersUndo());
        EXPECT_FALSE(s.parts().undoRedoAvailability.offersRedo());
        EXPECT_EQ(s.parts().undoRedoAvailability.undoName(), "");
        s.parts().creativeActions.takeRandomParameters();
        s.parts().creativeActions.endTransaction();
        s.parts().creativeActions.takeDeferredStart();
        s.parts().knownScalarTransitions.abandon();
        s.parts().undoRedoAvailability.refresh();
        EXPECT_EQ(s.parts().undoRedoAvailability.undoName(), "Parameter");
        EXPECT_EQ(s.parts().undoRedoAvailability.redoName(), "Random FX");
    }

    // Unchanged inputs announce nothing.
    int announcements = 0;
    const auto watch = s.objectWillChange().connect([&] { ++announcements; });
    s.parts().undoRedoAvailability.refresh();
    EXPECT_EQ(announcements, 0);
}

} // namespace
} // namespace ostrel
