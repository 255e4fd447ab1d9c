#include "SnapshotStage.h"

#include "emulator/DescribedParameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel {
namespace {
using namespace e2e;

// The user edits R0 0.5 "Hall" and then loads P0 0.6 "Plate" of another algorithm. Meanwhile R0
// 0.5 comes to hold "Gate", of a third algorithm, and the Library reads it so. Undo selects R0 0.5
// again: once selected the device plays Gate, where a saved value of Hall would land in another
// algorithm's slot. So the edited Hall goes whole into the Current Edit Buffer, and the device
// plays what the editor shows. An output that fails the upload leaves the sound awaiting Send to
// PCM, and says so; a device that hears late still gets the program first and the sound after it.
// Redo onto a factory program, whose algorithm the editor cannot know without a device map, sends
// the whole sound too.
TEST(UndoOntoAnotherAlgorithm, TheRestoredSoundGoesWholeNotAsValuesOntoTheOtherAlgorithm)
{
    for (const UploadFault fault : allUploadFaults) {
        SCOPED_TRACE(int(fault));
        EmulatorSession h;
        const PCMEffect hall = VOR91Emulator::makeEffect("Hall", 0);
        const PCMEffect plate = VOR91Emulator::makeEffect("Plate", 1);
        const PCMEffect gate = VOR91Emulator::makeEffect("Gate", 2);
        h.device.programs[{9, 5}] = hall;
        h.device.programs[{0, 6}] = plate;
        for (const auto& sound : {hall, plate, gate})
            describeEveryParameterOfItsAlgorithm(h.device, sound);
        openAndRead(h);
        ASSERT_TRUE(readRegisterBanks(h)) << logText(h);
        ASSERT_TRUE(loadForEditing(h, 9, 5)) << logText(h);
        auto& v = h.view();
        v.setType1Value(0, plain(77));
        h.advance(1);
        const PCMEffect edited = *v.effect();
        ASSERT_TRUE(loadForEditing(h, 0, 6));
        h.device.programs[{9, 5}] = gate;
        ASSERT_TRUE(readRegisterBanks(h)) << logText(h);
        ASSERT_EQ(h.device.currentEditBuffer.name, "Plate");
        armUploadFault(h, fault);
        const size_t heard = h.device.received.size();

        const std::string label = "Undo " + v.undoActionName();
        v.undo();
        EXPECT_EQ(v.effect(), edited) << "the editor is restored at once";
        if (fault == UploadFault::outputFailsTheUpload)
            ASSERT_TRUE(failTheHeldUpload(h)) << logText(h);
        ASSERT_TRUE(h.advanceUntil([&] { return v.canRedo(); }, 30)) << logText(h);
        h.advance(3);

        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{9, 5}}));
        EXPECT_TRUE(valueWritesHeard(h, heard).empty()) << "no single value lands on Gate's algorithm";
        EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::customControlValueMessageID), 0u);
        EXPECT_TRUE(h.logged(label + " · whole Current Edit Buffer because R0 0.5 holds another algorithm than the "
                                     "restored sound"))
            << logText(h);
        EXPECT_EQ(v.effect(), edited);
        if (fault == UploadFault::outputFailsTheUpload) {
            EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 0u);
            EXPECT_EQ(h.device.currentEditBuffer.algorithmID, gate.algorithmID) << "the device plays the register";
            EXPECT_EQ(v.readStatus(), label + " restored the editor, but the PCM did not take it: R0 0.5 holds "
                                              "another algorithm than the restored sound, and its whole sound was "
                                              "not sent. Send to PCM puts the whole sound into the PCM.");
            EXPECT_EQ(v.errorText(), label + " is restored locally, but its Current Edit Buffer was not confirmed as "
                                             "sent to this hardware route.");
            EXPECT_TRUE(v.offlineSoundAwaitsSend());
            EXPECT_TRUE(h.logged("the sound shown awaits Send to PCM"));
            v.sendToPCM();
            ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << logText(h);
            h.advance(1);
        } else {
            expectOneWholeSoundAfterTheSelection(h, heard);
            EXPECT_EQ(v.readStatus(), label + " restored R0 0.5 with its whole sound and no readback.");
            EXPECT_FALSE(v.offlineSoundAwaitsSend());
        }
        expectDevicePlaysTheSoundShown(h);
        if (fault != UploadFault::none)
            continue;

        // Redo goes back to P0 0.6, a factory program of which the editor knows nothing without a
        // device map: Plate goes whole too.
        const size_t redone = h.device.received.size();
        const std::string redo = "Redo " + v.redoActionName();
        v.redo();
        ASSERT_TRUE(h.advanceUntil([&] { return v.canUndo() && v.readStatus() != redo; }, 30)) << logText(h);
        h.advance(3);
        EXPECT_EQ(programSelections(h, redone), (std::vector<std::pair<int, int>>{{0, 6}}));
        EXPECT_TRUE(valueWritesHeard(h, redone).empty());
        EXPECT_EQ(heardWithID(h, redone, PCM91SysEx::singleEffectMessageID), 1u);
        EXPECT_TRUE(h.logged(redo + " · whole Current Edit Buffer because the editor does not know which algorithm "
                                    "P0 0.6 holds"));
        EXPECT_EQ(v.readStatus(), redo + " restored P0 0.6 with its whole sound and no readback.");
        EXPECT_EQ(v.effect()->name, "Plate");
        expectDevicePlaysTheSoundShown(h);
    }
}

} // namespace
} // namespace ostrel
