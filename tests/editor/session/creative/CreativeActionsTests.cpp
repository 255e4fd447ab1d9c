/*
 * Drives CreativeActions against a fake session and a fake editor host. The tests park pending
 * work, hand over loads, reads and send results by hand, then check what is still pending and what
 * the fakes recorded. Identifiers tie the parts together: a transaction has an ID, a load a
 * generation and a read a token, and a result that carries the wrong one must change nothing. The
 * later tests run whole actions, online through a load and a scalar send, offline through opening
 * a preset in the editor.
 */
#include "editor/session/creative/CreativeActions.h"

#include "../FakeSessionContext.h"
#include "FakeCreativeHost.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// actions receives references to startup and randomParameters before those members are
// constructed, which holds as long as its constructor only binds them and calls neither. Members
// are built in declaration order, so context and editor must stay above the objects that use them.
struct Fixture {
    FakeSessionContext context;
    FakeCreativeHost editor{context};
    ObservableObject owner;
    CreativeActions actions{context, editor, editor, owner, startup, randomParameters};
    CreativeStartup startup{context, editor, editor, actions};
    RandomParameters randomParameters{context, editor, editor, actions};
};

// The row is busy while a Creative start or action is pending; Undo is held also while Random
// Parameters waits for the device's state. Each ends with its own member, and only then.
TEST(CreativeActions, EachPendingStartHoldsUndoAndOnlyTheCreativeOnesMakeTheRowBusy)
{
    // pend puts one kind of work in place and end removes it with the matching member. busy is the
    // flag expected while that work is alone; holdsUndo is expected in every case and so has no
    // column.
    struct Case {
        const char* name;
        std::function<void(CreativeActions&, FakeSessionContext&)> pend;
        std::function<void(CreativeActions&)> end;
        bool busy;
    };
    const Case cases[] = {
        {"transaction",
         [](CreativeActions& a, FakeSessionContext&) {
             a.beginTransaction(CreativeRandomKind::wildFX, EditorHistoryState{}, true, 0);
         },
         [](CreativeActions& a) { a.endTransaction(); }, true},
        {"start-up question",
         [](CreativeActions& a, FakeSessionContext& c) {
             a.askAtStartup(PendingStartupCreativeRandomAction{{c.makeToken(), "Random FX"}});
         },
         [](CreativeActions& a) { a.takeStartupAction(); }, true},
        {"deferred start", [](CreativeActions& a, FakeSessionContext&) { a.deferStart(PendingCreativeRandomStart{}); },
         [](CreativeActions& a) { a.takeDeferredStart(); }, true},
        {"probe", [](CreativeActions& a, FakeSessionContext&) { a.startProbe(PendingCreativeProductProbe{}); },
         [](CreativeActions& a) { a.takeProbe(); }, true},
        {"Random Parameters",
         [](CreativeActions& a, FakeSessionContext&) {
             a.parkRandomParameters(PendingStartupRandomParametersAction{});
         },
         [](CreativeActions& a) { a.takeRandomParameters(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int announcements = 0;
        // The sink counts changes and not the value present when it subscribes: a call for the
        // initial false would make the total three.
        auto watch = f.actions.busy().sink([&](const bool&) { ++announcements; });
        c.pend(f.actions, f.context);
        EXPECT_TRUE(f.actions.holdsUndo());
        EXPECT_EQ(f.actions.busy().get(), c.busy);
        // A second start of another kind keeps the row busy when the first ends.
        f.actions.deferStart(PendingCreativeRandomStart{});
        c.end(f.actions);
        // The std::string makes this a comparison of text; two char pointers would compare
        // addresses. The deferred start is skipped because its own end has already cleared the
        // last pending work.
        if (c.name != std::string("deferred start")) {
            EXPECT_TRUE(f.actions.busy().get());
            f.actions.takeDeferredStart();
        }
        EXPECT_FALSE(f.actions.holdsUndo());
        EXPECT_FALSE(f.actions.busy().get());
        EXPECT_EQ(announcements, 2) << "busy is announced once when it starts and once when it ends";
    }
}

TEST(CreativeActions, ATransactionTakesOnlyItsOwnLoadReadAndPhase)
{
    Fixture f;
    auto& a = f.actions;
    const PCMLibraryPreset slot{4, 17, "Hall", "Halls"};
    a.bindTransaction(f.context.makeToken(), slot, 4, 9); // nothing pending: nothing happens
    EditorHistoryState before;
    before.effect = PCMEffect{};
    const UUID id = a.beginTransaction(CreativeRandomKind::randomFX, before, true, 300);
    EXPECT_EQ(a.transaction()->before, before);
    EXPECT_EQ(a.transaction()->expectedDeviceID, 255) << "a Device ID out of range is clamped";

    a.bindTransaction(f.context.makeToken(), slot, 4, 9); // another transaction's binding
    EXPECT_FALSE(a.transaction()->expectedPresetID);
    // The slot is recorded as bank:program, so 4 and 17 give 4:17, together with the wire bank 4
    // and the load generation 9. expectRead is matched against that generation afterwards.
    a.bindTransaction(id, slot, 4, 9);
    EXPECT_EQ(a.transaction()->expectedPresetID, "4:17");
    EXPECT_EQ(a.transaction()->selectedWireBank, 4);
    EXPECT_EQ(a.transaction()->expectedLoadGeneration, 9u);

    const UUID read = f.context.makeToken();
    // expectRead names a load and not the transaction: generation 8 is not the bound 9, so the
    // token is ignored. With 9 it is stored, and an empty token for the same generation clears it
    // again.
    a.expectRead(8, read); // another load's read
    EXPECT_FALSE(a.transaction()->expectedReadToken);
    a.expectRead(9, read);
    EXPECT_EQ(a.transaction()->expectedReadToken, read);
    a.expectRead(9, std::nullopt); // put off until the lane is quiet
    EXPECT_FALSE(a.transaction()->expectedReadToken);

    PCMEffect loaded;
    loaded.algorithmID = 3;
    // Storing the loaded sound does not move the phase on. The transaction stays in loadingPreset
    // until beginFinalState gets its ID; after that the stored sound is fixed, so algorithm 3
    // stays when 5 arrives.
    a.takeLoadedSound(loaded);
    EXPECT_TRUE(a.isTransaction(id, CreativeRandomPhase::loadingPreset));
    EXPECT_FALSE(a.beginFinalState(f.context.makeToken()));
    // The right ID is not enough, the phase must still be loadingPreset. The first call moves it
    // to applyingFinalScalars, so the same call repeated returns false.
    EXPECT_TRUE(a.beginFinalState(id));
    EXPECT_FALSE(a.beginFinalState(id)) << "the final state begins once";
    PCMEffect late;
    late.algorithmID = 5;
    a.takeLoadedSound(late); // a late read no longer changes where the action started from
    EXPECT_EQ(a.transaction()->loadedPCMEffect, loaded);

    // An ID other than the pending one gives an empty result and leaves the transaction in place.
    // The matching call removes it and hands back its last contents, so the caller can still read
    // the phase.
    EXPECT_FALSE(a.endTransaction(f.context.makeToken()));
    const auto ended = a.endTransaction(id);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->phase, CreativeRandomPhase::applyingFinalScalars);
    EXPECT_FALSE(a.transaction());
}

TEST(CreativeActions, TheStartupQuestionIsWithdrawnApartFromTheActionItAsksAbout)
{
    Fixture f;
    auto& a = f.actions;
    const StartupCreativeRandomDecision question{f.context.makeToken(), "Wild FX"};
    a.askAtStartup(PendingStartupCreativeRandomAction{question, CreativeRandomKind::wildFX, 1.5});
    EXPECT_EQ(a.startupQuestion().get(), question);
    // The question and the parked action are stored apart. Withdrawing clears the published
    // question, while the action keeps its fade of 1.5 and can still be given the token of the
    // read it waits for.
    a.withdrawStartupQuestion();
    EXPECT_FALSE(a.startupQuestion().get());
    ASSERT_TRUE(a.startupAction()) << "answered: the action waits for its read";
    const UUID read = f.context.makeToken();
    a.expectStartupRead(read);
    const auto action = a.takeStartupAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->expectedReadToken, read);
    EXPECT_EQ(action->fadeDuration, 1.5);
    EXPECT_FALSE(a.takeStartupAction());
}

// Random FX loads a random factory preset, then sends the final sound: it ends in one undo step,
// or, when the device refuses the sound, puts back the start it can return to exactly.
TEST(CreativeActions, RandomFXEndsInOneUndoStepOrPutsTheStartBack)
{
    enum class Outcome { sent, refused, notStarted };
    struct Case {
        const char* name;
        bool recordsHistory;
        Outcome outcome;
        std::string error; // the start of the error text, empty for none
    };
    // The text in parentheses is the failure reason: the string given to failed, or a fixed one
    // when the send never began. What follows depends on recordsHistory, because without it there
    // is no captured state to return to.
    const Case cases[] = {
        {"sent", true, Outcome::sent, ""},
        {"refused", true, Outcome::refused,
         "Random FX final scalar state was not accepted (refused). The editor is restoring the exact state"},
        {"the send could not start", true, Outcome::notStarted,
         "Random FX final scalar state was not accepted (the scalar transition could not be started). The editor"},
        {"refused without Undo", false, Outcome::refused,
         "Random FX final scalar state was not accepted (refused). It started without a pre-state read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        PCMEffect start;
        start.algorithmID = 1;
        f.context.sound = start;
        f.editor.state.effect = start;
        f.editor.state.loadedLibraryPreset = PCMLibraryPreset{0, 12, "Start", ""};
        f.editor.loadedSlot = f.editor.state.loadedLibraryPreset;
        f.editor.restorable = f.editor.state.loadedLibraryPreset;
        // The first candidate is the preset the editor starts from. With it ruled out one remains,
        // so the random pick must be 1:3.
        f.editor.candidates = {PCMLibraryPreset{0, 12, "Start", ""}, PCMLibraryPreset{1, 3, "Picked", ""}};
        f.editor.sendStarts = c.outcome != Outcome::notStarted;
        // Copied before start, since the random sound is written into editor.state further down.
        // Restores and undo steps are compared with this copy.
        const EditorHistoryState before = f.editor.state;
        int loaded = 0;

        // start returns once the load is requested, not when it completes. By then the transaction
        // is already bound to the picked preset and its load generation.
        const auto picked = f.actions.start(
            CreativeRandomKind::randomFX, 0, [&] { ++loaded; }, c.recordsHistory, false);
        ASSERT_EQ(picked, (PCMLibraryPreset{1, 3, "Picked", ""})) << "never the preset it starts from";
        EXPECT_EQ(f.actions.transaction()->expectedPresetID, "1:3");
        EXPECT_EQ(f.actions.transaction()->expectedLoadGeneration, 7u);
        EXPECT_TRUE(f.actions.isBusy());
        EXPECT_EQ(f.editor.undoUnavailable,
                  c.recordsHistory ? std::nullopt
                                   : std::optional<std::string>("Random FX started before the PCM state was read"));

        // The random sound has to be in both the session and the editor before loaded() reports
        // the load, because that call goes straight on to the final send. If the send cannot
        // start, the failure is handled inside the same call, so notStarted needs no branch below.
        PCMEffect random;
        random.algorithmID = 2;
        f.context.sound = random;
        f.editor.state.effect = random;
        f.editor.loaded();
        if (c.outcome == Outcome::sent) {
            ASSERT_TRUE(f.editor.send);
            EXPECT_EQ(f.editor.send->start, start) << "no read of the picked preset: every value goes";
            EXPECT_FALSE(f.editor.send->startIsExact);
            ASSERT_TRUE(f.editor.send->isCurrent());
            f.editor.send->finished(ScalarFadeTiming{}, 118);
            EXPECT_EQ(f.context.statuses.back(), "Random FX loaded. Sent all 118 scalar values.");
            EXPECT_FALSE(f.editor.send->isCurrent()) << "its late completions change nothing";
        } else if (c.outcome == Outcome::refused) {
            ASSERT_TRUE(f.editor.send);
            f.editor.send->failed("refused");
            EXPECT_TRUE(f.editor.abandoned);
        }
        EXPECT_FALSE(f.actions.transaction());
        EXPECT_FALSE(f.actions.isBusy());
        // Going back takes both a send that failed and a start that was captured: refused with
        // history gives one restore, refused without it gives none.
        const bool restores = c.outcome != Outcome::sent && c.recordsHistory;
        EXPECT_EQ(f.editor.restores.size(), restores ? 1u : 0u);
        if (restores) {
            EXPECT_EQ(f.editor.restores.front().first, before);
        }
        ASSERT_EQ(f.editor.steps.size(), c.outcome == Outcome::sent ? 1u : 0u);
        if (!f.editor.steps.empty()) {
            EXPECT_EQ(f.editor.steps.front().before, before);
            EXPECT_EQ(f.editor.steps.front().after.effect, random);
            EXPECT_EQ(f.editor.steps.front().label, "Random FX");
            EXPECT_EQ(loaded, 1);
            EXPECT_GT(f.editor.ignoredFor, 0) << "the device's late answers to its reads are no new sound";
        }
        if (c.error.empty()) {
            EXPECT_TRUE(f.context.errors.empty());
            continue;
        }
        ASSERT_FALSE(f.context.errors.empty());
        // rfind from position 0 can match only at the start of the text, so a result of 0 means
        // that the error begins with c.error.
        EXPECT_EQ(f.context.errors.back().rfind(c.error, 0), 0u) << f.context.errors.back();
    }
}

// The lock is a choice the edit gate guards: refused while something else owns the editor, and
// told and logged only when it changes.
TEST(CreativeActions, TheControlsMixLockChangesOnlyWhenTheEditorMayBeEdited)
{
    struct Case {
        bool editable;
        bool lockedBefore;
        bool lock;
        std::optional<std::string> status; // none: nothing told
        std::string logLine;
    };
    const Case cases[] = {
        {true, false, true, "Controls Mix is locked across Snapshots, Native Presets and every Random mode.",
         "Locked Controls Mix across saved and randomized recalls"},
        {true, true, false, "Controls Mix can follow saved and randomized targets again.",
         "Unlocked Controls Mix for Creative Random"},
        {true, true, true, std::nullopt, ""},
        {false, false, true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editable << c.lockedBefore << c.lock);
        Fixture f;
        // Sets the starting value without a status or log line, otherwise the silent cases would
        // find one below. lockControlsMix is the call that passes the edit gate.
        f.actions.setControlsMixLocked(c.lockedBefore);
        f.context.editable = c.editable;
        f.actions.lockControlsMix(c.lock);
        // A closed gate keeps the earlier value: unlocked and asked to lock stays unlocked. Asking
        // for the value already held passes an open gate but changes nothing, so it is not told
        // either.
        EXPECT_EQ(f.actions.isControlsMixLocked(), c.editable ? c.lock : c.lockedBefore);
        if (!c.status) {
            EXPECT_TRUE(f.context.statuses.empty());
            EXPECT_TRUE(f.context.logLines.empty());
            continue;
        }
        EXPECT_EQ(f.context.statuses, std::vector{*c.status});
        EXPECT_TRUE(f.context.logged(c.logLine));
    }
}

// Offline, Wild FX and Random FX open a factory preset other than the loaded one (P5-P8 included:
// nothing is reselected on a device) in the editor, Wild FX varied and Random FX as it is; online
// each starts the device's action.
TEST(CreativeActions, OfflineRandomAndWildFXOpenAnotherFactoryPresetInTheEditor)
{
    using Action = std::optional<PCMLibraryPreset> (CreativeActions::*)(double, std::function<void()>);
    const struct {
        const char* name;
        Action action;
        bool varies;
    } actions[] = {
        {"Wild FX", &CreativeActions::wildFX, true},
        {"Random FX", &CreativeActions::randomFX, false},
    };
    const PCMLibraryPreset loaded{0, 12, "Start", ""};
    const PCMLibraryPreset vor91{6, 2, "Plate", ""};
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        for (const bool mapHasPreset : {true, false}) {
            SCOPED_TRACE(mapHasPreset ? "the map holds it" : "the map lacks it");
            Fixture f;
            f.editor.offline = true;
            f.editor.mapHasPreset = mapHasPreset;
            f.editor.state.loadedLibraryPreset = loaded;
            f.editor.loadedSlot = loaded;
            f.editor.candidates = {loaded, vor91};
            int completions = 0;
            // The open is recorded even when the map lacks the preset, so offlineOpens is the same
            // in both runs. The rest depends on the map: the completion, the Wild FX variation and
            // the returned preset, which is empty when the map lacks it.
            const auto opened = (f.actions.*a.action)(2.0, [&] { ++completions; });
            EXPECT_EQ(f.editor.offlineOpens, std::vector{vor91});
            EXPECT_TRUE(f.editor.loads.empty()) << "nothing goes to a device";
            EXPECT_FALSE(f.actions.transaction());
            EXPECT_TRUE(f.editor.steps.empty());
            EXPECT_EQ(completions, mapHasPreset ? 1 : 0);
            EXPECT_EQ(f.editor.wildRandomizations, a.varies && mapHasPreset ? 1 : 0);
            EXPECT_EQ(opened, mapHasPreset ? std::optional(vor91) : std::nullopt);
            if (mapHasPreset && a.varies) {
                EXPECT_EQ(f.context.statuses.back(), "Offline · Wild FX from " +
                                                         PCMLibraryPreset::locationLabel(vor91.bank, vor91.program) +
                                                         " Plate.");
            }
        }

        // Of the three candidates, 0:12 is the start and 6:2 lies in the protected banks, which
        // leaves 1:3 as the one possible pick.
        Fixture online;
        online.editor.candidates = {loaded, vor91, PCMLibraryPreset{1, 3, "Picked", ""}};
        online.editor.restorable = loaded;
        online.editor.state.effect = PCMEffect{};
        const PCMLibraryPreset picked{1, 3, "Picked", ""};
        EXPECT_EQ((online.actions.*a.action)(0, {}), picked) << "neither its start nor P5-P8 on an unproven device";
        EXPECT_EQ(online.editor.loads, std::vector{picked});
        EXPECT_TRUE(online.actions.transaction());
        EXPECT_TRUE(online.editor.offlineOpens.empty());
    }
}

// A start parked behind the start-up question ends when the read it waited for fails; a failure
// of another read leaves it waiting.
TEST(CreativeActions, AParkedStartEndsOnlyWhenItsOwnReadFails)
{
    Fixture f;
    auto& a = f.actions;
    const StartupCreativeRandomDecision question{f.context.makeToken(), "Random FX"};
    a.askAtStartup(PendingStartupCreativeRandomAction{question, CreativeRandomKind::randomFX, 0});
    const UUID read = f.context.makeToken();
    a.expectStartupRead(read);
    const UUID other = f.context.makeToken();

    EXPECT_TRUE(a.waitsForStartupRead(read));
    EXPECT_FALSE(a.waitsForStartupRead(other));
    // The result tells whether the failed read was this start's. false leaves the parked action
    // alone and broadcasts nothing.
    EXPECT_FALSE(a.startupReadFailed(other, "timed out"));
    EXPECT_TRUE(a.startupAction());
    EXPECT_EQ(f.context.deviceBusyChanges, 0);

    // One call ends the whole start: action and question go, the row turns idle, one broadcast
    // goes out, and the reason given here is appended to the error but not to the status.
    EXPECT_TRUE(a.startupReadFailed(read, "timed out"));
    EXPECT_FALSE(a.startupAction());
    EXPECT_FALSE(a.startupQuestion().get());
    EXPECT_FALSE(a.isBusy());
    EXPECT_EQ(f.context.deviceBusyChanges, 1);
    EXPECT_EQ(f.context.statuses.back(), "Random FX was not started because its requested startup-state read failed.");
    EXPECT_EQ(f.context.errors.back(), "Random FX could not capture the state required for Undo: timed out");

    // Random Parameters waiting for a read is the Creative actions' too.
    a.parkRandomParameters(PendingStartupRandomParametersAction{f.context.makeToken()});
    // waitsForStartupRead covers both kinds of parked work, while startupReadFailed ends a
    // Creative start only. True from the first therefore does not promise true from the second.
    a.expectRandomParametersRead(other);
    EXPECT_TRUE(a.waitsForStartupRead(other));
    EXPECT_FALSE(a.startupReadFailed(other, "timed out")) << "that one is Random Parameters' to end";
}

TEST(CreativeActions, AReadEndsOnlyTheTransactionItTookOver)
{
    Fixture f;
    auto& a = f.actions;
    const UUID id = a.beginTransaction(CreativeRandomKind::wildFX, EditorHistoryState{}, true, 0);
    a.retireTransactionForRead(f.context.makeToken());
    EXPECT_TRUE(a.transaction());
    EXPECT_EQ(f.context.deviceBusyChanges, 0);
    a.retireTransactionForRead(id);
    EXPECT_FALSE(a.transaction());
    EXPECT_FALSE(a.isBusy());
    EXPECT_EQ(f.context.deviceBusyChanges, 1);
    // With no transaction pending, an empty ID must not count as a match, or a second broadcast
    // would go out.
    a.retireTransactionForRead(std::nullopt);
    EXPECT_EQ(f.context.deviceBusyChanges, 1) << "nothing left to end: nothing announced";
}

} // namespace
} // namespace ostrel
