/*
 * Drives restores from the history to the device and checks the route each takes: a fade of single
 * values, an upload of the whole sound, or a program recall followed by the saved values. A test
 * starts a restore through the Fixture, completes the callbacks the fake host kept, and moves the
 * context's clock with `advance` to pass the settling waits. The outcome is read from the host's
 * `calls`, the context's statuses and errors, and whether the restore still owns the device. Later
 * tests build on the same history and restore to check queued Undo and Redo steps and the offer to
 * put an edited sound back.
 */
#include "../FakeSessionContext.h"
#include "FakeHistoryHost.h"

#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/HistoryRestore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

// With the defaults, sounds differ only in what is passed: "A" and "B" share algorithm 1 and the
// values 10, 20, 30, so a restore between them differs in name alone.
PCMEffect sound(const std::string& name, uint8_t algorithm = 1, std::vector<uint8_t> values = {10, 20, 30})
{
    PCMEffect effect;
    effect.name = name;
    effect.algorithmID = algorithm;
    for (uint8_t value : values)
        effect.type1Parameters.push_back(PCMParameterValue{false, value, 0});
    return effect;
}

EditorHistoryState stateOf(const PCMEffect& effect)
{
    EditorHistoryState state;
    state.effect = effect;
    return state;
}

// Bank 0, program 11 shows up in two notations below: "select 0 11" in the host's calls and "P0
// 1.1" in statuses and log lines.
const PCMLibraryPreset hallOnP0{0, 11, "Hall", ""};

// Members are built in the order they are declared, so the order matters: the history needs the
// context, the restore needs the history, and the recovery needs the restore. The one host is
// passed three times because it fills three roles.
struct Fixture {
    FakeSessionContext context;
    FakeHistoryHost editor;
    ObservableObject owner;
    EditHistory history{context};
    HistoryRestore restore{context, editor, editor, editor, history};
    EditedSoundRecovery recovery{owner, context, editor, editor, history, restore};

    Fixture()
    {
        // The members above are already constructed here, while the host's sound pointer was still
        // null, so none of their constructors may ask the host for its current state.
        editor.sound = &context.sound;
        context.sound = sound("A");
    }
    bool logged(const std::string& part) const
    {
        // Matches part of a line, so a test can check the reason given for a route without fixing
        // the rest of the log line.
        return std::any_of(context.logLines.begin(), context.logLines.end(),
                           [&](const auto& line) { return line.find(part) != std::string::npos; });
    }
};

// The rows set out how the route is chosen. An effectOnly restore fades when only values differ
// and uploads when the name does; a parametersOnly restore tolerates another name but not another
// algorithm. A fullContext restore needs a known program to select, and without one it stays in
// the editor.
TEST(HistoryRestore, TakesTheCheapestSafeRouteToTheDevice)
{
    // Each row starts from sound "A" on algorithm 1 with 10, 20, 30. The target with 21 in the
    // middle differs in one value, hence "(1)", while 1, 2, 3 differs in all three, hence "(3)".
    struct Case {
        const char* what;
        HistoryScope scope;
        PCMEffect target;
        std::function<void(Fixture&)> setUp;
        std::vector<std::string> calls;
    };
    const auto none = [](Fixture&) {};
    const Case cases[] = {
        {"one value differs", HistoryScope::effectOnly, sound("A", 1, {10, 21, 30}), none, {"fade Undo to A (1)"}},
        {"the name differs",
         HistoryScope::effectOnly,
         sound("B", 1, {10, 21, 30}),
         none,
         {"upload Undo · Current Edit Buffer B"}},
        {"the fade cannot start",
         HistoryScope::effectOnly,
         sound("A", 1, {10, 21, 30}),
         [](Fixture& f) { f.editor.fadeStarts = false; },
         {"fade Undo to A (1)", "upload Undo · Current Edit Buffer A"}},
        {"editing offline",
         HistoryScope::effectOnly,
         sound("A", 1, {10, 21, 30}),
         [](Fixture& f) { f.editor.onlineEdits = false; },
         {}},
        {"no destination", HistoryScope::effectOnly, sound("B", 2), [](Fixture& f) { f.editor.follows = false; }, {}},
        {"parameters of one algorithm",
         HistoryScope::parametersOnly,
         sound("B", 1, {1, 2, 3}),
         none,
         {"fade Undo to B (3)"}},
        {"parameters of another algorithm",
         HistoryScope::parametersOnly,
         sound("B", 2),
         none,
         {"upload Undo · Current Edit Buffer B"}},
        {"a context on a known program",
         HistoryScope::fullContext,
         sound("B", 2),
         [](Fixture& f) { f.context.record.restorable = hallOnP0; },
         {"select 0 11"}},
        {"a context nowhere", HistoryScope::fullContext, sound("B", 2), none, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.setUp(f);
        f.restore.apply(stateOf(c.target), c.scope, "Undo");
        // The whole list is compared, so an extra send fails a row just as a missing one does.
        EXPECT_EQ(f.editor.calls, c.calls) << c.what;
        EXPECT_EQ(f.context.sound, c.target) << c.what << ": the editor takes the state whatever the device does";
    }
    // The values are equal and only the name differs, which is enough to rule out a fade; the log
    // has to name that reason.
    Fixture renamed;
    renamed.restore.apply(stateOf(sound("B")), HistoryScope::effectOnly, "Undo");
    EXPECT_TRUE(renamed.logged("Undo · whole Current Edit Buffer because the preset name differs"));
    // No restorable program is set in this fixture, so there is nothing to select: the restore is
    // local and reported as both a status and an error.
    Fixture nowhere;
    nowhere.restore.apply(stateOf(sound("B", 2)), HistoryScope::fullContext, "Undo");
    EXPECT_EQ(nowhere.context.statuses.back(),
              "Undo restored locally, but the previous PCM program location is unknown.");
    EXPECT_EQ(nowhere.context.errors.size(), 1u);
}

// Follows a recall through its phases: the program is selected, it settles, and the saved values
// go. The restore owns the device from the selection until the values are finished.
TEST(HistoryRestore, AProgramRecallSelectsLetsTheProgramSettleThenWritesEverySavedValue)
{
    Fixture f;
    f.context.record.restorable = hallOnP0;
    f.editor.stored[{0, 11}] = sound("Hall", 2); // the program holds the restored sound's algorithm
    f.restore.apply(stateOf(sound("B", 2)), HistoryScope::fullContext, "Undo Load");
    ASSERT_EQ(f.editor.selections.size(), 1u);
    EXPECT_TRUE(f.restore.ownsDevice());

    // An empty optional means the program change succeeded; a string, as in a later test, carries
    // the failure.
    f.editor.selections[0](std::nullopt);
    EXPECT_EQ(f.editor.playing, hallOnP0);
    EXPECT_EQ(f.restore.programRecall()->phase, HistoryHardwareRestorePhase::settlingProgram);
    // Stops 0.01 short of the settling delay; the next 0.02 crosses it by 0.01. The pair ties the
    // write to the delay itself and not just to some later moment.
    f.context.advance(f.context.sessionTimings.historyProgramRecallSettleDelay - 0.01);
    EXPECT_EQ(f.editor.calls, std::vector<std::string>{"select 0 11"}) << "nothing is written while it settles";
    f.context.advance(0.02);
    // The start is "A", the sound the editor held before the restore. It is not what the selected
    // program holds, so the difference between A and B cannot decide what to write and every value
    // goes.
    EXPECT_EQ(f.editor.calls.back(), "transition Undo Load A -> B (every value)");

    // The 12 is only the count handed back by the transition. The status must repeat it as given;
    // the sounds here have three values.
    f.editor.transitionFinished(12);
    EXPECT_FALSE(f.restore.ownsDevice());
    EXPECT_EQ(f.context.statuses.back(), "Undo Load restored P0 1.1 with 12 exact scalar values and no readback.");
    f.context.advance(0.35);
    EXPECT_EQ(f.editor.calls.back(), "refresh metadata");
}

TEST(HistoryRestore, ARecallWhoseValuesDidNotAllGoEndsWithoutClaimingAnExactDevice)
{
    Fixture f;
    f.context.record.restorable = hallOnP0;
    f.editor.stored[{0, 11}] = sound("Hall", 2); // the program holds the restored sound's algorithm
    f.restore.apply(stateOf(sound("B", 2)), HistoryScope::fullContext, "Undo Load");
    f.editor.selections[0](std::nullopt);
    // Long enough to pass the settling delay, so the transition has been requested and its
    // callbacks are in the host.
    f.context.advance(1.0);
    ASSERT_TRUE(f.editor.transitionStillWanted && f.editor.transitionLeftValues);
    EXPECT_TRUE(f.editor.transitionStillWanted()) << "it waits while the device describes its parameters";
    const auto statuses = f.context.statuses.size();

    f.editor.transitionLeftValues();
    EXPECT_FALSE(f.restore.ownsDevice());
    // The transition asks this function whether to go on. Once the recall has ended it must answer
    // false, or values of an ended restore could still be written.
    EXPECT_FALSE(f.editor.transitionStillWanted());
    EXPECT_EQ(f.context.sound, sound("B", 2));
    EXPECT_EQ(f.context.statuses.size(), statuses) << "the transition tells what went";
    // A finished recall refreshes the metadata within 0.35, so a wait of 1.0 shows that this
    // ending schedules no refresh.
    f.context.advance(1.0);
    EXPECT_NE(f.editor.calls.back(), "refresh metadata");
}

TEST(HistoryRestore, AMapThatKnowsTheFactoryProgramLetsOnlyTheSavedChangesGo)
{
    Fixture f;
    f.context.record.restorable = hallOnP0;
    // With a proven sound for the program, the transition can start from "Hall" instead of the
    // editor's old sound, and "(every value)" disappears from the call.
    f.editor.provenFactory = sound("Hall", 2);
    f.editor.stored[{0, 11}] = sound("Hall", 2);
    f.restore.apply(stateOf(sound("B", 2)), HistoryScope::fullContext, "Undo Load");
    f.editor.selections[0](std::nullopt);
    f.context.advance(1.0);
    EXPECT_EQ(f.editor.calls.back(), "transition Undo Load Hall -> B");
}

// A saved value lands in the slot of the algorithm the program holds: onto a program not known to
// hold the restored sound's algorithm, or differing from it in a value no single message may
// carry, the whole sound goes once the device takes writes, and no value singly.
TEST(HistoryRestore, OntoAProgramNotKnownToHoldItsAlgorithmTheWholeSoundGoesInsteadOfValues)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        std::optional<std::string> why; // none: the saved values go
    };
    const Case cases[] = {
        {"nothing is known of the program", [](Fixture&) {}, "the editor does not know which algorithm P0 1.1 holds"},
        {"the program holds another algorithm",
         [](Fixture& f) {
             // The program holds algorithm 3 while the restored sound uses 2.
             f.editor.stored[{0, 11}] = sound("Hall", 3);
         },
         "P0 1.1 holds another algorithm than the restored sound"},
        {"a value known to differ cannot go singly",
         [](Fixture& f) {
             // Against the restored 10, 20, 30 both offsets 1 and 2 differ and both are inactive.
             // The reason names the first, "Type 1 #1", and counts the rest, which gives "1 other
             // values".
             f.editor.stored[{0, 11}] = sound("Hall", 2, {10, 21, 31});
             f.editor.inactiveType1 = {1, 2};
         },
         "Type 1 #1 and 1 other values cannot go singly"},
        {"only values that go singly differ",
         [](Fixture& f) {
             // Only offset 2 differs here, 31 against 30. Offset 1 is inactive but already holds
             // 20, so it needs no message of its own and the values may still go singly.
             f.editor.stored[{0, 11}] = sound("Hall", 2, {10, 20, 31});
             f.editor.inactiveType1 = {1};
         },
         std::nullopt},
    };
    for (const auto& c : cases)
        for (const bool taken : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (taken ? "" : ", the output fails the upload"));
            Fixture f;
            f.context.record.restorable = hallOnP0;
            // The editor's sound already has the restored sound's algorithm, so a route chosen by
            // comparing those two would miss the point: what counts is the algorithm of the
            // program.
            f.context.sound = sound("A", 2);
            // Longer than the first advance of 1.0, so the chosen route and its status can be
            // checked while the upload is still waiting; the second advance, of 1.5, lets it go.
            f.editor.writesWait = 1.5;
            c.setUp(f);
            f.restore.apply(stateOf(sound("B", 2)), HistoryScope::fullContext, "Undo Load");
            f.editor.selections[0](std::nullopt);
            f.context.advance(1.0);
            if (!c.why) {
                EXPECT_EQ(f.editor.calls.back(), "transition Undo Load A -> B (every value)");
                EXPECT_TRUE(f.editor.uploads.empty());
                // The values went through a transition, so there is no upload to complete and the
                // remaining checks do not apply.
                continue;
            }
            EXPECT_TRUE(f.logged("Undo Load · whole Current Edit Buffer because " + *c.why));
            EXPECT_EQ(f.context.statuses.back(), "Undo Load · sending the whole sound to P0 1.1: " + *c.why +
                                                     "; no Current Edit Buffer readback…");
            EXPECT_TRUE(f.editor.uploads.empty()) << "the device takes no write before the Program Change settled";
            EXPECT_TRUE(f.restore.ownsDevice());
            EXPECT_FALSE(f.restore.giveWayToARead(false)) << "no values wait for a description";
            f.context.advance(1.5);
            ASSERT_EQ(f.editor.uploads.size(), 1u);
            EXPECT_EQ(f.editor.calls.back(), "upload Undo Load · Current Edit Buffer B");
            // The recall ends when the upload goes out, but ownership passes straight to the
            // upload, so no other restore can slip in between.
            EXPECT_FALSE(f.restore.programRecall());
            EXPECT_TRUE(f.restore.ownsDevice()) << "the upload owns the device until it completes";
            f.editor.uploads[0].done(taken);
            EXPECT_FALSE(f.restore.ownsDevice());
            EXPECT_EQ(f.context.sound, sound("B", 2));
            if (taken) {
                EXPECT_EQ(f.context.statuses.back(), "Undo Load restored P0 1.1 with its whole sound and no readback.");
                EXPECT_FALSE(f.editor.soundAwaitsSend);
                continue;
            }
            EXPECT_EQ(f.context.statuses.back(),
                      "Undo Load restored the editor, but the PCM did not take it: " + *c.why +
                          ", and its whole sound was not sent. Send to PCM puts the whole "
                          "sound into the PCM.");
            EXPECT_EQ(f.context.errors.back(), "Undo Load is restored locally, but its Current Edit Buffer was not "
                                               "confirmed as sent to this hardware route.");
            // The editor keeps the restored sound after a failed upload, and the mark records that
            // the device does not have it yet.
            EXPECT_TRUE(f.editor.soundAwaitsSend);
        }
}

// Each way of ending a recall must make its pending program change harmless, whether the recall
// failed, was abandoned or was replaced. The expected status is the last one written before the
// late answer; abandoning writes none, so the recall's own first status remains.
TEST(HistoryRestore, ARecallThatEndedIgnoresItsLateCompletions)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> end;
        std::string status;
    };
    const Case cases[] = {
        {"the program change failed", [](Fixture& f) { f.editor.selections[0](std::string("Timed out")); },
         "Undo/Redo restored the editor locally, but hardware scalar synchronization failed."},
        {"a read took the device", [](Fixture& f) { f.restore.abandon(); },
         "Undo Load · selecting P0 1.1, then applying every saved scalar value without Read PCM…"},
        {"a newer restore went out",
         [](Fixture& f) { f.restore.apply(stateOf(sound("C")), HistoryScope::fullContext, "Redo Load"); },
         "Redo Load · selecting P0 1.1, then applying every saved scalar value without Read PCM…"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.context.record.restorable = hallOnP0;
        f.restore.apply(stateOf(sound("B", 2)), HistoryScope::fullContext, "Undo Load");
        c.end(f);
        const auto statuses = f.context.statuses.size();
        // In the failure row this is the second call of the same completion. In the row with a
        // newer restore, the newer recall's own completion is selections[1], which stays open.
        f.editor.selections[0](std::nullopt); // the first recall's program change lands late
        f.context.advance(1.0);
        EXPECT_EQ(f.context.statuses.size(), statuses) << c.what;
        EXPECT_EQ(f.context.statuses.back(), c.status) << c.what;
        // The callback slot is filled only when a transition is requested, so an empty one proves
        // that none was.
        EXPECT_FALSE(f.editor.transitionFinished) << c.what << ": no saved values go for an ended recall";
    }
}

TEST(HistoryRestore, AnUploadHoldsTheNextStepUntilTheDeviceConfirmedAndSettled)
{
    Fixture f;
    f.restore.uploadEffect(sound("B", 2), "Undo", "Undo restored.", true);
    ASSERT_TRUE(f.restore.uploadID());
    f.restore.uploadEffect(sound("C", 2), "Redo", "Redo restored.", true);
    // Completions are matched to their upload: the first one must neither release the device nor
    // announce "Undo restored." while the second is on its way.
    f.editor.uploads[0].done(true); // the older upload's confirmation
    EXPECT_TRUE(f.restore.uploadID()) << "the newer upload still owns the device";
    EXPECT_TRUE(f.context.statuses.empty());

    f.editor.uploads[1].done(false);
    EXPECT_FALSE(f.restore.ownsDevice());
    EXPECT_EQ(f.context.errors.back(), "Redo is restored locally, but its Current Edit Buffer was not confirmed as "
                                       "sent to this hardware route.");
    // A failed upload leaves nothing to settle, so the time stays in the past and the next step
    // need not wait.
    EXPECT_LT(f.restore.uploadSettlesAt(), f.context.now());

    f.restore.uploadEffect(sound("B", 2), "Undo", "Undo restored.", true);
    f.editor.uploads[2].done(true);
    // Only a confirmed upload starts the settling wait, counted from the moment of the
    // confirmation.
    EXPECT_EQ(f.restore.uploadSettlesAt(), f.context.now() + f.context.sessionTimings.historyUploadSettleDelay);
    EXPECT_EQ(f.context.statuses.back(), "Undo restored.");
    f.context.advance(0.35);
    EXPECT_EQ(f.editor.calls.back(), "refresh metadata");
}

TEST(HistoryRestore, UndoWaitsForACreativeActionOrARecallAndKeepsItsStep)
{
    for (const bool creative : {true, false}) {
        Fixture f;
        f.history.record(stateOf(sound("A")), stateOf(sound("B", 2)), HistoryScope::effectOnly, "Edit", "");
        // Recording a step does not change the edited sound, so the test puts the step's result
        // into the editor itself.
        f.context.sound = sound("B", 2);
        if (creative) {
            f.editor.creativePending = true;
        } else {
            f.context.record.restorable = hallOnP0;
            // The program change is left unanswered, so the recall is still running when the Undo
            // is asked for.
            f.restore.apply(stateOf(sound("B", 2)), HistoryScope::fullContext, "Redo Load");
        }
        f.restore.applyStep(true);
        EXPECT_EQ(f.context.statuses.back(),
                  "Wait for the pending PCM state read or Creative action to finish before using Undo.");
        // The refused Undo must leave the step in the list, so that the user can ask again later.
        EXPECT_EQ(f.history.undoEntries().size(), 1u);
        EXPECT_EQ(f.context.sound, sound("B", 2));
    }
}

// The device refuses a value of a step's fade: an Undo or a Redo goes back to the list it came
// from, a step recorded for the restore (Revert) is gone, and a restore of neither keeps the history.
TEST(HistoryRestore, AStepWhoseFadeTheDeviceRefusedStaysWhereTheDeviceIs)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> apply;
        size_t undo;
        size_t redo;
    };
    const Case cases[] = {
        {"an Undo", [](Fixture& f) { f.restore.applyStep(true); }, 1, 0},
        {"a Redo",
         [](Fixture& f) {
             f.restore.applyStep(true);
             // Drops the refusal of the Undo that prepared this case, so that exactly one entry
             // remains and it belongs to the Redo.
             f.editor.fadeRefusals.clear();
             f.context.sound = sound("A", 1, {10, 20, 30});
             f.restore.applyStep(false);
         },
         0, 1},
        {"a recorded restore",
         [](Fixture& f) {
             f.restore.recordAndApplySound(sound("A", 1, {10, 20, 30}), "Revert to Loaded Preset", "revert:");
         },
         1, 0},
        {"a restore of neither",
         [](Fixture& f) {
             f.restore.apply(stateOf(sound("A", 1, {10, 20, 30})), HistoryScope::effectOnly, "Restore");
         },
         1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Old and new sound share name and algorithm and differ only in 20 against 25. That keeps
        // the restore on the fade route, the one that can be refused value by value.
        f.history.record(stateOf(sound("A", 1, {10, 20, 30})), stateOf(sound("A", 1, {10, 25, 30})),
                         HistoryScope::effectOnly, "Edit", "");
        f.context.sound = sound("A", 1, {10, 25, 30});
        c.apply(f);
        ASSERT_EQ(f.editor.fadeRefusals.size(), 1u);
        // A restore without a step of its own may pass an empty function, and calling an empty
        // std::function throws.
        if (f.editor.fadeRefusals[0])
            f.editor.fadeRefusals[0]();
        // For the Undo the lists go from 1 and 0 to 0 and 1 when it is applied, and the refusal
        // turns them back to 1 and 0. The recorded restore first makes a second undo entry, which
        // the refusal removes.
        EXPECT_EQ(f.history.undoEntries().size(), c.undo);
        EXPECT_EQ(f.history.redoEntries().size(), c.redo);
    }
}

TEST(HistoryRestore, ASoundEditIsRecordedInTheEditorsContextAndItsUndoBringsBackTheSnapshot)
{
    Fixture f;
    f.editor.activeSlot = 2;
    f.context.sound = sound("B"); // the edit is in the editor already
    f.restore.recordSoundEdit(sound("A"), sound("B"), "Edit Mix", "mix", HistoryScope::parametersOnly);
    ASSERT_EQ(f.history.undoEntries().size(), 1u);
    const auto& entry = f.history.undoEntries()[0];
    EXPECT_EQ(entry.before.effect, sound("A"));
    EXPECT_EQ(entry.before.activeComparisonSnapshotSlot, 2);
    EXPECT_EQ(entry.after.effect, sound("B"));
    EXPECT_FALSE(entry.after.activeComparisonSnapshotSlot) << "an edited sound is no snapshot";
    EXPECT_EQ(entry.scope, HistoryScope::parametersOnly);
    EXPECT_EQ(entry.coalescingKey, "mix");
    EXPECT_EQ(f.context.deviceBusyChanges, 1);

    // Before and after are equal, so no step is made, the call returns false and the count of busy
    // changes stays at 1.
    EXPECT_FALSE(f.restore.record(stateOf(sound("B")), stateOf(sound("B")), HistoryScope::effectOnly, "Edit", "x"));
    EXPECT_EQ(f.context.deviceBusyChanges, 1) << "nothing recorded, nothing to tell";
    EXPECT_EQ(f.restore.currentStateWith(sound("C")).effect, sound("C"));
    EXPECT_FALSE(f.restore.currentStateWith(sound("C")).activeComparisonSnapshotSlot);
}

TEST(HistoryRestore, EachLoadIsAStepOfItsOwnOverTheWholeContext)
{
    Fixture f;
    f.editor.activeSlot = 2;
    // Taken before the load changes anything, while slot 2 is still active. recordLoad reads the
    // state after the load from the editor itself, so the new sound must be in place before it is
    // called.
    const EditorHistoryState before = f.restore.currentState();
    f.context.sound = sound("B");
    f.editor.activeSlot.reset();
    f.restore.recordLoad(before, "Load B");
    f.context.sound = sound("C");
    f.restore.recordLoad(stateOf(sound("B")), "Load C");

    ASSERT_EQ(f.history.undoEntries().size(), 2u) << "two loads, two undo steps";
    const auto& first = f.history.undoEntries()[0];
    EXPECT_EQ(first.scope, HistoryScope::fullContext);
    EXPECT_EQ(first.before.activeComparisonSnapshotSlot, 2);
    EXPECT_EQ(first.after.effect, sound("B"));
    EXPECT_EQ(f.history.undoEntries()[1].after.effect, sound("C"));
    // Different keys keep two loads in a row from being merged into one step.
    EXPECT_NE(first.coalescingKey, f.history.undoEntries()[1].coalescingKey);
}

// ---- The offer to put the edited sound back

PCMStateRecovery offered(Fixture& f, std::optional<PCMLibraryPreset> base = hallOnP0)
{
    // Returns the offer by value, so a test still holds it after the pending one is dismissed or
    // replaced. Nothing may be pending beforehand, because a standing offer is not replaced.
    f.recovery.offer(PCMStateRecovery::Reason{}, sound("Edited"), sound("Hall"), base, "Mix");
    return *f.recovery.pending().get();
}

// Three edits, B, C and D, each a step of its own.
void recordThreeSteps(Fixture& f)
{
    // Each step starts where the one before ended, A to B, B to C, C to D. The last argument is
    // the coalescing key, different for each step so that they stay three entries.
    std::string from = "A";
    for (const std::string to : {"B", "C", "D"}) {
        f.history.record(stateOf(sound(from)), stateOf(sound(to)), HistoryScope::effectOnly, "Edit " + to, to);
        from = to;
    }
}

// The labels of the Undo and Redo steps applied so far, in order.
std::vector<std::string> stepsShown(const Fixture& f)
{
    std::vector<std::string> shown;
    for (const auto& status : f.context.statuses)
        if (status.rfind("Undo Edit", 0) == 0 || status.rfind("Redo Edit", 0) == 0)
            shown.push_back(status);
    return shown;
}

TEST(HistoryRestore, QueuedStepsRunOneByOneAsTheDeviceSettles)
{
    Fixture f;
    recordThreeSteps(f);
    f.context.settled = false;
    f.restore.enqueue(true);
    f.restore.enqueue(true);
    EXPECT_TRUE(stepsShown(f).empty()) << "the device is still taking the last change";
    EXPECT_EQ(f.history.queuedSteps().size(), 2u);

    f.context.settled = true;
    f.context.advance(0.05);
    EXPECT_EQ(stepsShown(f), (std::vector<std::string>{"Undo Edit D"}));
    // The device was settled for the whole 0.05 and yet one step went: a step is followed by a new
    // check, so the second stays queued while the device is busy.
    f.context.settled = false; // the first step's restore keeps the device busy
    f.context.advance(1.0);
    EXPECT_EQ(stepsShown(f).size(), 1u);
    f.context.settled = true;
    f.context.advance(0.05);
    EXPECT_EQ(stepsShown(f), (std::vector<std::string>{"Undo Edit D", "Undo Edit C"}));
    EXPECT_TRUE(f.history.queuedSteps().empty());
    ASSERT_EQ(f.history.undoEntries().size(), 1u);
    EXPECT_EQ(f.history.undoEntries()[0].name, "Edit B");

    // A device that never settles: the steps are dropped at their deadline, never applied late.
    f.context.settled = false;
    f.restore.enqueue(false);
    // Passes the deadline of the queued Redo while the device is still busy. Settling afterwards
    // must not bring it back, so the number of shown steps stays at 2.
    f.context.advance(5.1);
    EXPECT_TRUE(f.history.queuedSteps().empty());
    f.context.settled = true;
    f.context.advance(1.0);
    EXPECT_EQ(stepsShown(f).size(), 2u);
}

// A position is the number of steps left applied. With three recorded, 3 is where the editor
// stands, 0 undoes all of them and 1 leaves only "Edit B"; 4, 5 and -1 lie outside the list and
// queue nothing.
TEST(HistoryRestore, MovingInTheListQueuesOneStepPerEntryAndANewEditDropsThem)
{
    struct Case {
        int position;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {0, {"Undo Edit D", "Undo Edit C", "Undo Edit B"}},
        {1, {"Undo Edit D", "Undo Edit C"}},
        {3, {}},
        {4, {}},
        {-1, {}},
        {5, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        recordThreeSteps(f);
        f.restore.moveTo(c.position);
        f.context.advance(1.0);
        EXPECT_EQ(stepsShown(f), c.shown) << c.position;
    }

    Fixture f;
    recordThreeSteps(f);
    // Two undos leave one step applied, so moving to 3 needs two redos, in the order in which the
    // edits were made.
    f.restore.applyStep(true);
    f.restore.applyStep(true);
    f.restore.moveTo(3); // forward to the end: two redo steps
    f.context.advance(1.0);
    EXPECT_EQ(stepsShown(f),
              (std::vector<std::string>{"Undo Edit D", "Undo Edit C", "Redo Edit C", "Redo Edit D"}));

    // Keeps the three queued undos waiting, so the new edit arrives while they are still in the
    // queue.
    f.context.settled = false;
    f.restore.moveTo(0);
    EXPECT_EQ(f.history.queuedSteps().size(), 3u);
    f.history.record(stateOf(sound("D")), stateOf(sound("E")), HistoryScope::effectOnly, "Edit E", "E");
    EXPECT_TRUE(f.history.queuedSteps().empty()) << "a new edit is not undone by steps asked before it";
    f.context.settled = true;
    f.context.advance(1.0);
    // The four statuses from before are the only ones: the dropped steps do not run once the
    // device settles.
    EXPECT_EQ(stepsShown(f).size(), 4u);
}

TEST(EditedSoundRecovery, AnAnswerToAnOlderOfferChangesNothing)
{
    Fixture f;
    const PCMStateRecovery stale = offered(f);
    f.recovery.dismiss(stale.id);
    // Offering again gives the question a new id, which is how an answer to the old one is told
    // apart.
    f.recovery.reoffer(stale);
    const PCMStateRecovery current = *f.recovery.pending().get();
    EXPECT_NE(current.id, stale.id);
    f.recovery.reoffer(stale); // one question stands at a time
    EXPECT_EQ(f.recovery.pending().get()->id, current.id);

    // Every possible answer is tried with the old offer. None may clear the current question, send
    // anything or change the sound.
    f.recovery.restoreToPCM(stale);
    f.recovery.keepOfflineSound(stale.id);
    f.recovery.keepPCMState(stale.id);
    f.recovery.dismiss(stale.id);
    EXPECT_EQ(f.recovery.pending().get(), current);
    EXPECT_TRUE(f.editor.calls.empty());
    EXPECT_EQ(f.context.sound, sound("A"));

    // Keeping the state of the PCM closes the question and leaves the editor's sound as it is.
    f.recovery.keepPCMState(current.id);
    EXPECT_FALSE(f.recovery.pending().get());
    EXPECT_EQ(f.context.sound, sound("A"));
}

TEST(EditedSoundRecovery, RestoreToPCMWhileTheEditorIsBusyLeavesTheSameQuestion)
{
    Fixture f;
    const PCMStateRecovery recovery = offered(f);
    f.context.editable = false;
    f.recovery.restoreToPCM(*f.recovery.pending().get()); // the alert hands in the offer itself
    // The refusal comes before anything is cleared or recorded, so the offer still stands and the
    // history stays empty.
    EXPECT_EQ(f.recovery.pending().get(), recovery);
    EXPECT_EQ(f.context.statuses.back(),
              "Wait for the pending PCM state read or Creative action to finish, then choose Restore to PCM again.");
    EXPECT_TRUE(f.history.undoEntries().empty());
}

TEST(EditedSoundRecovery, RestoreToPCMRecallsTheBaseFirstThenSendsTheWholeSound)
{
    Fixture f;
    // The device plays another program than the offer's base, so the base has to be selected
    // before the edited sound can go.
    f.editor.playing = PCMLibraryPreset{1, 3, "Room", ""};
    f.recovery.restoreToPCM(offered(f));
    EXPECT_FALSE(f.recovery.pending().get());
    // The sound is put on hold before the program change. During the hold the host reports that
    // the device does not follow, so the restore into the editor sends nothing to the program
    // still playing.
    EXPECT_EQ(f.editor.calls, (std::vector<std::string>{"hold sound", "select 0 11"}));
    ASSERT_EQ(f.history.undoEntries().size(), 1u);
    EXPECT_EQ(f.history.undoEntries()[0].name, "Restore Edited Sound");
    EXPECT_EQ(f.context.sound, sound("Edited"));

    f.editor.selections[0](std::nullopt);
    f.context.advance(f.context.sessionTimings.programChangeWriteSettle);
    // The release has to come before the upload, since a held sound counts as having no
    // destination.
    EXPECT_EQ(f.editor.calls, (std::vector<std::string>{"hold sound", "select 0 11", "release sound",
                                                        "upload Restore Edited Sound · Current Edit Buffer Edited"}));
}

TEST(EditedSoundRecovery, RestoreToPCMOnTheProgramTheDevicePlaysWritesOnlyTheDifference)
{
    Fixture f;
    // The name matches the offered sound and only the values differ, 1, 1, 1 against 10, 20, 30.
    // That allows a fade of three values; another name would call for the whole sound.
    f.context.sound = sound("Edited", 1, {1, 1, 1});
    f.editor.playing = hallOnP0;
    f.recovery.restoreToPCM(offered(f));
    EXPECT_EQ(f.editor.calls, (std::vector<std::string>{"fade Restore Edited Sound to Edited (3)"}));
    ASSERT_EQ(f.context.record.baselines.size(), 1u);
    EXPECT_EQ(f.context.record.baselines[0].name, "Hall") << "edits count against the program's sound";
    EXPECT_EQ(f.history.undoEntries().size(), 1u);
}

} // namespace
} // namespace ostrel
