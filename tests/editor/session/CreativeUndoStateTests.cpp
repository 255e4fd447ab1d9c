#include "CreativeTestSupport.h"

namespace ostrel {
namespace {
using namespace sessiontest;

TEST(CreativeUndoState, TheHistoryStateNamesWhereTheEditorIs)
{
    CreativeHarness h;
    auto& s = h.s();
    h.hold(factorySlot(2, 5), effectNamed("Start"));
    s.soundIdentity().setConfirmedRegisterSnapshotPreset(PCMLibraryPreset{10, 0, "Mine", "User register"});
    s.setActiveComparisonSnapshotSlot(3); // slot 3 holds nothing
    auto state = s.currentHistoryState();
    EXPECT_EQ(state.effect, effectNamed("Start"));
    EXPECT_EQ(state.loadedLibraryPreset, factorySlot(2, 5));
    EXPECT_EQ(state.confirmedRegisterPresetID, "10:0");
    EXPECT_EQ(state.activeComparisonSnapshotSlot, 3);
    EXPECT_FALSE(state.activeComparisonSnapshotID);

    auto slots = s.comparisonSnapshots().snapshots();
    slots[3] = PCM91ComparisonSnapshot{};
    slots[3]->id = s.makeToken();
    s.comparisonSnapshots().restore("Set", slots);
    s.setActiveComparisonSnapshotSlot(3);
    EXPECT_EQ(s.currentHistoryState().activeComparisonSnapshotID, slots[3]->id);
    EXPECT_NE(s.currentHistoryState(), state);
}

TEST(CreativeUndoState, UndoWaitsWhileACreativeActionOrHardwareSyncIsPending)
{
    CreativeHarness h;
    auto& s = h.s();
    seedHistoryStep(s, "Parameter");
    s.updateUndoRedoState();
    EXPECT_TRUE(s.snapshots.canUndo.get());
    EXPECT_FALSE(s.snapshots.canRedo.get());
    EXPECT_EQ(s.snapshots.undoActionName.get(), "Parameter");
    EXPECT_EQ(s.snapshots.redoActionName.get(), "");
    seedHistoryStep(s, "Random FX", true);

    const std::vector<std::function<void(EditorSession&)>> blockers = {
        [](EditorSession& e) {
            e.creativeActions().parkRandomParameters(
                PendingStartupRandomParametersAction{e.makeToken(), ParameterRandomizationIntensity::wild, 0, {}});
        },
        [](EditorSession& e) {
            beginCreativeTransaction(e, CreativeRandomKind::wildFX, e.currentHistoryState(), true);
        },
        [](EditorSession& e) {
            e.creativeActions().deferStart(PendingCreativeRandomStart{e.makeToken(), "Random FX", 1, {}, {}});
        },
        [](EditorSession& e) { e.knownScalarTransitions().own(PendingKnownScalarTransition{e.makeToken()}); },
    };
    for (const auto& block : blockers) {
        block(s);
        s.updateUndoRedoState();
        EXPECT_FALSE(s.snapshots.canUndo.get());
        EXPECT_FALSE(s.snapshots.canRedo.get());
        EXPECT_EQ(s.snapshots.undoActionName.get(), "");
        s.creativeActions().takeRandomParameters();
        s.creativeActions().endTransaction();
        s.creativeActions().takeDeferredStart();
        s.knownScalarTransitions().abandon();
        s.updateUndoRedoState();
        EXPECT_EQ(s.snapshots.undoActionName.get(), "Parameter");
        EXPECT_EQ(s.snapshots.redoActionName.get(), "Random FX");
    }

    // Unchanged inputs announce nothing.
    int announcements = 0;
    const auto watch = s.objectWillChange().connect([&] { ++announcements; });
    s.updateUndoRedoState();
    EXPECT_EQ(announcements, 0);
}

} // namespace
} // namespace ostrel
