#include "SnapshotRecallPending.h"
#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"
#include "emulator/DescribedParameters.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace ostrel {
namespace {
using namespace e2e;

// The user loads R0 0.5 for editing, sets its first value to 77 and captures the result in the
// first Snapshot; none if the load or the capture did not happen.
std::optional<PCMEffect> captureAnEditOfR0_0_5(EmulatorSession& h)
{
    auto& v = h.view();
    if (!loadForEditing(h, 9, 5))
        return std::nullopt;
    v.setType1Value(0, plain(77));
    h.advance(1);
    v.captureComparisonSnapshot(0);
    if (!v.comparisonSnapshots()[0])
        return std::nullopt;
    return v.comparisonSnapshots()[0]->effect;
}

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
        ASSERT_TRUE(readRegisterBanks(h)) << logText(h);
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

// Snapshot 01 holds R0 0.5 "Hall" (Random Hall) with its Mix moved. Then the register comes to
// hold "Gate" of another algorithm behind the editor's back, and the user, on P0 0.6 "Plate",
// recalls the snapshot. The editor knows nothing of what R0 0.5 holds now: once selected it may
// play any algorithm, and a single value would land in another algorithm's slot. So the snapshot
// goes whole into the Current Edit Buffer, and the device plays exactly what the editor shows. An
// output that fails the upload leaves the snapshot in the editor awaiting Send to PCM, and says so.
TEST(SnapshotOfAnotherAlgorithm, ARegisterOverwrittenSinceTheCaptureGetsTheWholeSoundNotSingleValues)
{
    for (const bool outputFails : {false, true}) {
        SCOPED_TRACE(outputFails ? "the MIDI output fails the upload" : "the upload goes");
        EmulatorSession h;
        const PCMEffect hall = VOR91Emulator::makeEffect("Hall", 0);
        const PCMEffect gate = VOR91Emulator::makeEffect("Gate", 2);
        h.device.programs[{9, 5}] = hall;
        h.device.programs[{0, 6}] = VOR91Emulator::makeEffect("Plate", 1);
        for (const auto& sound : {hall, gate, h.device.programs[{0, 6}]})
            describeEveryParameterOfItsAlgorithm(h.device, sound);
        openAndRead(h);
        const auto captured = captureAnEditOfR0_0_5(h);
        ASSERT_TRUE(captured) << logText(h);
        const PCMEffect snapshot = *captured;
        auto& v = h.view();
        h.device.programs[{9, 5}] = gate;
        ASSERT_TRUE(loadForEditing(h, 0, 6));
        const size_t heard = h.device.received.size();
        if (outputFails)
            h.midiSystem->failSysExAfterAcceptance = MidiSystemError{-5, "Input/output error"};

        v.recallComparisonSnapshot(0, 0);
        ASSERT_TRUE(h.advanceUntil([&] { return !snapshotRecallPending(h.s()); }, 30)) << logText(h);
        h.advance(3);

        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{9, 5}}));
        EXPECT_TRUE(valueWritesHeard(h, heard).empty()) << "no single value lands on Gate's algorithm";
        EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::customControlValueMessageID), 0u);
        EXPECT_TRUE(h.logged("Snapshot 1: the editor does not know which algorithm R0 0.5 holds; its whole sound "
                             "goes as one Current Edit Buffer"))
            << logText(h);
        ASSERT_TRUE(v.effect());
        EXPECT_EQ(v.effect()->algorithmID, snapshot.algorithmID);
        EXPECT_EQ(v.effect()->type1Parameters, snapshot.type1Parameters);
        if (!outputFails) {
            EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 1u);
            EXPECT_EQ(v.readStatus(), "Recalled Snapshot 01 · the editor does not know which algorithm R0 0.5 "
                                      "holds, so its whole sound went to the PCM.");
            EXPECT_TRUE(h.logged("Recalled comparison Snapshot 1: Snapshot 01"));
            EXPECT_FALSE(v.offlineSoundAwaitsSend());
            EXPECT_FALSE(v.isDirty());
            EXPECT_EQ(v.activeComparisonSnapshotSlot(), 0);
            expectDevicePlaysTheSoundShown(h);
            EXPECT_EQ(h.device.currentEditBuffer.softRowAssignments, v.effect()->softRowAssignments);
            continue;
        }
        EXPECT_EQ(h.device.currentEditBuffer.algorithmID, gate.algorithmID) << "the device plays the register";
        EXPECT_TRUE(v.offlineSoundAwaitsSend());
        EXPECT_EQ(v.readStatus(), "Snapshot Snapshot 01 is in the editor, but the PCM did not take it: the editor does "
                                  "not know which algorithm R0 0.5 holds, and its whole sound was not sent. Send to "
                                  "PCM puts the whole sound into the PCM.");
        EXPECT_TRUE(h.logged("Failed while applying comparison Snapshot 1"));
        v.sendToPCM();
        ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << v.readStatus().value_or("");
        h.advance(1);
        EXPECT_EQ(h.device.currentEditBuffer.algorithmID, snapshot.algorithmID);
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, snapshot.type1Parameters);
    }
}

// A Native Preset saved on P0 0.0, whose sound is of another algorithm than the factory program
// there, as the device map tells. Once the base is selected a single value would land in another
// algorithm's slot, so the preset goes whole into the Current Edit Buffer and the device plays
// what the editor shows. An output that fails the upload leaves the preset awaiting Send to PCM.
TEST(NativePresetOfAnotherAlgorithm, GoesWholeOntoAFactoryBaseOfAnotherAlgorithm)
{
    for (const bool outputFails : {false, true}) {
        SCOPED_TRACE(outputFails ? "the MIDI output fails the upload" : "the upload goes");
        const auto map = testsupport::sharedCompleteMap();
        EmulatorSession h{EmulatorSession::Route::usbInterface, map};
        holdFactoryPrograms(h, *map);
        const PCMEffect factory = h.device.programs.at({0, 0});
        PCM91NativePreset preset;
        preset.name = "Warm";
        preset.baseFactoryBank = 0;
        preset.baseFactoryProgram = 0;
        preset.baseFactoryName = factory.name;
        preset.sourceProduct = PCMProductID::pcm91;
        preset.effect = VOR91Emulator::makeEffect("Warm", factory.algorithmID == 1 ? 2 : 1);
        preset.effect.type1Parameters[0] = plain(77);
        openReadAndDiscover(h);
        auto& v = h.view();
        const size_t heard = h.device.received.size();
        if (outputFails)
            h.midiSystem->failSysExAfterAcceptance = MidiSystemError{-5, "Input/output error"};

        v.openNativePreset(preset, {});
        ASSERT_TRUE(h.advanceUntil([&] { return v.canCaptureComparisonSnapshot(); }, 30)) << logText(h);
        h.advance(3);

        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{0, 0}}));
        EXPECT_TRUE(valueWritesHeard(h, heard).empty()) << "no single value lands on the factory program's algorithm";
        EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::customControlValueMessageID), 0u);
        EXPECT_TRUE(h.logged("Native Preset Warm: P0 0.0 holds another algorithm than the Native Preset; its whole "
                             "sound goes as one Current Edit Buffer"))
            << logText(h);
        ASSERT_TRUE(v.effect());
        EXPECT_EQ(v.effect()->algorithmID, preset.effect.algorithmID);
        EXPECT_EQ(v.effect()->type1Parameters, preset.effect.type1Parameters);
        if (!outputFails) {
            EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 1u);
            EXPECT_EQ(v.readStatus(), "Loaded Native Preset Warm from P0 0.0 · P0 0.0 holds another algorithm than "
                                      "the Native Preset, so its whole sound went to the PCM.");
            EXPECT_TRUE(h.logged("Applied Native Preset Warm as a whole sound"));
            EXPECT_FALSE(v.offlineSoundAwaitsSend());
            EXPECT_FALSE(v.isDirty());
            expectDevicePlaysTheSoundShown(h);
            continue;
        }
        EXPECT_EQ(h.device.currentEditBuffer.algorithmID, factory.algorithmID) << "the device plays the factory program";
        EXPECT_TRUE(v.offlineSoundAwaitsSend());
        EXPECT_EQ(v.readStatus(), "Native Preset Warm is in the editor, but the PCM did not take it: P0 0.0 holds "
                                  "another algorithm than the Native Preset, and its whole sound was not sent. Send "
                                  "to PCM puts the whole sound into the PCM.");
        EXPECT_EQ(v.errorText(), "Native Preset is open in the editor, but PCM synchronization failed: its Current "
                                 "Edit Buffer was not confirmed as sent to this hardware route.");
        v.sendToPCM();
        ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << v.readStatus().value_or("");
        h.advance(1);
        EXPECT_EQ(h.device.currentEditBuffer.algorithmID, preset.effect.algorithmID);
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, preset.effect.type1Parameters);
    }
}

// Without a device map the editor cannot know what a factory program holds: P0 0.0 holds "Gate"
// here, of another algorithm than the Native Preset "Warm" saved on it. Once the base is selected
// a single value would land in Gate's slots, so the preset goes whole into the Current Edit
// Buffer after the Program Change, and the device plays what the editor shows. An output that
// fails the upload leaves the preset awaiting Send to PCM, and says so; a device that hears late
// still gets the program first and the sound after it.
TEST(NativePresetOfAnotherAlgorithm, WithoutTheDeviceMapItGoesWholeOntoItsFactoryBase)
{
    for (const UploadFault fault : allUploadFaults) {
        SCOPED_TRACE(int(fault));
        EmulatorSession h;
        const PCMEffect gate = VOR91Emulator::makeEffect("Gate", 2);
        h.device.programs[{0, 0}] = gate;
        PCM91NativePreset preset;
        preset.name = "Warm";
        preset.baseFactoryBank = 0;
        preset.baseFactoryProgram = 0;
        preset.baseFactoryName = gate.name;
        preset.sourceProduct = PCMProductID::pcm91;
        preset.effect = VOR91Emulator::makeEffect("Warm", 0);
        preset.effect.type1Parameters[0] = plain(77);
        describeEveryParameterOfItsAlgorithm(h.device, preset.effect);
        openReadAndDiscover(h);
        auto& v = h.view();
        armUploadFault(h, fault);
        const size_t heard = h.device.received.size();

        v.openNativePreset(preset, {});
        if (fault == UploadFault::outputFailsTheUpload)
            ASSERT_TRUE(failTheHeldUpload(h)) << logText(h);
        ASSERT_TRUE(h.advanceUntil([&] { return v.canCaptureComparisonSnapshot(); }, 30)) << logText(h);
        h.advance(3);

        const std::string why = "the editor does not know which algorithm P0 0.0 holds";
        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{0, 0}}));
        EXPECT_TRUE(valueWritesHeard(h, heard).empty()) << "no single value lands on Gate's algorithm";
        EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::customControlValueMessageID), 0u);
        EXPECT_TRUE(h.logged("Native Preset Warm: " + why + "; its whole sound goes as one Current Edit Buffer"))
            << logText(h);
        ASSERT_TRUE(v.effect());
        EXPECT_EQ(v.effect()->algorithmID, preset.effect.algorithmID);
        EXPECT_EQ(v.effect()->type1Parameters, preset.effect.type1Parameters);
        if (fault == UploadFault::outputFailsTheUpload) {
            EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 0u);
            EXPECT_EQ(h.device.currentEditBuffer.algorithmID, gate.algorithmID) << "the device plays the factory base";
            EXPECT_EQ(v.readStatus(), "Native Preset Warm is in the editor, but the PCM did not take it: " + why +
                                          ", and its whole sound was not sent. Send to PCM puts the whole sound "
                                          "into the PCM.");
            EXPECT_EQ(v.errorText(), "Native Preset is open in the editor, but PCM synchronization failed: its "
                                     "Current Edit Buffer was not confirmed as sent to this hardware route.");
            EXPECT_TRUE(v.offlineSoundAwaitsSend());
            EXPECT_FALSE(h.logged("Applied Native Preset Warm"));
            const size_t edited = h.device.received.size();
            v.setType1Value(2, plain(55));
            h.advance(2);
            EXPECT_TRUE(valueWritesHeard(h, edited).empty()) << "an edit of a preset not in the device stays in the editor";
            v.sendToPCM();
            ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << logText(h);
            h.advance(1);
        } else {
            expectOneWholeSoundAfterTheSelection(h, heard);
            EXPECT_EQ(v.readStatus(), "Loaded Native Preset Warm from P0 0.0 · " + why +
                                          ", so its whole sound went to the PCM.");
            EXPECT_TRUE(h.logged("Applied Native Preset Warm as a whole sound"));
            EXPECT_EQ(v.errorText(), std::nullopt);
            EXPECT_FALSE(v.offlineSoundAwaitsSend());
            EXPECT_FALSE(v.isDirty());
        }
        expectDevicePlaysTheSoundShown(h);
    }
}

// Snapshot 01 holds R0 0.5 "Hall" with its Mix moved. Then R0 0.5 comes to hold Hall again with
// another value of a parameter the device calls inactive, which no single message may carry; the
// Library reads the bank, so the editor knows. From P0 0.6, another sound of Hall's algorithm, the recall
// selects R0 0.5: the values it could send singly would leave that slot as the register holds
// it, so the snapshot goes whole and the device plays exactly what the editor shows.
TEST(SnapshotOfAnotherAlgorithm, AKnownValueThatCannotGoSinglySendsTheSnapshotWhole)
{
    EmulatorSession h;
    const PCMEffect hall = VOR91Emulator::makeEffect("Hall", 0);
    h.device.programs[{9, 5}] = hall;
    h.device.programs[{0, 6}] = VOR91Emulator::makeEffect("Hall 2", 0);
    describeEveryParameterOfItsAlgorithm(h.device, hall);
    // The device calls Hall's last Type 2 parameter inactive: no single message may carry it.
    const int inactive = int(hall.type2Parameters.size()) - 1;
    auto& described = h.device.algorithmParameterSpecifications[0];
    ASSERT_TRUE(described.count({PCMParameterType::nonPatchable, inactive}));
    described[{PCMParameterType::nonPatchable, inactive}].flags |= EditorParameterMetadata::inactiveFlag;
    openAndRead(h);
    ASSERT_TRUE(readRegisterBanks(h)) << logText(h);
    const auto captured = captureAnEditOfR0_0_5(h);
    ASSERT_TRUE(captured) << logText(h);
    const PCMEffect snapshot = *captured;
    auto& v = h.view();
    PCMEffect stored = hall;
    stored.type2Parameters[size_t(inactive)] = uint16_t(snapshot.type2Parameters[size_t(inactive)] + 1);
    h.device.programs[{9, 5}] = stored;
    ASSERT_TRUE(readRegisterBanks(h)) << logText(h);
    ASSERT_TRUE(loadForEditing(h, 0, 6));
    const size_t heard = h.device.received.size();

    v.recallComparisonSnapshot(0, 0);
    ASSERT_TRUE(h.advanceUntil([&] { return !snapshotRecallPending(h.s()); }, 30)) << logText(h);
    h.advance(3);

    const std::string why = fmt::format("Type 2 #{} cannot go singly", inactive);
    EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{9, 5}}));
    EXPECT_TRUE(valueWritesHeard(h, heard).empty());
    EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 1u);
    EXPECT_TRUE(h.logged("Snapshot 1: " + why + "; its whole sound goes as one Current Edit Buffer")) << logText(h);
    EXPECT_EQ(v.readStatus(), "Recalled Snapshot 01 · " + why + ", so its whole sound went to the PCM.");
    ASSERT_TRUE(v.effect());
    const PCMEffect& device = h.device.currentEditBuffer;
    EXPECT_EQ(device.type1Parameters, snapshot.type1Parameters);
    EXPECT_EQ(device.type2Parameters, snapshot.type2Parameters);
    EXPECT_EQ(v.effect()->type2Parameters, device.type2Parameters);
    EXPECT_FALSE(v.offlineSoundAwaitsSend());
}

} // namespace
} // namespace ostrel
