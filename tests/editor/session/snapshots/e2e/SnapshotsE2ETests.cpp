#include "SnapshotRecallPending.h"
#include "SnapshotStage.h"

#include "devicemap/SyntheticDeviceMap.h"
#include "emulator/DescribedParameters.h"

#include "editor/documents/SnapshotFadeDuration.h"
#include "editor/documents/SnapshotSetFileDocument.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

namespace ostrel {
namespace {
using namespace e2e;

// The pacing plans for the link the session is on: a USB MIDI interface here.
TEST(SnapshotRecall, AFadeTooShortForTheLinkSaysSoAndNamesTheLink)
{
    SnapshotStage stage;
    auto& s = stage.s;
    stage.captureThenMoveAway();
    s.timings().comparisonSnapshotMorphMessageIntervalOverride = 0.012;
    stage.v.recallComparisonSnapshot(0, 0.02);
    ASSERT_TRUE(s.readStatus());
    EXPECT_NE(s.readStatus()->find("requested Fade 0.02 s cannot fit two complete frames on the DIN/USB MIDI link"),
              std::string::npos)
        << *s.readStatus();
}

TEST(SnapshotRecall, MorphsTheDeviceToTheSnapshotPacedToTheLink)
{
    SnapshotStage stage;
    auto& s = stage.s;
    ASSERT_TRUE(stage.v.canCaptureComparisonSnapshot()) << s.readStatus().value_or("");
    stage.captureThenMoveAway();
    stage.v.captureComparisonSnapshot(1);
    ASSERT_EQ(stage.h.device.currentEditBuffer.type1Parameters[0], plain(90));
    const size_t heard = stage.h.device.received.size();

    stage.v.recallComparisonSnapshot(0, 2.0);
    ASSERT_TRUE(s.readStatus());
    EXPECT_EQ(s.readStatus()->rfind("Morphing 2 changed values to Snapshot 01 · Fade 2.00 s", 0), 0u)
        << *s.readStatus();
    std::vector<uint16_t> shown;
    while (recalling(stage) && stage.h.queue.now() < 1e6) {
        const uint16_t mix = s.effect()->type1Parameters[0].absoluteValue();
        if (shown.empty() || shown.back() != mix)
            shown.push_back(mix);
        // Fine steps: the status is read as the recall ends, before the display requests after it
        // are answered.
        stage.h.advance(0.001);
    }

    const auto& target = stage.v.comparisonSnapshots()[0]->effect;
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters, target.type1Parameters);
    EXPECT_EQ(s.effect()->type1Parameters, target.type1Parameters);
    EXPECT_EQ(stage.programChanges(heard), 0u) << "the device already plays the base";
    EXPECT_EQ(s.readStatus(), "Recalled Snapshot 01 without reloading P0 0.5 · morphed 2 values over 2.00 s.");
    EXPECT_TRUE(stage.h.logged("Recalled comparison Snapshot 1: Snapshot 01"));
    // The editor shows the target while the morph is prepared, then each frame on its way down.
    ASSERT_GT(shown.size(), 5u);
    EXPECT_EQ(shown.front(), 10);
    shown.erase(shown.begin());
    EXPECT_EQ(shown.front(), 86);
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
    // Twenty frames of two values; no two messages closer than the link's 4 ms, the last near 2 s.
    const auto writes = stage.valueWrites(heard);
    ASSERT_EQ(writes.size(), 40u);
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i].first - writes[i - 1].first, 0.004 - 1e-9) << i;
    EXPECT_NEAR(writes.back().first - writes.front().first, 2.0, 0.05);
}

TEST(SnapshotRecall, EqualValuesSendNothingAndAProgramChangeMakesTheMorphWait)
{
    SnapshotStage stage;
    auto& s = stage.s;
    stage.v.captureComparisonSnapshot(3);
    const size_t heard = stage.h.device.received.size();
    stage.v.recallComparisonSnapshot(3, 0);
    stage.h.advance(1);
    EXPECT_EQ(s.readStatus(), "Recalled Snapshot 04 · its parameter values already matched the current sound.");
    EXPECT_TRUE(stage.valueWrites(heard).empty());

    // An editor Program Change 1 s before the recall: the device takes writes 1.5 s later.
    stage.edit(0, 70);
    // The editor's own Program Change, as a load sends it; Load in PCM would also read the buffer back.
    partsOf(s).link.programSelection().send(0, 5, stage.v.midiChannel(), {});
    stage.h.advance(1);
    const Seconds recalledAt = stage.h.queue.now();
    const size_t before = stage.h.device.received.size();
    stage.v.recallComparisonSnapshot(3, 0);
    EXPECT_TRUE(stage.h.logged("Snapshot 4 · waiting 1.50 s until the PCM accepts writes after the Program Change"));
    stage.h.advance(3);
    const auto writes = stage.valueWrites(before);
    ASSERT_FALSE(writes.empty());
    EXPECT_GE(writes.front().first - recalledAt, 1.5 - 1e-9);
}

TEST(SnapshotRecall, AMorphMessageThatNeverCompletesFailsTheRecall)
{
    SnapshotStage stage;
    auto& s = stage.s;
    stage.captureThenMoveAway();
    int values = 0;
    // The device's link takes the first frame, then never confirms a message again.
    stage.h.advance(3); // the edits' display texts have been asked for and answered
    stage.h.midiSystem->holdsSysEx = [&](const std::vector<uint8_t>& m) {
        return m.size() > 4 && m[4] == PCM91SysEx::parameterValueMessageID && ++values > 2;
    };
    stage.v.recallComparisonSnapshot(0, 2.0);
    stage.h.advance(0.5);
    const PCMEffect shown = *s.effect();
    ASSERT_TRUE(recalling(stage));
    stage.h.advance(3.1);
    EXPECT_FALSE(recalling(stage));
    ASSERT_TRUE(s.errorText());
    EXPECT_EQ(s.errorText()->rfind("Snapshot Snapshot 01 could not be sent: Type 1 #", 0), 0u) << *s.errorText();
    EXPECT_NE(s.errorText()->find("within the scalar send window"), std::string::npos);
    EXPECT_EQ(*s.effect(), shown) << "the editor keeps the last frame the device completed";
    EXPECT_FALSE(stage.v.activeComparisonSnapshotSlot());
}

TEST(SnapshotRecall, AFrontPanelProgramChangeCancelsTheMorph)
{
    SnapshotStage stage;
    stage.v.captureComparisonSnapshot(0);
    stage.edit(0, 90);
    stage.v.recallComparisonSnapshot(0, 2.0);
    stage.h.advance(0.5);
    ASSERT_TRUE(recalling(stage));
    stage.h.device.selectFromFrontPanel(1, 3);
    stage.h.advance(0.5);
    EXPECT_FALSE(recalling(stage));
    EXPECT_TRUE(stage.h.logged("Cancelled Snapshot Snapshot 01 because PCM externally selected bank 1, program 3"));
}

TEST(SnapshotRecall, AFailedBaseProgramChangeEndsTheRecallBeforeAnyValueGoes)
{
    SnapshotStage stage;
    auto& s = stage.s;
    stage.v.captureComparisonSnapshot(0); // based on P0 0.5
    stage.h.device.programs[{1, 7}] = VOR91Emulator::makeEffect("Room");
    stage.load(1, 7);
    const size_t heard = stage.h.device.received.size();
    stage.h.midiSystem->failSendNow = MidiSystemError{-19, "No such device"};

    stage.v.recallComparisonSnapshot(0, 0);
    stage.h.advance(3);

    EXPECT_FALSE(recalling(stage));
    EXPECT_TRUE(stage.valueWrites(heard).empty());
    ASSERT_TRUE(s.errorText());
    EXPECT_EQ(
        s.errorText()->rfind("Snapshot Snapshot 01 could not be sent: starting preset could not be selected: ", 0), 0u)
        << *s.errorText();
    EXPECT_EQ(s.readStatus(), "Snapshot Snapshot 01 stopped at the last scalar frame which completed; its "
                              "starting-preset authority was cleared for safety.");
    EXPECT_TRUE(stage.h.logged("Failed while applying comparison Snapshot 1"));
    EXPECT_FALSE(stage.v.presetFacts().loadedLibraryPreset)
        << "the editor no longer claims to know the device's program";
    EXPECT_EQ(s.effect()->name, "Room");
}

TEST(SnapshotRecall, AFailureReplyToAMorphMessageOnTheWireFailsTheRecall)
{
    SnapshotStage stage;
    auto& s = stage.s;
    auto& h = stage.h;
    stage.captureThenMoveAway();
    h.advance(3);
    stage.v.recallComparisonSnapshot(0, 2.0);
    h.advance(0.5);
    ASSERT_TRUE(recalling(stage));
    const PCMEffect shown = *s.effect();
    // The next value reaches the device, which refuses it before the link confirms the send.
    h.midiSystem->heldSysExReachesPeer = true;
    h.midiSystem->holdsSysEx = [](const std::vector<uint8_t>& m) {
        return m.size() > 4 && m[4] == PCM91SysEx::parameterValueMessageID;
    };
    h.device.refuseNextValueWrites(1);
    h.advance(0.2);
    // The frames stop at once; which value was refused cannot be told, so the ones the device may
    // not have taken go back as it held them, once the output takes them.
    const size_t heard = h.device.received.size();
    h.advance(1);
    EXPECT_EQ(stage.valueWrites(heard).size(), 0u) << "nothing goes while the refused value's send is held";
    h.midiSystem->holdsSysEx = nullptr;
    while (!h.midiSystem->pending.empty())
        h.midiSystem->completeSysEx();
    h.advance(3);

    EXPECT_FALSE(recalling(stage));
    EXPECT_EQ(s.errorText(), "Snapshot Snapshot 01 could not be sent: one of the parameter changes was not accepted");
    EXPECT_TRUE(h.logged("Failed while applying comparison Snapshot 1"));
    const auto back = stage.valueWrites(heard);
    ASSERT_FALSE(back.empty()) << "the values sent back";
    EXPECT_EQ(s.effect()->type1Parameters, h.device.currentEditBuffer.type1Parameters)
        << "the editor shows what the device holds";
    for (const int offset : {0, 1})
        EXPECT_NE(s.effect()->type1Parameters[size_t(offset)], shown.type1Parameters[size_t(offset)])
            << "the last frame shown was not surely taken";
    // Nothing further moves.
    const size_t after = h.device.received.size();
    h.advance(3);
    EXPECT_TRUE(stage.valueWrites(after).empty());
}

TEST(SnapshotRecall, TheLatestRecallAskedForWhileAMessageIsOnTheWireTakesOverAtTheFramesEnd)
{
    SnapshotStage stage;
    auto& s = stage.s;
    auto& h = stage.h;
    stage.v.captureComparisonSnapshot(0); // Mix 10, Size 20
    stage.edit(0, 50);
    stage.v.captureComparisonSnapshot(1); // Mix 50
    stage.edit(1, 70);
    stage.v.captureComparisonSnapshot(2); // Mix 50, Size 70
    stage.edit(0, 90);
    stage.edit(1, 90);
    h.advance(3);

    stage.v.recallComparisonSnapshot(0, 2.0);
    h.advance(0.5);
    ASSERT_TRUE(recalling(stage));
    h.midiSystem->holdsSysEx = [](const std::vector<uint8_t>& m) {
        return m.size() > 4 && m[4] == PCM91SysEx::parameterValueMessageID;
    };
    ASSERT_TRUE(h.advanceUntil([&] { return !h.midiSystem->pending.empty(); }, 1));
    stage.v.recallComparisonSnapshot(1, 0);
    EXPECT_EQ(s.readStatus(), "Snapshot Snapshot 02 is queued behind the scalar frame already on the MIDI wire.");
    stage.v.recallComparisonSnapshot(2, 0);
    EXPECT_TRUE(h.logged("Queued latest comparison Snapshot 3 until the active scalar frame drains"));
    ASSERT_TRUE(recalling(stage));

    h.midiSystem->holdsSysEx = nullptr;
    h.midiSystem->completeSysEx();
    h.advance(3);
    EXPECT_FALSE(recalling(stage));
    EXPECT_TRUE(h.logged("Snapshot 1 (superseded) · sent "));
    EXPECT_FALSE(h.logged("Recalled comparison Snapshot 1:"));
    EXPECT_FALSE(h.logged("Recalled comparison Snapshot 2:")) << "the later request replaced the queued one";
    EXPECT_TRUE(h.logged("Recalled comparison Snapshot 3: Snapshot 03"));
    const auto& target = stage.v.comparisonSnapshots()[2]->effect;
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, target.type1Parameters);
    EXPECT_EQ(s.effect()->type1Parameters, target.type1Parameters);
}

TEST(SnapshotSets, ASetFillsExactlyItsSlotsAndWaitsForARecall)
{
    SnapshotStage stage;
    auto& s = stage.s;
    for (const int slot : {1, 2})
        stage.v.captureComparisonSnapshot(slot);
    PCM91SnapshotSet set;
    set.name = "Rooms";
    for (const int slot : {0, 5, 23}) {
        PCM91ComparisonSnapshot snapshot = *stage.v.comparisonSnapshots()[1];
        snapshot.slot = slot;
        snapshot.name = "Room " + std::to_string(slot);
        set.snapshots.push_back(snapshot);
    }
    stage.v.openBackupOrSnapshotSet(SnapshotSetFileDocument::encodeSet(set));
    for (int slot = 0; slot < 24; ++slot) {
        const bool filled = slot == 0 || slot == 5 || slot == 23;
        EXPECT_EQ(stage.v.comparisonSnapshots()[size_t(slot)].has_value(), filled) << slot;
    }
    EXPECT_EQ(s.readStatus(), "Loaded Rooms · 3 comparison Snapshots.");

    stage.edit(0, 90);
    stage.v.recallComparisonSnapshot(0, 2.0);
    ASSERT_TRUE(recalling(stage));
    set.name = "Other";
    stage.v.openBackupOrSnapshotSet(SnapshotSetFileDocument::encodeSet(set));
    EXPECT_EQ(stage.v.comparisonSnapshotSetName(), "Rooms");
    EXPECT_EQ(s.readStatus(), "Snapshot recall is in progress · wait before loading a Snapshot set.");
}

TEST(EditHistory, EditsOfOneParameterMergeWhenQuickAndTheListKeepsTwoHundred)
{
    SnapshotStage stage;
    auto& s = stage.s;
    const size_t start = size_t(stage.v.historyPosition());
    stage.v.setType1Value(0, plain(30));
    stage.h.advance(0.5);
    stage.v.setType1Value(0, plain(31));
    EXPECT_EQ(size_t(stage.v.historyPosition()), start + 1);
    EXPECT_EQ(stage.v.undoActionName(), "Mix \u00B7 Reverb");
    // The merged step goes back to the value before both edits.
    stage.v.undo();
    EXPECT_EQ(s.effect()->type1Parameters[0], plain(10));
    stage.v.redo();
    ASSERT_TRUE(stage.h.advanceUntil([&] { return !stage.v.hasQueuedHistorySteps(); }, 5));
    EXPECT_EQ(s.effect()->type1Parameters[0], plain(31));
    stage.h.advance(0.7);
    stage.v.setType1Value(0, plain(32));
    EXPECT_EQ(size_t(stage.v.historyPosition()), start + 2);

    for (int i = 0; i < 210; ++i) {
        stage.v.setType1Value(1, plain(uint16_t(i % 2 ? 40 : 41)));
        stage.h.advance(0.7);
    }
    EXPECT_EQ(size_t(stage.v.historyPosition()), 200u);
}

TEST(Undo, BringsTheDeviceBackOneStepAtATime)
{
    SnapshotStage stage;
    auto& s = stage.s;
    stage.edit(0, 30);
    stage.edit(1, 40);
    stage.edit(2, 50);
    ASSERT_EQ(stage.h.device.currentEditBuffer.type1Parameters[2], plain(50));

    // Undo of one parameter edit writes just that value.
    size_t heard = stage.h.device.received.size();
    stage.v.undo();
    stage.h.advance(1);
    auto writes = stage.valueWrites(heard);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].second.offset, 2);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[2], plain(1));
    EXPECT_TRUE(stage.h.logged("Undo Shape \u00B7 Reverb · sent 1 scalar message ("));

    // Two more, asked for at once, run one after the other.
    heard = stage.h.device.received.size();
    stage.v.undo();
    stage.v.undo();
    // The first is in the editor at once; the second waits for it to reach the device.
    EXPECT_TRUE(stage.v.hasQueuedHistorySteps());
    EXPECT_EQ(s.effect()->type1Parameters[1], plain(20));
    EXPECT_EQ(s.effect()->type1Parameters[0], plain(30)) << "the second waits for the first to reach the device";
    stage.h.advance(1);
    writes = stage.valueWrites(heard);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].second.offset, 1);
    EXPECT_EQ(writes[1].second.offset, 0);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[0], plain(10));
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[1], plain(20));
    const auto steps = stage.v.editHistorySteps();
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const EditHistoryStep& step) { return !step.isDone; }), 3);

    heard = stage.h.device.received.size();
    stage.v.redo();
    stage.h.advance(1);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[0], plain(30));
    EXPECT_EQ(stage.valueWrites(heard).size(), 1u);
}

// A device that describes every parameter of its algorithms, as the discovery asks it to. With
// the device map (the Native Presets' own stage) the map tells what the factory base P0 0.5
// holds, so the preset's values may go singly; without it P0 0.5 holds "Hall".
struct NativePresetStage {
    std::shared_ptr<const DeviceMap> map;
    EmulatorSession h;
    EditorSession& s = h.s();
    EditorSessionView& v = h.view();
    PCM91NativePreset preset;

    explicit NativePresetStage(bool describes = true,
                               std::shared_ptr<const DeviceMap> deviceMap = testsupport::sharedCompleteMap())
        : map(std::move(deviceMap)), h(EmulatorSession::Route::usbInterface, map)
    {
        if (map) {
            holdFactoryPrograms(h, *map);
            // The device starts on a sound of the base's algorithm.
            h.device.currentEditBuffer = VOR91Emulator::makeEffect("Deep Blue", h.device.programs.at({0, 5}).algorithmID);
        } else {
            PCMEffect hall = VOR91Emulator::makeEffect("Hall");
            hall.type1Parameters[0] = plain(10);
            hall.type1Parameters[1] = plain(20);
            h.device.programs[{0, 5}] = hall;
        }
        const PCMEffect hall = h.device.programs.at({0, 5});
        if (describes)
            describeEveryParameter(h.device, hall);
        h.defaults->set(SnapshotFadeDuration::defaultsKey, 0.0);
        preset.name = "Warm";
        preset.baseFactoryBank = 0;
        preset.baseFactoryProgram = 5;
        preset.baseFactoryName = hall.name;
        preset.sourceProduct = PCMProductID::pcm91;
        preset.effect = hall;
        preset.effect.type1Parameters[0] = plain(77);
        preset.effect.type1Parameters[1] = plain(33);
    }
    // While its values go to the device the Quick Snapshots cannot capture.
    bool recalling() const { return !v.canCaptureComparisonSnapshot(); }
    // A base whose stored content is not known gets every control and ADJUST too, each counted.
    size_t controlsAndADJUST() const { return preset.effect.customControls.size() + 1; }
    // The keys the device was sent a value for since `from`.
    std::set<std::pair<int, int>> writtenKeys(size_t from) const
    {
        std::set<std::pair<int, int>> keys;
        for (const auto& [at, write] : valueWritesHeard(h, from))
            keys.insert({int(rawValue(write.type)), write.offset});
        return keys;
    }
};

TEST(NativePresetRecall, OpeningOneBringsTheDeviceToItsSavedValuesOverTheUsersSnapshotFade)
{
    for (const double fade : {1.0, 0.0}) {
        SCOPED_TRACE(fade);
        NativePresetStage stage;
        auto& s = stage.s;
        const auto& preset = stage.preset;
        openReadAndDiscover(stage.h);
        stage.h.defaults->set(SnapshotFadeDuration::defaultsKey, fade);
        const size_t heard = stage.h.device.received.size();

        stage.v.openNativePreset(preset, {});
        stage.h.advanceUntil([&] { return !stage.recalling(); }, 5);
        const std::string status = s.readStatus().value_or("");
        stage.h.advance(1);
        EXPECT_EQ(programChangesHeard(stage.h, heard), 1u) << "the factory base is always selected";
        EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[0], plain(77));
        EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[1], plain(33));
        EXPECT_TRUE(stage.h.logged("Applied Native Preset Warm as scalar values"));
        EXPECT_FALSE(s.isDirty());
        EXPECT_FALSE(stage.recalling());

        // Over a Fade, Mix passes through frames on its way; without one it goes once.
        std::vector<Seconds> mixWrites;
        for (const auto& [at, write] : valueWritesHeard(stage.h, heard))
            if (write.type == PCMParameterType::patchable && write.offset == 0)
                mixWrites.push_back(at);
        ASSERT_FALSE(mixWrites.empty());
        if (fade > 0) {
            // Every value goes in each frame, so the wire leaves room for fewer frames than asked.
            EXPECT_GT(mixWrites.size(), 1u);
            EXPECT_GT(mixWrites.back() - mixWrites.front(), fade / 2);
            EXPECT_LE(mixWrites.back() - mixWrites.front(), fade);
            EXPECT_NE(status.find(" over 1.00 s, no readback."), std::string::npos) << status;
        } else {
            EXPECT_EQ(mixWrites.size(), 1u);
            EXPECT_EQ(status.find(" over "), std::string::npos) << status;
        }
    }
}

// The device refuses one of a Native Preset's values after its base was selected: it plays the
// base with values the editor does not know. The preset stays in the editor, marked as not in the
// device: an edit reaches no device, and Send to PCM puts the preset into the edit buffer.
TEST(NativePresetRecall, ARefusedValueLeavesThePresetInTheEditorAwaitingSend)
{
    NativePresetStage stage;
    auto& v = stage.v;
    auto& h = stage.h;
    openReadAndDiscover(h);
    h.device.refuseNextValueWrites(1);

    v.openNativePreset(stage.preset, {});
    ASSERT_TRUE(h.advanceUntil([&] { return v.errorText().has_value(); }, 10)) << logText(h);
    h.advance(3);
    EXPECT_EQ(v.errorText(), "Native Preset is open in the editor, but its scalar synchronization failed: PCM "
                             "returned Failure for one of the scalar values");
    EXPECT_EQ(v.effect()->type1Parameters, stage.preset.effect.type1Parameters);
    EXPECT_NE(h.device.currentEditBuffer.type1Parameters, stage.preset.effect.type1Parameters);
    EXPECT_TRUE(v.offlineSoundAwaitsSend());
    EXPECT_EQ(v.readStatus(), "Native Preset Warm is in the editor; the PCM does not hold it, so it awaits Send to PCM.");

    const size_t heard = h.device.received.size();
    v.setType1Value(2, plain(55));
    h.advance(2);
    EXPECT_TRUE(valueWritesHeard(h, heard).empty()) << "an edit of a preset not in the device stays in the editor";
    v.sendToPCM();
    ASSERT_TRUE(h.advanceUntil([&] { return !v.offlineSoundAwaitsSend(); }, 10)) << logText(h);
    h.advance(1);
    EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, v.effect()->type1Parameters);
}

// Right after start-up the device has described none of its parameters; the device map speaks for
// those of the base's algorithm, so the preset's values go at once, and only those that differ
// from the factory content the map and the proven VOR 91 vouch for.
TEST(NativePresetRecall, OpenedBeforeTheDeviceHasDescribedItsParametersItsValuesGoAsTheDeviceMapDescribesThem)
{
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "during the discovery after start-up" : "after the discovery");
        NativePresetStage stage;
        auto& s = stage.s;
        if (early) {
            openAndRead(stage.h);
            const auto& shown = stage.v.editorMetadata();
            ASSERT_TRUE(std::none_of(shown.begin(), shown.end(), [](const auto& m) { return m.cameFromDevice; }))
                << "the device has described nothing yet";
        } else {
            openReadAndDiscover(stage.h);
        }
        const size_t heard = stage.h.device.received.size();

        stage.v.openNativePreset(stage.preset, {});
        bool asked = false;
        ASSERT_TRUE(stage.h.advanceUntil(
            [&] {
                asked = asked || s.readStatus().value_or("").find("asking the PCM to describe its parameters before "
                                                                  "sending the other") != std::string::npos;
                return !stage.recalling();
            },
            120));
        EXPECT_FALSE(asked);
        EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters, stage.preset.effect.type1Parameters);
        EXPECT_EQ(stage.h.device.currentEditBuffer.type2Parameters, stage.preset.effect.type2Parameters);
        // The count told is what went: Mix and Delay, the two values that differ from the base.
        const auto written = stage.writtenKeys(heard);
        EXPECT_EQ(written, (std::set<std::pair<int, int>>{{1, 0}, {1, 1}}));
        EXPECT_EQ(s.readStatus(), fmt::format("Loaded Native Preset Warm from P0 0.5 · sent {} scalar values, "
                                              "no readback.",
                                              written.size()));
        EXPECT_FALSE(s.isDirty());
    }
}

// A Native Preset opened while a discovery runs ("Refresh labels" was pressed) and the device owes
// the discovery a decline, which it sends late: its first pass of values goes during the discovery.
// The decline is the discovery's, never a value's; a value the device then refuses is the value's.
TEST(NativePresetRecall, AFirstPassDuringADiscoveryTakesNoDeclineOfTheDiscoveryForAValuesRefusal)
{
    constexpr Seconds declineDelay = 2.5;
    for (const bool refusesAValue : {false, true}) {
        SCOPED_TRACE(refusesAValue ? "the device refuses a value too" : "the device takes every value");
        NativePresetStage stage;
        auto& s = stage.s;
        auto& h = stage.h;
        openReadAndDiscover(h);
        const size_t catalogueRequests = h.requestsFor(PCM91SysEx::softRowDisplayMessageID).size();
        h.device.nextSlowRefusal = {PCM91SysEx::softRowDisplayMessageID, declineDelay};
        stage.v.refreshParameterMetadata();
        ASSERT_TRUE(h.advanceUntil(
            [&] { return h.requestsFor(PCM91SysEx::softRowDisplayMessageID).size() > catalogueRequests; }, 5));
        ASSERT_TRUE(discoveryHoldsTheDevice(h));
        const Seconds declineLeaves = h.device.receivedAt.back() + declineDelay;
        const size_t heard = h.device.received.size();
        if (refusesAValue)
            h.device.refuseNextValueWrites(1);

        stage.v.openNativePreset(stage.preset, {});
        std::optional<bool> discoveryRanAtTheFirstValue;
        ASSERT_TRUE(h.advanceUntil(
            [&] {
                if (!discoveryRanAtTheFirstValue && !valueWritesHeard(h, heard).empty())
                    discoveryRanAtTheFirstValue = discoveryHoldsTheDevice(h);
                return !stage.recalling();
            },
            120));
        EXPECT_EQ(discoveryRanAtTheFirstValue, true);
        // The values wait for the answer the discovery is owed; its declines are the discovery's.
        const auto writes = valueWritesHeard(h, heard);
        ASSERT_FALSE(writes.empty());
        EXPECT_GE(writes.front().first, declineLeaves);
        EXPECT_TRUE(h.logged("Extended metadata Failure quiet lane") ||
                    h.logged("PCM declined optional Soft Row Display 0x24"));
        if (refusesAValue) {
            ASSERT_TRUE(s.errorText());
            EXPECT_NE(s.errorText()->find("PCM returned Failure for one of the scalar values"), std::string::npos)
                << *s.errorText();
        } else {
            EXPECT_EQ(s.errorText(), std::nullopt);
            EXPECT_EQ(h.device.currentEditBuffer.type1Parameters, stage.preset.effect.type1Parameters);
            EXPECT_EQ(s.readStatus(), fmt::format("Loaded Native Preset Warm from P0 0.5 · sent {} scalar values, "
                                                  "no readback.",
                                                  stage.writtenKeys(heard).size()));
        }
    }
}

// The preset differs from its base in a value that neither the device nor the device map
// describes, so no single message may carry it: its values would leave that one as the base holds
// it. The preset goes whole into the Current Edit Buffer instead, and the device plays it.
TEST(NativePresetRecall, AValueNeitherTheDeviceNorTheMapDescribesSendsThePresetWhole)
{
    NativePresetStage stage(false);
    auto& s = stage.s;
    constexpr int unrecorded = 20; // past the parameters the map records of the algorithm
    auto& value = stage.preset.effect.type1Parameters[unrecorded];
    value = plain(uint16_t(value.absoluteValue() + 4));
    openReadAndDiscover(stage.h);
    const size_t heard = stage.h.device.received.size();

    stage.v.openNativePreset(stage.preset, {});
    ASSERT_TRUE(stage.h.advanceUntil([&] { return !stage.recalling(); }, 120));
    stage.h.advance(3);
    const std::string why = fmt::format("Type 1 #{} cannot go singly", unrecorded);
    EXPECT_EQ(programChangesHeard(stage.h, heard), 1u);
    EXPECT_TRUE(stage.writtenKeys(heard).empty());
    EXPECT_EQ(heardWithID(stage.h, heard, PCM91SysEx::singleEffectMessageID), 1u);
    EXPECT_TRUE(stage.h.logged("Native Preset Warm: " + why + "; its whole sound goes as one Current Edit Buffer"))
        << logText(stage.h);
    EXPECT_EQ(s.readStatus(), "Loaded Native Preset Warm from P0 0.5 · " + why + ", so its whole sound went to the PCM.");
    EXPECT_FALSE(s.isDirty());
    EXPECT_FALSE(stage.v.offlineSoundAwaitsSend());
    expectDevicePlaysTheSoundShown(stage.h);
}

// Right after start-up the device has described none of its parameters; the values an Undo
// across a load or a Wild FX sends still reach it, and the status counts what went.
TEST(KnownScalarSend, RightAfterStartUpTheDeviceEndsAtTheSoundAndTheStatusCountsWhatWent)
{
    struct Case {
        const char* what;
        std::function<void(NativePresetStage&)> act;
        std::function<bool(NativePresetStage&)> busy;
        std::string statusBefore, statusAfter; // around the count of values that went
        bool controlsToo;                      // every control and ADJUST went and counted too
    };
    const auto loadProgram = [](NativePresetStage& stage, int bank, int program) {
        auto& s = stage.s;
        const auto& presets = stage.h.library().libraryPresets();
        const auto entry = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
            return p.bank == bank && p.program == program;
        });
        ASSERT_NE(entry, presets.end());
        const std::string name = stage.h.device.programs.at({bank, program}).name;
        stage.v.loadLibraryPresetForEditing(*entry);
        ASSERT_TRUE(stage.h.advanceUntil(
            [&] { return s.effect() && s.effect()->name == name && !s.isReadingCurrentBuffer(); }, 15));
    };
    const Case cases[] = {
        {"Undo across a load",
         [&](NativePresetStage& stage) {
             // The Library has read R0, so the editor knows which algorithm R0 0.5 holds.
             stage.h.device.programs[{9, 5}] = stage.h.device.programs.at({0, 5});
             ASSERT_TRUE(readRegisterBanks(stage.h));
             loadProgram(stage, 9, 5);
             PCMEffect room = VOR91Emulator::makeEffect("Room");
             room.type1Parameters[0] = plain(44);
             stage.h.device.programs[{1, 7}] = room;
             loadProgram(stage, 1, 7);
             // The stored program no longer holds the sound the editor had: its values must go.
             stage.h.device.programs[{9, 5}].type1Parameters[0] = plain(66);
             stage.v.undo();
         },
         [](NativePresetStage& stage) { return !stage.v.canRedo(); }, " restored R0 0.5 with ",
         " exact scalar values and no readback.", true},
        {"Wild FX", [](NativePresetStage& stage) { stage.v.wildFX(0); },
         [](NativePresetStage& stage) { return stage.v.isCreativeRandomBusy(); }, " Sent ", " changed values", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NativePresetStage stage(true, nullptr);
        auto& s = stage.s;
        openAndRead(stage.h);
        const size_t heard = stage.h.device.received.size();
        c.act(stage);
        ASSERT_TRUE(stage.h.advanceUntil([&] { return !c.busy(stage); }, 120));
        EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters, s.effect()->type1Parameters);
        EXPECT_EQ(stage.h.device.currentEditBuffer.type2Parameters, s.effect()->type2Parameters);
        const auto written = stage.writtenKeys(heard);
        ASSERT_FALSE(written.empty());
        const std::string status = s.readStatus().value_or("");
        const size_t counted = written.size() + (c.controlsToo ? stage.controlsAndADJUST() : 0);
        EXPECT_NE(status.find(fmt::format("{}{}{}", c.statusBefore, counted, c.statusAfter)), std::string::npos)
            << status;
    }
}

TEST(Revert, BringsTheDeviceBackToTheLoadedPreset)
{
    SnapshotStage stage;
    auto& s = stage.s;
    stage.edit(0, 90);
    stage.h.advance(3);
    ASSERT_TRUE(stage.v.canRevertToLoadedPreset());
    const size_t heard = stage.h.device.received.size();
    stage.v.revertToLoadedPreset();
    stage.h.advance(1);
    const auto writes = stage.valueWrites(heard);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].second.offset, 0);
    EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[0], plain(10));
    EXPECT_FALSE(s.isDirty());
    EXPECT_EQ(stage.v.undoActionName(), "Revert to Loaded Preset");
}

TEST(RandomParametersOnline, TheDeviceFollowsOverTheFadeOrAtOnce)
{
    for (const double fade : {2.0, 0.0}) {
        SCOPED_TRACE(fade);
        SnapshotStage stage;
        auto& s = stage.s;
        stage.h.advance(3);
        const size_t heard = stage.h.device.received.size();
        const PCMEffect before = *s.effect();
        stage.v.randomParameters(ParameterRandomizationIntensity::wild, fade);
        // The fade is complete once its last value could no longer be refused.
        stage.h.advance(fade + 0.2 + metadataReplyQuietInterval(s.timings()));
        // The count is of the values the draw changed.
        int changed = 0;
        for (size_t i = 0; i < before.type1Parameters.size(); ++i)
            changed += before.type1Parameters[i] != s.effect()->type1Parameters[i];
        for (size_t i = 0; i < before.type2Parameters.size(); ++i)
            changed += before.type2Parameters[i] != s.effect()->type2Parameters[i];
        ASSERT_GT(changed, 0);
        const auto writes = stage.valueWrites(heard);
        ASSERT_FALSE(writes.empty());
        EXPECT_NEAR(writes.back().first - writes.front().first, fade, 0.05);
        // With a Fade the values pass through frames; without one each goes once.
        if (fade > 0)
            EXPECT_GT(writes.size(), size_t(changed));
        else
            EXPECT_EQ(writes.size(), size_t(changed));
        for (const int offset : {0, 1, 2})
            EXPECT_EQ(stage.h.device.currentEditBuffer.type1Parameters[size_t(offset)],
                      s.effect()->type1Parameters[size_t(offset)]);
        EXPECT_EQ(s.readStatus(), "Random Parameters · Wild · " + std::to_string(changed) +
                                      " parameter values complete; preset unchanged.");
    }
}

} // namespace
} // namespace ostrel

namespace ostrel {
namespace {
using namespace e2e;

// A recall that selects the snapshot's base again, whose stored content the session does not know,
// sends every control value and ADJUST the snapshot holds, also those the sound before it had: the
// program just selected may hold others.
TEST(SnapshotRecall, AfterSelectingItsBaseEveryControlAndADJUSTGoes)
{
    SnapshotStage stage;
    auto& v = stage.v;
    auto& h = stage.h;
    const auto turn = [&](int index, uint8_t value) {
        v.sendControlValueLive(index, value);
        v.setControlValue(index, value);
        h.advance(0.7);
    };
    turn(4, 69);
    turn(1, 23);
    v.captureComparisonSnapshot(0);
    h.device.programs[{1, 7}] = VOR91Emulator::makeEffect("Room");
    stage.load(1, 7);
    turn(4, 69);
    turn(1, 23);
    ASSERT_EQ(h.device.currentEditBuffer.adjust.lastValue, 69);

    v.recallComparisonSnapshot(0, 0);
    ASSERT_TRUE(h.advanceUntil([&] { return h.logged("Recalled comparison Snapshot 1"); }, 20)) << logText(h);
    h.advance(3);
    EXPECT_EQ(programSelections(h, 0).back(), (std::pair<int, int>{0, 5})) << "the base was selected";
    EXPECT_EQ(h.device.currentEditBuffer.name, "Hall");
    EXPECT_EQ(h.device.currentEditBuffer.adjust.lastValue, 69);
    EXPECT_EQ(h.device.currentEditBuffer.customControls[1].lastValue, 23);
    EXPECT_EQ(v.comparableEffect(h.device.currentEditBuffer).type1Parameters,
              v.comparableEffect(*v.effect()).type1Parameters);
}

} // namespace
} // namespace ostrel
