#include "SnapshotStage.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

#include "devicemap/SyntheticDeviceMap.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/identity/SoundIdentity.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace e2e;

TEST(UndoAcrossALoad, SelectsTheProgramAgainAndWritesTheSavedValuesAfterItSettles)
{
    // With the device map's factory content the device is known to hold after the Program
    // Change, only the edit goes. Without it the editor does not know which algorithm P0 0.5
    // holds, and a single value might land in another algorithm's slot: the whole sound goes.
    for (const bool withMap : {false, true}) {
        SCOPED_TRACE(withMap);
        SnapshotStage stage(withMap ? testsupport::sharedCompleteMap() : nullptr);
        auto& s = stage.s;
        auto& h = stage.h;
        stage.edit(0, 90); // the edited sound the undo comes back to
        const PCMEffect edited = *s.effect();
        PCMEffect room = VOR91Emulator::makeEffect("Room");
        room.type1Parameters[0] = plain(44);
        h.device.programs[{1, 7}] = room;
        stage.load(1, 7);
        ASSERT_EQ(h.device.currentEditBuffer.name, "Room");
        const size_t heard = h.device.received.size();
        const std::string label = "Undo " + h.view().undoActionName();

        h.view().undo();
        EXPECT_EQ(*s.effect(), edited) << "the editor is restored at once";
        EXPECT_FALSE(h.view().canRedo()) << "Redo waits until the device has the restored sound";
        ASSERT_TRUE(h.advanceUntil([&] { return h.view().canRedo(); }, 60));

        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{0, 5}}));
        const auto selected = firstArrival(h, heard, [](const auto& m) { return (m[0] & 0xF0) == 0xC0; });
        const auto writes = stage.valueWrites(heard);
        const auto dumpAt = firstArrival(h, heard, isSingleEffectDump);
        ASSERT_TRUE(selected);
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, edited.type1Parameters);
        EXPECT_EQ(h.device.currentEditBuffer.type2Parameters, edited.type2Parameters);
        if (!withMap) {
            EXPECT_TRUE(writes.empty()) << "no single value goes onto a program of an algorithm not known";
            ASSERT_TRUE(dumpAt);
            EXPECT_GE(*dumpAt - *selected, 0.75 - 1e-9) << "the sound waits for the program to settle";
            EXPECT_TRUE(h.logged(label + " · waiting ")) << "and until the device takes writes";
            EXPECT_EQ(heardWithID(h, heard, PCM91SysEx::singleEffectMessageID), 1u);
            EXPECT_EQ(s.readStatus(), label + " restored P0 0.5 with its whole sound and no readback.");
            EXPECT_TRUE(h.logged(label + " · whole Current Edit Buffer because the editor does not know which "
                                         "algorithm P0 0.5 holds"))
                << logText(h);
            continue;
        }
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].second.offset, 0);
        EXPECT_GE(writes.front().first - *selected, 0.75 - 1e-9) << "the saved values wait for the program to settle";
        EXPECT_TRUE(h.logged(" restored P0 0.5 with "));
        EXPECT_FALSE(dumpAt) << "no whole buffer goes: the program and its values bring the sound back";
    }
}

TEST(RedoUpload, AnUnconfirmedCurrentEditBufferSaysSoAndKeepsTheEditorRestored)
{
    SnapshotStage stage;
    auto& s = stage.s;
    auto& h = stage.h;
    // A tempo-linked patch goes to the device only inside a whole buffer.
    h.view().editPatch(0, std::nullopt, [](PCMPatch& patch) { patch.tempoMode = true; });
    h.advance(3);
    const PCMEffect tempoLinked = *s.effect();
    h.view().undo();
    h.advance(3);
    ASSERT_FALSE(s.effect()->patches[0].tempoMode);
    // The link takes the whole buffer but never confirms that it left.
    h.midiSystem->holdsSysEx = isSingleEffectDump;

    h.view().redo();
    h.advance(1);
    ASSERT_FALSE(h.midiSystem->pending.empty()) << "the redo sends the whole buffer";
    EXPECT_TRUE(h.logged(" · whole Current Edit Buffer because Patch 1 cannot be sent singly"));
    EXPECT_FALSE(h.view().canUndo()) << "Undo and Redo wait for the upload";
    while (!h.midiSystem->pending.empty())
        h.midiSystem->completeSysEx(MidiSystemError{-5, "Input/output error"});
    h.advance(1);

    EXPECT_EQ(*s.effect(), tempoLinked);
    ASSERT_TRUE(s.errorText());
    EXPECT_EQ(s.errorText()->rfind("Redo ", 0), 0u) << *s.errorText();
    EXPECT_NE(s.errorText()->find(" is restored locally, but its Current Edit Buffer was not confirmed as sent to "
                                  "this hardware route."),
              std::string::npos)
        << *s.errorText();
    const auto steps = h.view().editHistorySteps();
    EXPECT_TRUE(std::all_of(steps.begin(), steps.end(), [](const EditHistoryStep& step) { return step.isDone; }))
        << "nothing is left to redo";
    EXPECT_TRUE(h.view().canUndo()) << "Undo and Redo are free again";
}

bool isParameterValue(const std::vector<uint8_t>& m)
{
    return m.size() > 4 && m[0] == 0xF0 && m[4] == PCM91SysEx::parameterValueMessageID;
}

// Undo brings the device back through the paced fade Random Parameters runs on; what the gates
// refuse meanwhile names the Undo, and Random Parameters only while its own fade runs.
TEST(UndoOfRandomParameters, WhileItsFadeRunsTheGatesNameTheUndo)
{
    SnapshotStage stage;
    auto& h = stage.h;
    auto& s = stage.s;
    EditorSessionViewAdapter view{h.session};
    h.advance(3);
    const PCMEffect before = *s.effect();

    view.randomParameters(ParameterRandomizationIntensity::wild, 2.0);
    ASSERT_TRUE(h.advanceUntil([&] { return !stage.valueWrites().empty(); }, 1));
    view.readPCM();
    EXPECT_EQ(view.readStatus(), "Random Parameters Fade is in progress · wait before Read PCM.");
    h.advance(3);
    ASSERT_NE(*s.effect(), before);
    ASSERT_TRUE(view.canUndo());

    // The link holds the Undo's first value, so its fade is still on its way.
    h.midiSystem->holdsSysEx = isParameterValue;
    const size_t heard = h.device.received.size();
    view.undo();
    ASSERT_TRUE(h.advanceUntil([&] { return !h.midiSystem->pending.empty(); }, 1));
    EXPECT_EQ(*s.effect(), before) << "the editor is restored at once";
    view.readPCM();
    EXPECT_EQ(view.readStatus(), "Undo/Redo hardware synchronization is in progress · wait before Read PCM.");
    view.setType1Value(0, plain(33));
    EXPECT_EQ(view.readStatus(), "Finish the Undo/Redo hardware synchronization before editing another value.");
    EXPECT_EQ(s.effect()->type1Parameters[0], before.type1Parameters[0]) << "the refused edit changed nothing";

    h.midiSystem->holdsSysEx = nullptr;
    while (!h.midiSystem->pending.empty())
        h.midiSystem->completeSysEx();
    h.advance(3);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, before.type1Parameters);
    EXPECT_EQ(h.device.currentEditBuffer.type2Parameters, before.type2Parameters);
    EXPECT_TRUE(view.canRedo()) << "the device took the Undo";
    EXPECT_TRUE(h.logged("Undo " + view.redoActionName() + " · sent ")) << view.redoActionName();
    EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{})) << "no Program Change";
}

// The device lost the edited Hall while it was away and came back holding another sound; the
// read that followed put the device's sound into the editor and offered the edited one back.
struct LostEditedSound : SnapshotStage {
    PCMEffect edited;
    EditorSessionViewAdapter view{h.session};

    LostEditedSound()
    {
        edit(0, 90);
        edited = *s.effect();
        h.device.disconnect();
        h.advanceUntil([&] { return !h.routeIsReady(); }, 5);
        h.device.currentEditBuffer = VOR91Emulator::makeEffect("Other", 2);
        h.device.reconnect();
        h.advanceUntil([&] { return h.view().pendingPCMStateRecovery().has_value(); }, 20);
    }
    // The user turns the device to another program before answering.
    void selectOnTheDevice(int bank, int program)
    {
        h.device.programs[{bank, program}] = VOR91Emulator::makeEffect("Room");
        h.device.selectFromFrontPanel(bank, program);
        h.advance(5);
    }
    const std::optional<PCMStateRecovery>& offer() const { return h.view().pendingPCMStateRecovery(); }
};

// The base the edited sound came from is the offer's, no longer the device's program: the device
// came back holding another sound.
TEST(RestoreToPCM, AfterAReconnectReadOfAnotherSoundTheOldFactoryBaseIsNotTheDevicesProgram)
{
    LostEditedSound lost;
    auto& s = lost.s;
    ASSERT_TRUE(lost.offer());
    ASSERT_TRUE(lost.offer()->base);
    EXPECT_EQ(PCMLibraryPreset::locationLabel(lost.offer()->base->bank, lost.offer()->base->program), "P0 0.5");
    EXPECT_EQ(s.effect()->name, "Other");
    EXPECT_EQ(lost.view.presetFacts().activeFactoryBasePreset, std::nullopt);
    EXPECT_EQ(lost.view.currentSoundPresetLocation(), std::nullopt);
    // The window shows no record of the program the device plays; the session's is read here.
    const auto& identity = partsOf(s).identity.soundIdentity();
    EXPECT_EQ(identity.devicePreset(), std::nullopt);
    EXPECT_EQ(identity.settledDevicePreset(), std::nullopt);
}

TEST(RestoreToPCM, SelectsTheBaseElsewhereWaitsThenUploadsTheEditedSound)
{
    for (const bool programChangeFails : {false, true}) {
        SCOPED_TRACE(programChangeFails);
        LostEditedSound lost;
        auto& h = lost.h;
        auto& s = lost.s;
        lost.selectOnTheDevice(1, 7);
        ASSERT_TRUE(lost.offer());
        ASSERT_EQ(s.effect()->name, "Room");
        if (programChangeFails)
            h.midiSystem->failSendNow = MidiSystemError{-19, "No such device"};
        const size_t heard = h.device.received.size();

        lost.view.restoreEditedSoundToPCM(*lost.offer());
        EXPECT_FALSE(lost.offer());
        EXPECT_EQ(*s.effect(), lost.edited) << "the edited sound is back in the editor at once";
        h.advance(5);

        const auto dumpAt = firstArrival(h, heard, isSingleEffectDump);
        if (programChangeFails) {
            EXPECT_FALSE(dumpAt) << "nothing goes before the base is selected";
            ASSERT_TRUE(s.errorText());
            EXPECT_EQ(s.errorText()->rfind("Restore Edited Sound: the PCM did not take P0 0.5 (", 0), 0u)
                << *s.errorText();
            EXPECT_NE(s.errorText()->find("). The edited sound stays in the editor; Send puts it into the PCM."),
                      std::string::npos);
            EXPECT_TRUE(lost.view.offlineSoundAwaitsSend());
            EXPECT_EQ(*s.effect(), lost.edited);
            continue;
        }
        EXPECT_EQ(programSelections(h, heard), (std::vector<std::pair<int, int>>{{0, 5}}));
        const auto selectedAt = firstArrival(h, heard, [](const auto& m) { return (m[0] & 0xF0) == 0xC0; });
        ASSERT_TRUE(selectedAt && dumpAt);
        EXPECT_GE(*dumpAt - *selectedAt, 2.5 - 1e-9) << "the device takes writes 2.5 s after a Program Change";
        EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, lost.edited.type1Parameters);
        EXPECT_EQ(h.device.currentEditBuffer.name, "Hall");
        EXPECT_EQ(s.readStatus(), "Restore Edited Sound · P0 0.5 with the edited sound.");
        EXPECT_TRUE(h.logged("Restore Edited Sound: recalling P0 0.5 "));
        EXPECT_FALSE(lost.view.offlineSoundAwaitsSend());
        EXPECT_EQ(h.view().undoActionName(), "Restore Edited Sound");
    }
}

TEST(RestoreToPCM, AnswersToAnOlderOfferChangeNothingAndKeepingTheOfflineSoundSendsNothing)
{
    LostEditedSound lost;
    auto& h = lost.h;
    auto& s = lost.s;
    ASSERT_TRUE(lost.offer());
    const PCMStateRecovery pending = *lost.offer();
    PCMStateRecovery stale = pending;
    stale.id = s.makeToken();
    const size_t heard = h.device.received.size();
    const auto deviceLeftAlone = [&] {
        return !firstArrival(h, heard, isSingleEffectDump) && programSelections(h, heard).empty() &&
               lost.valueWrites(heard).empty();
    };

    lost.view.restoreEditedSoundToPCM(stale);
    lost.view.keepPCMState(stale);
    lost.view.keepOfflineSound(stale);
    lost.view.dismissPCMStateRecovery(stale.id);
    h.advance(5);
    EXPECT_EQ(lost.offer(), pending);
    EXPECT_EQ(s.effect()->name, "Other");
    EXPECT_TRUE(deviceLeftAlone());

    lost.view.keepOfflineSound(pending);
    h.advance(5);
    EXPECT_FALSE(lost.offer());
    EXPECT_EQ(*s.effect(), lost.edited);
    EXPECT_EQ(s.readStatus(), "The editor keeps your offline sound; Send puts it into the PCM.");
    EXPECT_TRUE(h.logged("Kept the offline sound in the editor; the PCM keeps its state"));
    EXPECT_TRUE(lost.view.offlineSoundAwaitsSend());
    EXPECT_TRUE(deviceLeftAlone());
    EXPECT_EQ(h.device.currentEditBuffer.name, "Other");
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// The device refuses a value of an Undo that selects the program of the state before a load: the
// editor keeps the state it was restored to, as its status says, and the device's edit buffer,
// which does not hold it, is not the sound shown as if it did.
TEST(UndoAcrossALoad, ARefusedValueLeavesTheEditorAtTheUndoneStateAndSaysTheDeviceDidNotTakeIt)
{
    // With the device map the device is known to hold P0 0.5's algorithm, so its values go singly.
    {
        SnapshotStage stage(testsupport::sharedCompleteMap());
        auto& v = stage.v;
        auto& h = stage.h;
        stage.edit(0, 90);
        const PCMEffect edited = *v.effect();
        h.device.programs[{1, 7}] = VOR91Emulator::makeEffect("Room");
        stage.load(1, 7);
        ASSERT_EQ(h.device.currentEditBuffer.name, "Room");
        const int position = v.historyPosition();

        h.device.refuseNextValueWrites(3);
        v.undo();
        ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Undo/Redo hardware restore failed"); }, 60)) << logText(h);
        h.advance(10);
        EXPECT_EQ(v.historyPosition(), position - 1);
        EXPECT_EQ(v.effect(), edited) << "the editor shows the state Undo went back to";
        EXPECT_EQ(v.errorText(), "PCM could not accept the saved scalar state: PCM returned Failure for one of the "
                                 "scalar values");
        EXPECT_NE(h.device.currentEditBuffer.type1Parameters, edited.type1Parameters);
        // The device plays the program with values the editor does not know: the sound shown is
        // marked as not in it, an edit stays in the editor, and Send to PCM puts it there.
        EXPECT_TRUE(v.offlineSoundAwaitsSend());
        EXPECT_TRUE(h.logged("the sound shown awaits Send to PCM"));
        const size_t heard = h.device.received.size();
        stage.edit(1, 44);
        h.advance(2);
        EXPECT_TRUE(valueWritesHeard(h, heard).empty()) << "an edit of a sound not in the device stays in the editor";
        v.sendToPCM();
        ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << logText(h);
        h.advance(1);
        EXPECT_EQ(v.comparableEffect(h.device.currentEditBuffer).type1Parameters,
                  v.comparableEffect(*v.effect()).type1Parameters);
    }
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// An Undo across a load to a program of another algorithm, whose parameters the device never
// describes: its values wait for the device's descriptions, which can take a minute. Read PCM in
// that wait is not refused: it ends the wait, saying so, and reads the device's edit buffer.
TEST(UndoAcrossALoad, ReadPCMWhileItsValuesWaitForTheDevicesDescriptionsEndsTheWaitAndReads)
{
    // The Library has read R0, so the editor knows that R0 0.5 holds Hall's algorithm.
    EmulatorSession h;
    const PCMEffect hall = VOR91Emulator::makeEffect("Hall", 0);
    const PCMEffect plate = VOR91Emulator::makeEffect("Plate", 1);
    h.device.programs[{9, 5}] = hall;
    h.device.programs[{0, 6}] = plate;
    describeEveryParameterOfItsAlgorithm(h.device, hall);
    describeEveryParameterOfItsAlgorithm(h.device, plate);
    openAndRead(h);
    ASSERT_TRUE(readRegisterBanks(h)) << logText(h);
    ASSERT_TRUE(loadForEditing(h, 9, 5));
    auto& v = h.view();
    v.setType1Value(0, plain(77));
    h.advance(1);
    ASSERT_TRUE(loadForEditing(h, 0, 6));
    h.device.algorithmParameterSpecifications[0].clear();
    v.undo();
    ASSERT_TRUE(h.advanceUntil(
        [&] { return v.readStatus().value_or("").find("asking the PCM to describe its parameters") != std::string::npos; },
        10))
        << logText(h);

    h.device.currentEditBuffer.type1Parameters[3] = plain(12); // the user turned a knob on the device
    const int reads = h.loggedCount("Received Current Edit Buffer");
    v.readPCM();
    EXPECT_NE(v.readStatus(), "Undo/Redo hardware synchronization is in progress · wait before Read PCM.");
    ASSERT_TRUE(h.advanceUntil([&] { return h.loggedCount("Received Current Edit Buffer") > reads; }, 15)) << logText(h);
    h.advance(2);
    EXPECT_TRUE(h.logged("stopped waiting for the PCM to describe its parameters: Read PCM took over")) << logText(h);
    EXPECT_EQ(v.comparableEffect(*v.effect()), v.comparableEffect(h.device.currentEditBuffer));
    EXPECT_FALSE(v.offlineSoundAwaitsSend());
}

} // namespace
} // namespace ostrel
