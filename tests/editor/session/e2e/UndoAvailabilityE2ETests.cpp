#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

// While a creative action waits or runs, neither Undo nor Redo is offered; once it is over, its
// own step is.
TEST(UndoAvailabilityE2E, UndoWaitsWhileACreativeActionOrHardwareSyncIsPending)
{
    struct Case {
        const char* name;
        std::function<void(SnapshotStage&)> start;
        std::string step; // the step the action leaves
    };
    const auto map = testsupport::sharedCompleteMap();
    const Case cases[] = {
        {"Random Parameters waiting for the device's state",
         [](SnapshotStage& stage) {
             stage.h.device.disconnect();
             stage.h.advanceUntil([&] { return !stage.h.routeIsReady(); }, 5);
             stage.h.device.reconnect();
             stage.h.advanceUntil([&] { return stage.v.isReadingCurrentBuffer(); }, 5);
             stage.v.randomParameters(ParameterRandomizationIntensity::wild, 0);
         },
         "Random Parameters · Wild"},
        {"Wild FX", [](SnapshotStage& stage) { stage.v.wildFX(2.0); }, "Wild FX"},
        {"Random FX", [](SnapshotStage& stage) { stage.v.randomFX(2.0); }, "Random FX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotStage stage(map);
        auto& v = stage.v;
        stage.edit(0, 90);
        stage.edit(1, 60);
        v.undo();
        stage.h.advance(3);
        const std::string undoName = v.undoActionName();
        ASSERT_TRUE(v.canUndo() && v.canRedo());
        ASSERT_FALSE(undoName.empty() || v.redoActionName().empty());

        c.start(stage);
        EXPECT_FALSE(v.canUndo());
        EXPECT_FALSE(v.canRedo());
        EXPECT_EQ(v.undoActionName(), "");
        EXPECT_EQ(v.redoActionName(), "");

        stage.h.advance(30);
        EXPECT_TRUE(v.canUndo()) << "offered again once the action is over";
        EXPECT_EQ(v.undoActionName(), c.step);
        EXPECT_FALSE(v.canRedo()) << "the action's step replaced the undone edit";
    }
}

} // namespace
} // namespace ostrel
