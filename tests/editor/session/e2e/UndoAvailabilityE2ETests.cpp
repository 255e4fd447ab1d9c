#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"
#include "emulator/DescribedParameters.h"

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

// Without a device map the device has no factory content of the map's to play: it answers the
// action's read with the sound it holds, and the action waits for the ranges the device describes
// before it varies them, holding Undo and Redo meanwhile. A device that describes its parameters
// ends the wait within seconds and the action leaves its own step, whose Undo takes the device
// back; one that declines the algorithm's other slots ends it once they are all asked (each
// decline costs a quiet wait), and the action puts back the sound from before and the steps the
// user had.
TEST(UndoAvailabilityE2E, WithoutADeviceMapWildFXHoldsUndoOnlyUntilTheRangesAreRead)
{
    for (const bool describesEveryParameter : {true, false}) {
        SCOPED_TRACE(describesEveryParameter ? "the device describes its parameters" : "it declines all but three");
        EmulatorSession h;
        auto& v = h.view();
        if (describesEveryParameter)
            describeEveryParameter(h.device, h.device.currentEditBuffer);
        describeType1(h.device, {0, 1, 2});
        openReadAndDiscover(h);
        v.setType1Value(0, plain(90));
        h.advance(0.7);
        v.setType1Value(1, plain(60));
        h.advance(0.7);
        v.undo();
        h.advance(3);
        const std::string undoName = v.undoActionName();
        const std::string redoName = v.redoActionName();
        ASSERT_TRUE(v.canUndo() && v.canRedo());
        ASSERT_TRUE(v.effect());
        const PCMEffect start = *v.effect();
        ASSERT_EQ(h.device.currentEditBuffer, start);
        const size_t heard = h.heard().size();

        v.wildFX(2.0);
        EXPECT_FALSE(v.canUndo());
        EXPECT_FALSE(v.canRedo());
        EXPECT_EQ(v.undoActionName(), "");
        ASSERT_TRUE(h.advanceUntil([&] { return !v.isCreativeRandomBusy(); }, 60)) << "the action never ended";
        EXPECT_FALSE(programSelections(h, heard).empty()) << "a factory preset was selected";
        if (describesEveryParameter) {
            EXPECT_TRUE(h.logged("Created Wild FX from a random factory preset"));
            ASSERT_TRUE(v.canUndo());
            EXPECT_EQ(v.undoActionName(), "Wild FX");
            EXPECT_FALSE(v.canRedo()) << "the action's step replaced the undone edit";
            ASSERT_TRUE(v.effect());
            EXPECT_NE(v.effect()->type1Parameters, start.type1Parameters);
            EXPECT_EQ(h.device.currentEditBuffer, *v.effect()) << "the device took the wild values";
            v.undo();
            ASSERT_TRUE(h.advanceUntil([&] { return v.canRedo(); }, 15));
            EXPECT_EQ(v.effect(), start);
            EXPECT_EQ(h.device.currentEditBuffer, start) << "Undo took the device back";
            EXPECT_EQ(v.undoActionName(), undoName);
            EXPECT_EQ(v.redoActionName(), "Wild FX");
            continue;
        }
        EXPECT_EQ(v.errorText(), "Wild FX could not read authoritative parameter ranges (the PCM did not provide live "
                                 "0x16 ranges for the selected algorithm). The editor is restoring the exact state "
                                 "from before the action.");
        EXPECT_TRUE(h.logged("Wild FX entered automatic pre-state recovery after metadata failure"));
        EXPECT_FALSE(h.logged("Created Wild FX"));
        h.advance(5);
        EXPECT_EQ(v.effect(), start);
        EXPECT_EQ(h.device.currentEditBuffer, start);
        EXPECT_TRUE(v.canUndo() && v.canRedo()) << "the steps from before the action are offered again";
        EXPECT_EQ(v.undoActionName(), undoName);
        EXPECT_EQ(v.redoActionName(), redoName);
    }
}

} // namespace
} // namespace ostrel
