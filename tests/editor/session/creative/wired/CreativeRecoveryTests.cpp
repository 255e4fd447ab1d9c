/*
 * Sets up Creative actions inside a session at a chosen phase, reports a failure or interruption
 * to them, and checks what the editor is left with. FailingAction does the common set-up: it holds
 * a start sound, captures the state, begins a transaction from it and then puts a different sound
 * in the editor, so the sound found afterwards shows whether a restore took place. The outcome
 * turns on whether the action records history and whether its captured state can be put back. The
 * last test needs no transaction: there the action still waits for its start-up state read, and
 * the read's token links the two.
 */
#include "CreativeTestSupport.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include "reading/wired/ReadsOf.h"

namespace ostrel {
namespace {
using namespace sessiontest;

// A Random FX action that started on P0 1.2 (or, without `exactStart`, from a sound the device
// cannot be put back into) and has put the picked sound into the editor.
struct FailingAction {
    CreativeHarness h;
    // Refers into h, so h has to stay declared above it; the members below and the constructor
    // body all work on that one session.
    EditorSession& s = h.s();
    PCMEffect start = effectNamed("Start");
    PCMEffect picked = effectNamed("Picked", 2);
    EditorHistoryState before;
    UUID id;

    FailingAction(bool recordsHistory, CreativeRandomPhase phase, bool exactStart = true)
    {
        h.hold(factorySlot(0, 12), start);
        // Captured after hold and before the picked sound is set, so it names slot P0 1.2 and the
        // start sound as the place to return to.
        before = partsOf(s).history.historyRestore().currentState();
        // The captured state keeps its effect but no longer says which preset the editor or the
        // device had. That is enough to rule out a restore even when the action records history.
        if (!exactStart) {
            before.loadedLibraryPreset.reset();
            before.currentDevicePreset.reset();
        }
        id = beginCreativeTransaction(s, CreativeRandomKind::randomFX, before, recordsHistory);
        // A new transaction is still loading its preset, so only the later phase needs a call to
        // move it on.
        if (phase == CreativeRandomPhase::applyingFinalScalars)
            partsOf(s).creative.actions().beginFinalState(id);
        // Set last, so that finding the start sound again can only be the result of a restore.
        s.setEffect(picked);
    }
};

// With Undo the refused final state restores the start (on the emulator, CreativeRecoveryE2ETests);
// an action started without a pre-state read keeps the picked sound and says how to recover.
TEST(CreativeRecovery, ARefusedFinalStateRestoresTheStartWhenItHasOne)
{
    {
        FailingAction a(false, CreativeRandomPhase::applyingFinalScalars);
        // A scalar transition is left pending on purpose: ending the action has to release it too,
        // or the session would still count as waiting for the device.
        partsOf(a.s).transitions.knownScalarTransitions().own(PendingKnownScalarTransition{a.s.makeToken()});
        partsOf(a.s).creative.actions().failFinalState(a.id, "PCM returned Failure for one of the scalar values");
        EXPECT_FALSE(partsOf(a.s).creative.actions().transaction());
        EXPECT_FALSE(partsOf(a.s).transitions.knownScalarTransitions().pending());
        EXPECT_FALSE(partsOf(a.s).creative.actions().isBusy());
        const std::string head =
            "Random FX final scalar state was not accepted (PCM returned Failure for one of the scalar values). ";
        // Nothing was captured for Undo, so the picked sound stays and the error text has to tell
        // the user how to recover.
        EXPECT_EQ(a.s.effect(), a.picked);
        EXPECT_EQ(a.s.errorText(), head + "It started without a pre-state read, so no automatic restore or first "
                                          "Undo is available; reload a preset to recover.");
        EXPECT_TRUE(logContains(a.s, "Random FX stopped without pre-state recovery after scalar failure"));
    }

    // A report for another or an earlier action, or before the final state, changes nothing.
    FailingAction late(true, CreativeRandomPhase::applyingFinalScalars);
    // The phase is right but the token is a fresh one, so the ID alone makes this report miss.
    partsOf(late.s).creative.actions().failFinalState(late.s.makeToken(), "late");
    EXPECT_TRUE(partsOf(late.s).creative.actions().transaction());
    // The reverse case: the ID is right but the preset is still loading, so a final-state failure
    // cannot apply yet and no error is shown.
    FailingAction loading(true, CreativeRandomPhase::loadingPreset);
    partsOf(loading.s).creative.actions().failFinalState(loading.id, "early");
    EXPECT_TRUE(partsOf(loading.s).creative.actions().transaction());
    EXPECT_FALSE(loading.s.errorText());

    // With its output gone the final state cannot go out: the action ends instead of hanging.
    FailingAction unplugged(true, CreativeRandomPhase::loadingPreset);
    // The output goes away after the action began and before its preset is reported loaded, so the
    // step that would send the final scalars finds no destination.
    unplugged.s.transport().selectDestination(std::nullopt);
    partsOf(unplugged.s).creative.actions().presetLoaded(unplugged.id, false, {}, 0);
    EXPECT_FALSE(partsOf(unplugged.s).creative.actions().transaction());
    // The same failure wording as for a refused state, with the disconnect as the reason in
    // brackets. This action records history, so the ending announces a restore instead of asking
    // for a reload.
    EXPECT_EQ(unplugged.s.errorText(),
              "Random FX final scalar state was not accepted (MIDI Output disconnected before "
              "the final scalar values could be sent). The editor is restoring the exact state "
              "from before the action.");
}

// recoverAfterReadFailure takes a failure only if both the read's token and its load generation
// are the ones the action expects, and its result says whether it did. A true result does not
// promise a restore: an action without an exact start also takes the failure, but keeps the picked
// sound.
TEST(CreativeRecovery, AReadFailureEndsOnlyTheActionWhoseReadFailed)
{
    struct Arranged {
        UUID token;
        uint64_t generation = 0;
    };
    // The action's load is in flight, the device took its Program Change and its read runs.
    const auto arrange = [](FailingAction& a) {
        // The generation comes first because the recall, the read and the transaction are all tied
        // to it; expectRead then stores the pair that a later failure has to match.
        auto& generations = partsOf(a.s).reading.generations();
        const uint64_t generation = generations.startLoad();
        generations.commitRecall(generation, PCMLibraryPreset{2, 5, "Target", "Hall"});
        generations.readStarted(generation);
        ReadsOf(a.s).setToken(a.s.makeToken());
        partsOf(a.s).creative.actions().bindTransaction(a.id, factorySlot(1, 3), 1, generation);
        partsOf(a.s).creative.actions().expectRead(generation, ReadsOf(a.s).token());
        // The token was set a few lines up, so dereferencing it is valid here.
        return Arranged{*ReadsOf(a.s).token(), generation};
    };
    {
        FailingAction a(true, CreativeRandomPhase::loadingPreset);
        const auto [token, generation] = arrange(a);
        // Three near misses, each with one part wrong: the next generation, another token, and no
        // generation at all. With generation 1 in flight, for example, a report for 2 is turned
        // down.
        EXPECT_FALSE(partsOf(a.s).creative.actions().recoverAfterReadFailure(token, generation + 1, "timed out"));
        EXPECT_FALSE(partsOf(a.s).creative.actions().recoverAfterReadFailure(a.s.makeToken(), generation, "timed out"));
        EXPECT_FALSE(partsOf(a.s).creative.actions().recoverAfterReadFailure(token, std::nullopt, "timed out"));
        EXPECT_TRUE(partsOf(a.s).creative.actions().transaction());

        // The exact pair is accepted, and the start sound is back in the editor as soon as the
        // call returns, although the message speaks of a restore still under way.
        EXPECT_TRUE(partsOf(a.s).creative.actions().recoverAfterReadFailure(token, generation, "timed out"));
        EXPECT_EQ(a.s.effect(), a.start);
        EXPECT_EQ(a.s.errorText(),
                  "Random FX could not read its selected preset (timed out). The editor is restoring the "
                  "exact state from before the action.");
    }
    {
        // Started with Undo, but its start can no longer be put back exactly.
        FailingAction a(true, CreativeRandomPhase::loadingPreset, false);
        const auto [token, generation] = arrange(a);
        EXPECT_TRUE(partsOf(a.s).creative.actions().recoverAfterReadFailure(token, generation, "timed out"));
        EXPECT_EQ(a.s.effect(), a.picked);
        EXPECT_EQ(a.s.readStatus(), "Random FX stopped because its selected preset could not be read.");
        // Stops the test on an empty error text, since the next line dereferences it.
        ASSERT_TRUE(a.s.errorText());
        EXPECT_TRUE(a.s.errorText()->ends_with("reload a preset to recover a known state.")) << *a.s.errorText();
        EXPECT_FALSE(partsOf(a.s).reading.generations().inFlight()) << "its read lane is cancelled";
        EXPECT_TRUE(logContains(a.s, "Random FX stopped without pre-state recovery after read failure"));
    }
}

TEST(CreativeRecovery, MissingRangesEndTheActionWhileItLoads)
{
    for (const bool records : {true, false}) {
        SCOPED_TRACE(records ? "with Undo" : "without Undo");
        FailingAction a(records, CreativeRandomPhase::loadingPreset);
        // A failure reported under another ID must leave the action running; the assertion stops
        // the test otherwise, as the next call would then prove nothing.
        partsOf(a.s).creative.actions().recoverAfterMetadataFailure(a.s.makeToken(), "other");
        ASSERT_TRUE(partsOf(a.s).creative.actions().transaction());
        partsOf(a.s).creative.actions().recoverAfterMetadataFailure(
            a.id, "the PCM did not provide live 0x16 ranges for the selected algorithm");
        EXPECT_FALSE(partsOf(a.s).creative.actions().transaction());
        EXPECT_EQ(a.s.effect(), records ? a.start : a.picked);
        ASSERT_TRUE(a.s.errorText());
        // A search backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with this sentence, and anything else yields npos.
        EXPECT_EQ(a.s.errorText()->rfind("Random FX could not read authoritative parameter ranges (the PCM did not "
                                         "provide live 0x16 ranges for the selected algorithm). ",
                                         0),
                  0u);
        // The advice to reload belongs only to the action without Undo; with Undo the text must
        // not end that way.
        EXPECT_EQ(a.s.errorText()->ends_with("Reload a preset to recover a known state."), !records);
    }
}

TEST(CreativeRecovery, AFrontPanelProgramChangePutsTheEditorBackLocally)
{
    FailingAction noUndo(false, CreativeRandomPhase::applyingFinalScalars);
    // There is no state to go back to, so the action ends at once and the picked sound stays.
    partsOf(noUndo.s).creative.actions().cancelFinalStateForExternalProgramChange();
    EXPECT_FALSE(partsOf(noUndo.s).creative.actions().transaction());
    EXPECT_EQ(noUndo.s.effect(), noUndo.picked);
    EXPECT_TRUE(logContains(noUndo.s, "Cancelled no-Undo Creative final state for an external Program Change"));

    CreativeHarness h;
    auto& s = h.s();
    const PCMEffect start = effectNamed("Start");
    const auto r0 = PCMLibraryPreset{9, 4, "Mine", "User register"};
    h.hold(r0, start);
    // The same register preset is both the loaded one and the confirmed one, so the cancel has to
    // bring back two separate facts.
    partsOf(s).identity.soundIdentity().setConfirmedRegisterSnapshotPreset(r0);
    // This is a copy: filling slot 3 has no effect on the session until restore hands the whole
    // set back.
    auto slots = partsOf(s).snapshots.comparisonSnapshots().snapshots();
    slots[3] = PCM91ComparisonSnapshot{};
    slots[3]->id = s.makeToken();
    partsOf(s).snapshots.comparisonSnapshots().restore("Set", slots);
    partsOf(s).snapshots.comparisonSnapshots().setActiveSlot(3);
    // Taken once slot 3 is filled and active, so the state includes the snapshot's ID as well as
    // its slot number.
    const EditorHistoryState before = partsOf(s).history.historyRestore().currentState();
    partsOf(s).creative.actions().beginFinalState(
        beginCreativeTransaction(s, CreativeRandomKind::wildFX, before, true));
    // The action moved on: another preset and sound, no snapshot.
    s.setEffect(effectNamed("Picked", 2));
    // Every part that is compared below is moved away from its old value first, so equality cannot
    // come from something left untouched.
    partsOf(s).identity.soundIdentity().setLoadedLibraryPreset(factorySlot(4, 4));
    partsOf(s).identity.soundIdentity().setDevicePreset(factorySlot(4, 4));
    partsOf(s).identity.soundIdentity().setConfirmedRegisterSnapshotPreset(std::nullopt);
    partsOf(s).snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
    // Counted after the set-up, so the comparison below covers only what the cancel itself sends.
    const size_t sent = h.wire->sentSysEx().size();

    partsOf(s).creative.actions().cancelFinalStateForExternalProgramChange();
    EXPECT_EQ(partsOf(s).history.historyRestore().currentState(), before);
    // Checked on its own because the history state carries only an ID for the confirmed register
    // preset, not the whole preset.
    EXPECT_EQ(partsOf(s).identity.soundIdentity().confirmedRegisterSnapshotPreset(), r0);
    EXPECT_EQ(h.wire->sentSysEx().size(), sent) << "nothing goes to the device";
    EXPECT_TRUE(h.programChanges().empty());
    EXPECT_TRUE(partsOf(s).creative.actions().transaction()) << "the supersession that follows retires it";
    EXPECT_TRUE(logContains(s, "Cancelled Creative final-state confirmation and restored its pre-state locally for an "
                               "external Program Change"));
}

TEST(CreativeRecovery, AFailedStartupStateReadEndsTheActionThatAskedForIt)
{
    {
        CreativeHarness h;
        auto& s = h.s();
        const UUID token = ReadsOf(s).arm(std::nullopt, std::nullopt, false);
        // The read is armed but no action carries its token yet, so the failure is not claimed and
        // the call returns false.
        EXPECT_FALSE(partsOf(s).reading.actionStateReads().failed(token, "no reply")) << "nobody waits for it";
        const StartupCreativeRandomDecision decision{s.makeToken(), "Wild FX"};
        // The action carries the token of the armed read. The same report that was turned down
        // above now finds its owner.
        partsOf(s).creative.actions().askAtStartup(
            PendingStartupCreativeRandomAction{decision, CreativeRandomKind::wildFX, 0, {}, token});
        EXPECT_TRUE(partsOf(s).reading.actionStateReads().failed(token, "no reply"));
        EXPECT_FALSE(partsOf(s).creative.actions().startupAction());
        // The read is retired along with the action, yet its reply may still arrive, so the quiet
        // wait has to keep allowing for it.
        EXPECT_FALSE(ReadsOf(s).token());
        EXPECT_TRUE(partsOf(s).reading.quiescence().retiredReadMayAnswer());
        EXPECT_EQ(s.readStatus(), "Wild FX was not started because its requested startup-state read failed.");
        EXPECT_EQ(s.errorText(), "Wild FX could not capture the state required for Undo: no reply");
    }
    {
        CreativeHarness h;
        auto& s = h.s();
        const UUID token = ReadsOf(s).arm(std::nullopt, std::nullopt, false);
        // Random Parameters waits in a place of its own, with no question to answer, but is found
        // by its read token in the same way and reports in its own words.
        partsOf(s).creative.actions().parkRandomParameters(
            PendingStartupRandomParametersAction{s.makeToken(), ParameterRandomizationIntensity::subtle, 0, token});
        EXPECT_TRUE(partsOf(s).reading.actionStateReads().failed(token, "no reply"));
        EXPECT_FALSE(partsOf(s).creative.actions().startupRandomParameters());
        EXPECT_EQ(s.readStatus(), "Random Parameters was not started because no current PCM state could be read.");
        EXPECT_EQ(s.errorText(), "Random Parameters could not capture a starting Current Edit Buffer: no reply");
    }
}

} // namespace
} // namespace ostrel
