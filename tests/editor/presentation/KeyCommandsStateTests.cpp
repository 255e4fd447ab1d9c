/*
 * Checks that state() gathers its values from three places: the session behind the view, the
 * presentation model's window size, and the edit mode stored in the user defaults. It starts from
 * the default state, fills each source in turn and reads again.
 */
#include "PresentationTestSupport.h"

#include "editor/presentation/CantorelKeyCommands.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "emulator/VOR91Emulator.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace presentationtest;

TEST(CantorelKeyCommandsState, ReadsTheSessionTheWindowAndTheStoredEditMode)
{
    SessionHarness harness;
    UserDefaults defaults(harness.root.path() / "defaults.json");
    CantorelPresentationModel presentation(defaults, harness.queue);
    CantorelKeyCommands commands(harness.view, presentation, defaults);

    auto state = commands.state();
    EXPECT_EQ(state, CantorelMenuState{});

    // A PCM backup of a Hall and R0, a set of one Snapshot, then Offline: as the File menu opens them.
    PCM91Snapshot backup;
    backup.currentEffect = VOR91Emulator::makeEffect("Hall", 1);
    backup.midiChannel = 1;
    backup.registerBanks = {PCM91SnapshotBank{}};
    harness.view->openBackupOrSnapshotSet(SnapshotFileDocument::encodeSnapshot(backup));
    PCM91ComparisonSnapshot snapshot;
    snapshot.slot = 3;
    snapshot.name = "Take 4";
    snapshot.baseFactoryName = "Deep Blue";
    snapshot.effect = *backup.currentEffect;
    harness.view->openBackupOrSnapshotSet(
        SnapshotSetFileDocument::encodeSet(PCM91SnapshotSet{.name = "Set", .snapshots = {snapshot}}));
    harness.view->setOfflineMode(true);
    // The queue is drained before the state is read, so work the calls above put there has been
    // done.
    harness.queue.runUntilIdle();
    defaults.set(cantorelDetailModeKey, "expert");
    presentation.updateForFrameSize(CantorelPresentationModel::compactSize);

    state = commands.state();
    EXPECT_TRUE(state.effectLoaded);
    EXPECT_EQ(state.capturedComparisonSnapshotCount, 1);
    EXPECT_TRUE(state.offlineMode);
    EXPECT_TRUE(state.hasReceivedRegisterBanks);
    EXPECT_EQ(state.preferredEditModeRaw, "expert");
    EXPECT_EQ(state.zoomTier, CantorelZoomTier::compact);
    // The compact window decides the effective view: it is simple although the stored mode is
    // still expert.
    EXPECT_EQ(state.effectiveViewMode, CantorelViewMode::simple);

    harness.endSession();
    // Reading stays possible after the session has ended and reports no effect, although one was
    // loaded before.
    EXPECT_FALSE(commands.state().effectLoaded);
}

} // namespace
} // namespace ostrel
