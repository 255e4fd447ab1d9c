/*
 * Takes recalls of comparison snapshots through fakes of the session, the link and the device,
 * from the choice of a base to the sound being adopted or given up. A test fills slots with hold,
 * calls recall, and then completes the waiting steps itself: the base's Program Change if one is
 * needed, the settle delay, and the frame or whole-sound upload. After a frame the recall also
 * waits out a quiet interval in which a Failure could still arrive. The clock in the context
 * drives the delays, and a watchdog armed on the shared fades stands for a message still on the
 * wire.
 */
#include "editor/session/snapshots/SnapshotRecall.h"

#include "../FakeSessionContext.h"
#include "../transitions/FakeTransitionsHost.h"
#include "FakeSnapshotsHost.h"

#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ScalarFades.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

using Sender = ScalarFades::Sender;

PCMEffect sound(const std::string& name, uint16_t value = 0)
{
    PCMEffect effect;
    effect.name = name;
    effect.algorithmID = 1;
    effect.type2Parameters = {value, 0, 0, 0}; // the last one no single message may carry
    return effect;
}

const PCMLibraryPreset brightHall{2, 15, "Bright Hall", "Halls"};
const PCMLibraryPreset smallRoom{3, 4, "Small Room", "Rooms"};

// Two hosts keep capture and recall apart: slotsEditor gives the base written into a snapshot,
// while editor tells what the device holds when the snapshot is recalled. Setting a base in hold
// therefore does not change what the recall takes to be on the device.
struct Fixture {
    Fixture()
    {
        context.sound = sound("Now");
        // Type 2 values 0 to 2 may go as single messages. Index 3, the last that sound builds, is
        // not listed, and the whole-sound cases depend on that gap.
        context.allowedKeys = {{2, 0}, {2, 1}, {2, 2}};
        editor.source.reset();
        // Bank 2 has to arrive at the device as 102, which shows that the recall sends the answer
        // of wireBank and not the preset's own bank.
        editor.wireBankOffset = 100;
        // The device map knows both factory programs, of the snapshots' algorithm.
        for (const auto& base : {brightHall, smallRoom})
            editor.stored[{base.bank, base.program}] = sound(base.name);
    }

    // Captures `name`, started from `base`, into `slot`; the editor goes back to the sound "Now".
    void hold(int slot, const std::string& name, const PCMLibraryPreset& base)
    {
        // Base and sound must be in place before the capture, which takes both from here. The
        // first value is the slot plus one, so slot 5 stores 6.
        slotsEditor.starting = base;
        context.sound = sound(name, uint16_t(slot + 1));
        slots.capture(slot);
        slots.rename(slot, name);
        context.sound = sound("Now");
        slots.setActiveSlot(std::nullopt);
    }
    const PendingComparisonSnapshotRecall& running() const { return *recall.pending(); }

    FakeSessionContext context;
    FakeSnapshotsHost slotsEditor;
    ObservableObject owner;
    ComparisonSnapshots slots{context, slotsEditor, owner};
    FakeTransitionsHost link;
    ScalarFades fades{context, link};
    FakeSnapshotsHost editor;
    KnownScalarTransitions described{context, link, link, fades, link};
    SnapshotRecall recall{context, editor, editor, slots, fades, editor, described};
};

// Asks for the decision alone, with no recall running; the snapshot is filled in by hand so that
// its kind may contradict its bank.
TEST(SnapshotRecall, TheDeviceMustSelectTheBaseUnlessItHoldsTheSnapshotsOwnStart)
{
    struct Case {
        uint8_t bank;
        uint8_t program;
        std::optional<PCM91ComparisonSnapshotBaseKind> kind;
        std::optional<PCMLibraryPreset> starting;
        bool selects;
    };
    using Kind = PCM91ComparisonSnapshotBaseKind;
    // Bank, program and kind all have to agree. A snapshot without a kind matches the factory
    // preset in bank 2, but bank 9 marked as factory or bank 2 marked as a register needs a
    // selection even though the numbers are equal. So does program 50 in the last row, and so does
    // a device whose preset is unknown.
    const Case cases[] = {
        {2, 15, Kind::factory, brightHall, false},
        {2, 15, std::nullopt, brightHall, false},
        {2, 16, Kind::factory, brightHall, true},
        {3, 15, Kind::factory, brightHall, true},
        {2, 15, Kind::factory, std::nullopt, true},
        {9, 4, Kind::register_, PCMLibraryPreset{9, 4, "Mine", ""}, false},
        {9, 4, Kind::factory, PCMLibraryPreset{9, 4, "Mine", ""}, true},
        {2, 15, Kind::register_, brightHall, true},
        {2, 50, Kind::factory, PCMLibraryPreset{2, 50, "", ""}, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.editor.starting = c.starting;
        PCM91ComparisonSnapshot snapshot;
        snapshot.baseFactoryBank = c.bank;
        snapshot.baseFactoryProgram = c.program;
        snapshot.baseKind = c.kind;
        EXPECT_EQ(f.recall.requiresBaseChange(snapshot), c.selects) << int(c.bank) << ":" << int(c.program);
    }
}

TEST(SnapshotRecall, WithoutTheDeviceTheSnapshotGoesIntoTheEditorAlone)
{
    struct Case {
        bool offline;
        std::string status;
        int offlineRecalls;
    };
    for (const auto& c : {Case{true, "Offline · recalled Warm in the editor.", 1},
                          Case{false, "Recalled Warm offline because no MIDI output is selected.", 0}}) {
        Fixture f;
        f.hold(5, "Warm", brightHall);
        f.editor.destination.reset();
        f.editor.offline = c.offline;
        f.recall.recall(5, 2.0);

        EXPECT_FALSE(f.recall.isRunning());
        ASSERT_EQ(f.editor.adopted.size(), 1u);
        const auto& adopted = f.editor.adopted[0];
        EXPECT_EQ(adopted.sound, sound("Warm", 6));
        EXPECT_EQ(adopted.base.id(), brightHall.id());
        EXPECT_EQ(adopted.base.name, "Bright Hall");
        EXPECT_FALSE(adopted.hardwareConfirmed);
        EXPECT_FALSE(adopted.keepsSoftRowMetadata) << "the editor held another preset";
        EXPECT_EQ(f.slots.active(), 5);
        // The window is set even though nothing was sent. The clock has not moved since the call,
        // so now() is still the moment of the recall.
        EXPECT_EQ(f.editor.feedbackIgnoredUntil, f.context.now() + 1.25);
        EXPECT_EQ(f.context.statuses.back(), c.status);
        EXPECT_EQ(f.editor.offlineRecalls, c.offlineRecalls);
        EXPECT_TRUE(f.editor.selections.empty());
        EXPECT_TRUE(f.editor.frames.empty());
        EXPECT_EQ(f.context.historiesForgotten, 1);
    }
}

TEST(SnapshotRecall, OnAnotherBaseItSelectsTheBaseLetsItSettleSendsEveryValueAndCompletes)
{
    Fixture f;
    f.hold(2, "Warm", brightHall);
    // The device plays another preset and slot 7 is made active, so it can be seen that the recall
    // clears both before the base is selected.
    f.editor.starting = smallRoom;
    f.editor.playing = smallRoom;
    f.editor.source = std::string("in");
    f.slots.setActiveSlot(7);
    f.recall.recall(2, 0);

    ASSERT_TRUE(f.recall.isRunning());
    EXPECT_EQ(f.running().phase, ComparisonSnapshotRecallPhase::selectingFactoryBase);
    EXPECT_EQ(f.editor.cancelledActivities, 1);
    EXPECT_FALSE(f.slots.active()) << "the device leaves the active slot's sound";
    EXPECT_FALSE(f.editor.playing) << "the device's preset is unknown until the base is selected";
    ASSERT_EQ(f.editor.selections.size(), 1u);
    EXPECT_EQ(f.editor.selections[0].wireBank, 102);
    EXPECT_EQ(f.editor.selections[0].program, 15);
    EXPECT_EQ(f.context.statuses.back(), "Snapshot Warm needs P2 1.5 Bright Hall · selecting it, then applying the "
                                         "saved values without Read PCM…");

    f.editor.selections[0].selected(std::nullopt);
    EXPECT_EQ(f.context.statuses.back(),
              "PCM selected P2 1.5 Bright Hall · applying all saved scalar values without Read PCM…");
    // Stops 0.01 seconds short of the settle delay and then passes it by 0.01, so the frame is
    // tied to the delay and not to the completion of the Program Change.
    f.context.advance(f.context.sessionTimings.comparisonSnapshotBaseSettleDelay - 0.01);
    EXPECT_TRUE(f.editor.frames.empty()) << "the base is still settling";
    f.context.advance(0.02);
    ASSERT_EQ(f.editor.frames.size(), 1u);
    EXPECT_EQ(f.running().phase, ComparisonSnapshotRecallPhase::morphingParameters);
    EXPECT_TRUE(f.editor.frames[0].plan.forceAll) << "nothing is known of the base's values";
    EXPECT_TRUE(f.editor.frames[0].plan.everyControl) << "nor of its controls and ADJUST";
    EXPECT_EQ(f.context.statuses.back(), "Applying all 4 addressable scalar values for Warm without Read PCM…");

    // The fake records an adopted sound but does not take it over, so the test itself names the
    // preset that the device now plays; the recall had cleared it.
    f.editor.playing = brightHall;
    f.editor.finishFrame(f.context.now());
    f.context.advance(metadataReplyQuietInterval(f.context.timings())); // no Failure: every value was taken
    EXPECT_FALSE(f.recall.isRunning());
    ASSERT_EQ(f.editor.adopted.size(), 1u);
    EXPECT_TRUE(f.editor.adopted[0].hardwareConfirmed) << "a factory base the device selected";
    EXPECT_EQ(f.slots.active(), 2);
    EXPECT_EQ(f.context.statuses.back(),
              "Recalled Warm · selected P2 1.5, skipped redundant Read PCM and applied all 4 scalar values.");
    // Slots count from 0 and the texts from 1: slot 2 is Snapshot 3.
    EXPECT_EQ(f.editor.patchLabels, std::vector<std::string>{"Snapshot 3"});
    EXPECT_EQ(f.context.logLines.back(), "Recalled comparison Snapshot 3: Warm");
    // Nothing yet at the moment of completion; the request follows within the next 0.05 seconds.
    // The adopted sound goes into the context first, since the fake does not put it there.
    EXPECT_EQ(f.editor.descriptions.size(), 0u);
    f.context.sound = f.editor.adopted[0].sound;
    f.context.advance(0.05);
    EXPECT_EQ(f.editor.descriptions.size(), 1u) << "the device holds the recalled sound on its base";
}

// The device took one of the three values: towards a sound of another algorithm than the one it
// described, the other two are values it has not described, and with no MIDI input to hear its
// description the recall says so and leaves the sound to Send to PCM; within one algorithm the
// recall reads as before.
TEST(SnapshotRecall, ValuesLeftOutTowardsAnotherAlgorithmAreReportedAndTheSoundAwaitsSend)
{
    struct Case {
        uint8_t editedAlgorithm;
        std::string status;
        int awaitingSends;
    };
    // The plan counts 4 values and the frame reports 1 as sent, which leaves the other 3 named in
    // the status. With the same algorithm on both sides the recall counts as complete.
    const Case cases[] = {
        {3,
         "Snapshot Warm is in the editor, but the PCM did not take it: sent 1 of 4 scalar values to P2 1.5; the "
         "PCM has not described the parameters of the other 3. Send to PCM puts the whole sound into the PCM.",
         1},
        {1, "Recalled Warm · selected P2 1.5, skipped redundant Read PCM and applied all 4 scalar values.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.editedAlgorithm));
        Fixture f;
        f.hold(2, "Warm", brightHall);
        // Set on the sound in the editor, not on the snapshot or the stored base. Both of those
        // stay at algorithm 1, so single values may still go to the base.
        f.context.sound->algorithmID = c.editedAlgorithm;
        f.editor.starting = smallRoom;
        f.recall.recall(2, 0);
        f.editor.selections[0].selected(std::nullopt);
        f.context.advance(f.context.sessionTimings.comparisonSnapshotBaseSettleDelay + 0.01);
        ASSERT_EQ(f.editor.frames.size(), 1u);
        f.editor.finishFrame(f.context.now(), 1);
        f.context.advance(metadataReplyQuietInterval(f.context.timings()));
        EXPECT_FALSE(f.recall.isRunning());
        EXPECT_EQ(f.context.statuses.back(), c.status);
        EXPECT_EQ(f.editor.awaitingSends, c.awaitingSends);
        EXPECT_EQ(f.context.logLines.back(), "Recalled comparison Snapshot 3: Warm");
    }
}

// A single value lands in the slot of the algorithm the device plays, and a value no single
// message may carry stays as the device holds it. When the sound the device will play is not
// known to be of the snapshot's algorithm, or is known to differ in such a value, no value goes
// singly: the whole sound goes as one Current Edit Buffer, and the status says why. An upload the output does not take
// leaves the snapshot in the editor, awaiting Send to PCM.
TEST(SnapshotRecall, OntoASoundNotKnownToBeOfItsAlgorithmTheWholeSoundGoesInsteadOfValues)
{
    // A register: bank 9, program 4 reads as R0 0.4 in the expected texts.
    const PCMLibraryPreset user{9, 4, "User", "Halls"};
    struct Case {
        std::string what;
        std::function<void(Fixture&)> arrange;
        bool selectsBase;
        std::string why;
    };
    const Case cases[] = {
        {"a factory base the device map does not know", [](Fixture& f) { f.editor.stored.erase({2, 15}); }, true,
         "the editor does not know which algorithm P2 1.5 holds"},
        {"a factory base of another algorithm", [](Fixture& f) { f.editor.stored[{2, 15}].algorithmID = 3; }, true,
         "P2 1.5 holds another algorithm than the Snapshot"},
        {"a register no dump tells of", [&](Fixture& f) { f.hold(2, "Warm", user); }, true,
         "the editor does not know which algorithm R0 0.4 holds"},
        {"a register dumped with another algorithm",
         [&](Fixture& f) {
             f.hold(2, "Warm", user);
             // This entry stands for the dump of the register. Without it, as in the case before,
             // the algorithm stays unknown, and that is the reason given.
             f.editor.stored[{9, 4}] = sound("Other");
             f.editor.stored[{9, 4}].algorithmID = 3;
         },
         true, "R0 0.4 holds another algorithm than the Snapshot"},
        {"a register dumped with a value that no single message may carry",
         [&](Fixture& f) {
             f.hold(2, "Warm", user);
             f.editor.stored[{9, 4}] = sound("Other");
             // The snapshot is {3, 0, 0, 0} and the register now {0, 0, 0, 9}. Index 0 also
             // differs but may go singly, so the reason names index 3.
             f.editor.stored[{9, 4}].type2Parameters[3] = 9;
         },
         true, "Type 2 #3 cannot go singly"},
        {"the base in place, differing in values that no single message may carry",
         [](Fixture& f) {
             // With the base in place no Program Change resets the device, so the snapshot is
             // compared with the sound in the editor and not with the stored base. Here that sound
             // holds 3 at index 3 where the snapshot holds 0.
             f.editor.starting = brightHall;
             f.context.sound->type2Parameters[3] = 3;
         },
         false, "Type 2 #3 cannot go singly"},
        {"the base in place, playing another algorithm",
         [](Fixture& f) {
             f.editor.starting = brightHall;
             f.context.sound->algorithmID = 3;
         },
         false, "the PCM plays another algorithm than the Snapshot"},
    };
    for (const auto& c : cases) {
        for (const bool taken : {true, false}) {
            SCOPED_TRACE(c.what + (taken ? ", taken" : ", not taken"));
            Fixture f;
            f.hold(2, "Warm", brightHall);
            f.editor.starting = smallRoom;
            // Runs after the defaults above so that a case can replace the base, the snapshot or
            // what the device holds.
            c.arrange(f);
            // Read after the case was arranged, which may have captured slot 2 anew.
            const PCMEffect snapshot = f.slots.snapshot(2)->effect;
            f.recall.recall(2, 2.0);
            ASSERT_EQ(f.editor.selections.size(), c.selectsBase ? 1u : 0u);
            if (c.selectsBase) {
                f.editor.selections[0].selected(std::nullopt);
                f.context.advance(f.context.sessionTimings.comparisonSnapshotBaseSettleDelay + 0.01);
            }
            EXPECT_TRUE(f.editor.frames.empty()) << "no single value goes";
            ASSERT_EQ(f.editor.uploads.size(), 1u);
            EXPECT_EQ(f.editor.uploads[0].sound, snapshot);
            EXPECT_EQ(f.editor.uploads[0].label, "Snapshot Warm");
            EXPECT_EQ(f.context.statuses.back(), "Sending Warm to the PCM whole: " + c.why + "…");
            EXPECT_EQ(f.context.logLines.back(), "Snapshot 3: " + c.why +
                                                     "; its whole sound goes as one Current Edit Buffer");
            ASSERT_TRUE(f.recall.isRunning()) << "the recall owns the device until the upload has gone";
            f.editor.uploads[0].done(taken);
            EXPECT_FALSE(f.recall.isRunning());
            EXPECT_TRUE(f.editor.patchLabels.empty()) << "the patches went with the whole sound";
            if (taken) {
                ASSERT_EQ(f.editor.adopted.size(), 1u);
                EXPECT_EQ(f.editor.adopted[0].sound, snapshot);
                EXPECT_EQ(f.slots.active(), 2);
                EXPECT_EQ(f.editor.awaitingSends, 0);
                EXPECT_EQ(f.context.statuses.back(), "Recalled Warm · " + c.why + ", so its whole sound went to the PCM.");
                EXPECT_EQ(f.context.logLines.back(), "Recalled comparison Snapshot 3: Warm");
            } else {
                // After a refused upload nothing is adopted, what was believed about the device is
                // dropped and the sound is marked as awaiting a send.
                EXPECT_TRUE(f.editor.adopted.empty());
                EXPECT_EQ(f.editor.forgottenBeliefs, 1);
                EXPECT_EQ(f.editor.awaitingSends, 1);
                EXPECT_EQ(f.context.statuses.back(), "Snapshot Warm is in the editor, but the PCM did not take it: " +
                                                         c.why +
                                                         ", and its whole sound was not sent. Send to PCM puts the "
                                                         "whole sound into the PCM.");
                EXPECT_EQ(f.context.logLines.back(), "Failed while applying comparison Snapshot 3");
            }
        }
    }
}

TEST(SnapshotRecall, AFailureStopsTheRecallAndForgetsWhichPresetTheDeviceHolds)
{
    struct Case {
        std::string what;
        std::function<void(Fixture&)> fail;
        std::string error;
    };
    // The three steps fail in the order a recall reaches them. A failed message puts its own label
    // before the error, giving Type 2 #4: timed out, while a frame that cannot be encoded passes
    // on its text alone.
    const Case cases[] = {
        {"the base's Program Change",
         [](Fixture& f) { f.editor.selections.back().selected(std::string("the port closed")); },
         "Snapshot Warm could not be sent: starting preset could not be selected: the port closed"},
        {"a message of the morph",
         [](Fixture& f) {
             f.editor.selections.back().selected(std::nullopt);
             f.context.advance(f.context.sessionTimings.comparisonSnapshotBaseSettleDelay);
             f.editor.frames.back().on.messageCompleted({{}, "Type 2 #4"}, std::string("timed out"), true);
         },
         "Snapshot Warm could not be sent: Type 2 #4: timed out"},
        {"a frame that cannot be encoded",
         [](Fixture& f) {
             f.editor.selections.back().selected(std::nullopt);
             f.context.advance(f.context.sessionTimings.comparisonSnapshotBaseSettleDelay);
             f.editor.frames.back().on.unencodable("value out of range");
         },
         "Snapshot Warm could not be sent: value out of range"},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The editor's starting preset stays empty, so the recall has to select the base first,
        // and each case finds a selection to complete.
        f.hold(0, "Warm", brightHall);
        f.recall.recall(0, 0);
        ASSERT_TRUE(f.recall.isRunning()) << c.what;
        c.fail(f);
        EXPECT_FALSE(f.recall.isRunning()) << c.what;
        EXPECT_EQ(f.context.alert, c.error) << c.what;
        EXPECT_EQ(f.editor.forgottenBeliefs, 1) << c.what;
        EXPECT_FALSE(f.slots.active()) << c.what;
        EXPECT_TRUE(f.editor.adopted.empty()) << c.what;
        EXPECT_EQ(f.context.logLines.back(), "Failed while applying comparison Snapshot 1") << c.what;
    }
}

TEST(SnapshotRecall, TheLatestRecallAskedForWhileAMessageIsOnTheWireTakesOverAfterTheFrame)
{
    Fixture f;
    f.hold(0, "First", brightHall);
    f.hold(1, "Second", brightHall);
    f.hold(2, "Third", brightHall);
    f.editor.starting = brightHall;
    f.recall.recall(0, 0);
    ASSERT_EQ(f.editor.frames.size(), 1u) << "the device holds the base: the morph starts at once";
    // The sound in the editor is the known start, so values need not be forced: for this snapshot
    // the first one goes from 0 to 1.
    EXPECT_FALSE(f.editor.frames[0].plan.forceAll);

    // Marks a message as being on the wire. That makes the following recalls wait, with room for
    // one only: the third takes the place of the second.
    f.fades.armWatchdog(Sender::snapshotMorph);
    f.recall.recall(1, 0);
    f.recall.recall(2, 0);
    EXPECT_EQ(f.context.statuses.back(), "Snapshot Third is queued behind the scalar frame already on the MIDI wire.");
    EXPECT_EQ(f.running().snapshot->name, "First");

    f.editor.finishFrame(f.context.now());
    ASSERT_TRUE(f.recall.isRunning());
    EXPECT_EQ(f.running().snapshot->name, "Third") << "the second was replaced while it waited";
    EXPECT_TRUE(f.editor.adopted.empty()) << "the superseded recall never completes";
    // The frame in flight carried the first snapshot to its target, so that sound becomes the
    // baseline; slot 0 holds value 1.
    EXPECT_EQ(f.context.record.baselines, std::vector<PCMEffect>{sound("First", 1)});
    EXPECT_EQ(f.editor.frames.size(), 2u);
    // Searched for in the whole log because the next recall may already have written further
    // lines. finishFrame reports one message made of F0 and F7, hence 2 bytes.
    EXPECT_NE(std::find(f.context.logLines.begin(), f.context.logLines.end(),
                        "Snapshot 1 (superseded) · sent 1 scalar message (2 bytes)"),
              f.context.logLines.end());

    f.editor.finishFrame(f.context.now());
    f.context.advance(metadataReplyQuietInterval(f.context.timings())); // no Failure: every value was taken
    EXPECT_FALSE(f.recall.isRunning());
    EXPECT_EQ(f.slots.active(), 2);
}

TEST(SnapshotRecall, AFrontPanelSelectionCancelsItAndSaysWhetherAMessageMayStillBeOnTheWire)
{
    struct Case {
        bool morphing;
        bool onWire;
    };
    for (const auto& c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        Fixture f;
        f.hold(0, "Warm", brightHall);
        // The starting preset picks the phase: with brightHall in place the frame goes at once,
        // with smallRoom the recall is still waiting for its Program Change when the selection
        // comes.
        f.editor.starting = c.morphing ? brightHall : smallRoom;
        f.recall.recall(0, 0);
        if (c.onWire)
            f.fades.armWatchdog(Sender::snapshotMorph);
        // The answer tells whether a message may still be on the wire, and here the armed watchdog
        // makes it true; a morph whose frame was handed over is not enough.
        EXPECT_EQ(f.recall.cancelForExternalSelection(4, 7), c.onWire);
        EXPECT_FALSE(f.recall.isRunning());
        EXPECT_EQ(f.editor.forgottenBeliefs, 1);
        EXPECT_EQ(f.context.logLines.back(),
                  "Cancelled Snapshot Warm because PCM externally selected bank 4, program 7");
        if (c.morphing) {
            // A message of the cancelled recall completes later: what waited for the wire goes on.
            EXPECT_FALSE(f.editor.frames.back().on.messageCompleted({{}, "Type 2 #0"}, std::nullopt, false));
            EXPECT_EQ(f.editor.wireLeftByEndedRecall, 1);
        }
    }
    // With no recall pending the call changes nothing, so what is believed about the device
    // survives.
    Fixture idle;
    EXPECT_FALSE(idle.recall.cancelForExternalSelection(4, 7));
    EXPECT_EQ(idle.editor.forgottenBeliefs, 0);
}

TEST(SnapshotRecall, OnlyAFailureForOneOfTheMorphsMessagesOnTheWireFailsIt)
{
    struct Case {
        bool morphing;
        bool onWire;
        PCMProductID product;
        bool addressesUs;
        std::string log;
    };
    const std::string stale = "Ignored stale PCM Failure outside an active Snapshot scalar write";
    // The first row is in the wrong phase, and each of the next three breaks one condition of the
    // morph: a message on the wire, the product it was meant for, and the address. Only the last
    // row meets them all.
    const Case cases[] = {
        {false, true, PCMProductID::pcm91, true, "Ignored stale PCM Failure while preparing Snapshot recall"},
        {true, false, PCMProductID::pcm91, true, stale},
        {true, true, PCMProductID::pcm90, true, stale},
        {true, true, PCMProductID::pcm91, false, stale},
        {true, true, PCMProductID::pcm91, true, "Failed while applying comparison Snapshot 1"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.hold(0, "Warm", brightHall);
        f.editor.starting = c.morphing ? brightHall : smallRoom;
        f.recall.recall(0, 0);
        if (c.onWire) {
            f.fades.armWatchdog(Sender::snapshotMorph);
            // While the base is being selected there is no frame yet, and back() on an empty list
            // is undefined. Where there is one, willSend hands over a real message, so the reply
            // has something to be matched with.
            if (!f.editor.frames.empty())
                f.editor.frames.back().on.willSend(
                    {PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::nonPatchable, 0,
                                                       false, 7),
                     "Type 2 #0"});
        }
        f.recall.failureReplyArrived(c.product, c.addressesUs);
        EXPECT_EQ(f.context.logLines.back(), c.log);
        // The first row is not logged as stale but still must not fail, because no value has gone
        // yet; the two conditions together hold for the last row alone.
        const bool fails = c.log != stale && c.morphing;
        EXPECT_EQ(f.recall.isRunning(), !fails) << c.log;
        if (fails) {
            EXPECT_EQ(f.context.alert,
                      "Snapshot Warm could not be sent: one of the parameter changes was not accepted");
        }
    }
}

} // namespace
} // namespace ostrel
