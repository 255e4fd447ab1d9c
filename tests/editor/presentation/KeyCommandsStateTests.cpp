#include "PresentationTestSupport.h"

#include "editor/presentation/CantorelKeyCommands.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/session/EditorSessionParts.h"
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

    auto& session = *harness.session;
    session.setEffect(VOR91Emulator::makeEffect("Hall", 1));
    auto slots = session.parts().comparisonSnapshots.snapshots();
    slots[3] = PCM91ComparisonSnapshot{};
    session.parts().comparisonSnapshots.restore("Set", slots);
    session.parts().offline.restore(true);
    session.parts().registerBankCache.putReceivedBank(9, {});
    defaults.set(cantorelDetailModeKey, "expert");
    presentation.updateForFrameSize(CantorelPresentationModel::compactSize);

    state = commands.state();
    EXPECT_TRUE(state.effectLoaded);
    EXPECT_EQ(state.capturedComparisonSnapshotCount, 1);
    EXPECT_TRUE(state.offlineMode);
    EXPECT_TRUE(state.hasReceivedRegisterBanks);
    EXPECT_EQ(state.preferredEditModeRaw, "expert");
    EXPECT_EQ(state.zoomTier, CantorelZoomTier::compact);
    EXPECT_EQ(state.effectiveViewMode, CantorelViewMode::simple);

    harness.endSession();
    EXPECT_FALSE(commands.state().effectLoaded);
}

} // namespace
} // namespace ostrel
