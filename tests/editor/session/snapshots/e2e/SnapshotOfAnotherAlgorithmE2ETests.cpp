#include "SnapshotRecallPending.h"
#include "SnapshotStage.h"

#include "emulator/DescribedParameters.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace e2e;

// Snapshot 01 holds R0 0.5 "Hall" (Random Hall), whose bank the Library has read, with its Mix and
// its Reflect A level moved; then the user loads P0 0.6 "Plate" of another algorithm, whose
// parameters the device describes, and recalls the snapshot. The device selects Hall again; what
// it said of Plate's parameters is no word on Hall's, and without a device map nothing else is:
// the values go once the device has described Hall's. A device that describes nothing of Hall
// leaves the sound to Send to PCM, and the editor says so.
TEST(SnapshotOfAnotherAlgorithm, ItsValuesGoOnceTheDeviceDescribesThemOrTheSoundWaitsForSend)
{
    for (const bool describesHall : {true, false}) {
        SCOPED_TRACE(describesHall ? "the device describes Hall" : "the device describes nothing of Hall");
        EmulatorSession h;
        const PCMEffect hall = VOR91Emulator::makeEffect("Hall", 0);
        const PCMEffect plate = VOR91Emulator::makeEffect("Plate", 1);
        h.device.programs[{9, 5}] = hall;
        h.device.programs[{0, 6}] = plate;
        describeEveryParameterOfItsAlgorithm(h.device, hall);
        describeEveryParameterOfItsAlgorithm(h.device, plate);
        openAndRead(h);
        h.library().readLibrary(true);
        ASSERT_TRUE(h.advanceUntil(
            [&] {
                return h.logged("Received R1 bank 10, product 11, with 50 effects") &&
                       !h.library().isScanningLibrary() && !h.library().registerBankReceivePercent();
            },
            120))
            << logText(h);
        ASSERT_TRUE(loadForEditing(h, 9, 5)) << logText(h);
        auto& v = h.view();
        v.setType1Value(0, plain(77));
        v.setType1Value(52, plain(90));
        h.advance(1);
        ASSERT_EQ(h.device.currentEditBuffer.type1Parameters[52], plain(90)) << logText(h);
        v.captureComparisonSnapshot(0);
        const PCMEffect snapshot = v.comparisonSnapshots()[0]->effect;
        ASSERT_TRUE(loadForEditing(h, 0, 6));
        if (!describesHall)
            h.device.algorithmParameterSpecifications[0].clear();
        const size_t heard = h.device.received.size();

        v.recallComparisonSnapshot(0, 0);
        ASSERT_TRUE(h.advanceUntil([&] { return !snapshotRecallPending(h.s()); }, 30)) << logText(h);
        // Only the controls and ADJUST, which need no description, went.
        EXPECT_TRUE(h.logged("Snapshot 1: 86 of 91 scalar values could not go before the PCM describes its "
                             "parameters"))
            << logText(h);
        const std::string described = "Recalled Snapshot 01 · selected R0 0.5 and applied all 86 scalar values once "
                                      "the PCM had described its parameters.";
        const std::string left = "Snapshot Snapshot 01 is in the editor, but the PCM did not take it: sent 0 of 86 "
                                 "scalar values to R0 0.5; the PCM has not described the parameters of the other "
                                 "86. Send to PCM puts the whole sound into the PCM.";
        EXPECT_TRUE(h.advanceUntil([&] { return v.readStatus() == (describesHall ? described : left); }, 60))
            << v.readStatus().value_or("") << "\n"
            << logText(h);
        h.advance(5);

        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{9, 5}}));
        EXPECT_EQ(v.effect()->type1Parameters, snapshot.type1Parameters);
        if (describesHall) {
            EXPECT_FALSE(v.offlineSoundAwaitsSend());
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, snapshot.type1Parameters);
            EXPECT_EQ(h.device.currentEditBuffer.type2Parameters, snapshot.type2Parameters);
            continue;
        }
        EXPECT_TRUE(v.offlineSoundAwaitsSend());
        EXPECT_NE(h.device.currentEditBuffer.type1Parameters, snapshot.type1Parameters)
            << "the device holds Hall as stored";
        v.sendToPCM();
        ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 5)) << v.readStatus().value_or("");
        h.advance(1);
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, snapshot.type1Parameters);
        EXPECT_EQ(h.device.currentEditBuffer.type2Parameters, snapshot.type2Parameters);
    }
}

} // namespace
} // namespace ostrel
