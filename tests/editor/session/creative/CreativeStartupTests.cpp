/*
 * Exercises two waits a Creative action can meet before it starts: a question raised while the
 * start-up read runs, and a Library load still in flight. CreativeStartup parks the action in
 * CreativeActions, and an answer, a finished read, a finished load or a timeout then starts or
 * drops it. A start shows as a load on actionsEditor, while reads asked for or dropped show on
 * editor.
 */
#include "editor/session/creative/CreativeStartup.h"

#include "../FakeSessionContext.h"
#include "FakeCreativeHost.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/RandomParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

using Choice = StartupCreativeRandomChoice;

// startup works on editor and actions on actionsEditor, so an empty actionsEditor.loads means that
// no action has begun its load. actions is given startup and randomParameters before they are
// constructed, so it must not call them while the fixture is being built.
struct Fixture {
    FakeSessionContext context;
    FakeCreativeHost actionsEditor{context};
    FakeCreativeHost editor{context};
    ObservableObject owner;
    CreativeActions actions{context, actionsEditor, actionsEditor, owner, startup, randomParameters};
    CreativeStartup startup{context, editor, editor, actions};
    RandomParameters randomParameters{context, actionsEditor, actionsEditor, actions};
    int loaded = 0;

    Fixture()
    {
        // A single candidate, different from the restorable start, fixes the random pick at 2:5.
        actionsEditor.candidates = {PCMLibraryPreset{2, 5, "Chamber", "Rooms"}};
        actionsEditor.restorable = PCMLibraryPreset{0, 12, "Start", "Halls"};
        actionsEditor.state.effect = PCMEffect{};
    }
    // The selected Library preset is in the editor: the device's selection has settled.
    void loadSettled()
    {
        editor.loadInFlight.reset();
        editor.selectionUnsettled = false;
    }
    // Random FX asked during the start-up read; the question it published.
    StartupCreativeRandomDecision ask()
    {
        // The flag has to be set first, since a question is taken only while a start-up read runs.
        // The dereference below relies on the question being published before the call returns.
        editor.startupRead = true;
        EXPECT_TRUE(startup.askDuringStartupRead(CreativeRandomKind::randomFX, [this] { ++loaded; }, 1.5));
        return *actions.startupQuestion().get();
    }
};

TEST(CreativeStartupWaits, OneQuestionIsAskedOnlyWhileTheStartupReadRuns)
{
    Fixture f;
    // false means that nothing was parked and the start is still the caller's. true means that it
    // has been dealt with, even when, as for Wild FX below, it was turned away.
    EXPECT_FALSE(f.startup.askDuringStartupRead(CreativeRandomKind::randomFX, {}, 0)) << "no start-up read";
    EXPECT_FALSE(f.actions.startupAction());

    const auto question = f.ask();
    EXPECT_EQ(question.actionTitle, "Random FX");
    EXPECT_EQ(f.editor.stoppedFor, std::vector<std::string>{"Random FX"});
    EXPECT_EQ(f.context.statuses.back(), "Startup Read PCM stopped · choose whether Random FX should read the current "
                                         "state for Undo or start immediately.");
    EXPECT_EQ(f.context.logLines.back(), "Random FX is waiting for the user's startup-state decision");
    EXPECT_TRUE(f.actions.busy().get());

    EXPECT_TRUE(f.startup.askDuringStartupRead(CreativeRandomKind::wildFX, {}, 0));
    EXPECT_EQ(f.context.statuses.back(), "Random FX is waiting for the startup-state choice; Wild FX has not started.");
    EXPECT_EQ(f.actions.startupQuestion().get(), question) << "the first question stays";
    EXPECT_EQ(f.editor.stoppedFor.size(), 1u);
}

TEST(CreativeStartupWaits, EachAnswerReadsStartsOrCancels)
{
    // An answer keeps the action for its read, starts it or drops it, so staysParked and started
    // are never both true; for cancel both are false.
    struct Case {
        const char* name;
        Choice choice;
        bool inputQuiet;
        bool staysParked;
        bool started;
        std::string status;
    };
    const Case cases[] = {
        {"read at once", Choice::readStateThenStart, true, true, false,
         "Reading the current PCM state before Random FX, so its first Undo can restore it…"},
        {"read once the input is quiet", Choice::readStateThenStart, false, true, false,
         "Reading the current PCM state before Random FX, so its first Undo can restore it…"},
        {"start now", Choice::startNowWithoutUndo, true, false, true,
         "Random FX is starting immediately without a pre-state read; its first Undo will be unavailable."},
        {"cancel", Choice::cancel, true, false, false, "Random FX was cancelled; startup Read PCM remains stopped."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.editor.inputQuiet = c.inputQuiet;
        const auto question = f.ask();
        f.startup.answer(c.choice);
        EXPECT_FALSE(f.actions.startupQuestion().get()) << "an answered question is withdrawn";
        EXPECT_EQ(f.actions.startupAction().has_value(), c.staysParked);
        EXPECT_EQ(f.actionsEditor.loads.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(f.actionsEditor.undoUnavailable, "Random FX started before the PCM state was read");
        }
        if (c.staysParked) {
            // With quiet input the read is requested during answer and its token is stored at
            // once. Otherwise the action waits without a token, and the host is left a read to
            // make later under the question's ID.
            EXPECT_EQ(f.actions.startupAction()->expectedReadToken,
                      c.inputQuiet ? std::optional<UUID>(f.editor.nextReadToken) : std::nullopt);
            EXPECT_EQ(f.editor.quietReadsFor, c.inputQuiet ? std::vector<UUID>{} : std::vector<UUID>{question.id});
        }
        // Searched for in the whole list, because a start made by the answer can add statuses of
        // its own after this one.
        const auto& statuses = f.context.statuses;
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), c.status), statuses.end());

        // A second answer, or one to a question no longer asked, changes nothing.
        const auto parked = f.actions.startupAction().has_value();
        // In the read cases the action is still parked here and survives, so cancel acts through
        // an open question and not on the action itself.
        f.startup.answer(Choice::cancel);
        EXPECT_EQ(f.actions.startupAction().has_value(), parked);
    }
}

TEST(CreativeStartupWaits, CancellingTheQuestionDropsItsReadAndSaysWhy)
{
    for (const bool showsError : {false, true}) {
        SCOPED_TRACE(showsError ? "with the error" : "status only");
        Fixture f;
        const auto question = f.ask();
        f.startup.answer(Choice::readStateThenStart);
        // The question is already answered, yet this still ends the parked action. The requested
        // read is dropped too, named by the question's ID and the read token.
        f.startup.cancelQuestion("another preset superseded it", showsError);
        ASSERT_EQ(f.editor.droppedReads.size(), 1u);
        EXPECT_EQ(f.editor.droppedReads[0].first, question.id);
        EXPECT_EQ(f.editor.droppedReads[0].second, f.editor.nextReadToken);
        EXPECT_FALSE(f.actions.startupAction());
        EXPECT_FALSE(f.actions.busy().get());
        EXPECT_EQ(f.context.statuses.back(), "Random FX was not started because another preset superseded it.");
        EXPECT_EQ(f.context.alert.has_value(), showsError);
        if (showsError) {
            EXPECT_EQ(*f.context.alert,
                      "Random FX stopped while waiting for its startup state because another preset superseded it.");
        }
        f.startup.cancelQuestion("again", true);
        EXPECT_EQ(f.editor.droppedReads.size(), 1u) << "nothing left to cancel";
    }
}

TEST(CreativeStartupWaits, TheStateReadTheActionWaitsForStartsItWithItsUndo)
{
    // Must differ from the fake's nextReadToken, or this read would count as the awaited one.
    const UUID otherRead{{0xBB}};
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "the state read the answer asked for" : "a read while the question is open");
        Fixture f;
        f.ask();
        if (answered)
            f.startup.answer(Choice::readStateThenStart);
        // While the question is open the action has no read token, so a read without a token is
        // the one that matches. After the answer nextReadToken matches and an empty token no
        // longer does.
        const std::optional<UUID> read = answered ? std::optional(f.editor.nextReadToken) : std::nullopt;
        EXPECT_EQ(f.startup.actionAwaitingRead(read), "Random FX");
        EXPECT_FALSE(f.startup.actionAwaitingRead(otherRead));
        EXPECT_EQ(f.startup.actionAwaitingRead(std::nullopt).has_value(), !answered);

        f.startup.stateRead(otherRead); // another read's reply starts nothing
        EXPECT_TRUE(f.actions.startupAction());
        const int publishes = f.context.deviceBusyChanges;
        // In the unanswered run this starts the action with no choice made: the read has supplied
        // the state that the question was about.
        f.startup.stateRead(read);
        EXPECT_FALSE(f.actions.startupAction());
        // Two broadcasts on the one context: the wait's end, then the transaction the action begins.
        EXPECT_EQ(f.context.deviceBusyChanges, publishes + 2);
        ASSERT_EQ(f.actionsEditor.loads.size(), 1u);
        EXPECT_TRUE(f.actions.transaction()->recordsHistory) << "its first Undo restores the state read";
    }

    // An empty token must not match when no action is parked, although there is no expected token
    // either.
    Fixture f; // nothing waits
    EXPECT_FALSE(f.startup.actionAwaitingRead(std::nullopt));
    f.startup.stateRead(std::nullopt);
    EXPECT_TRUE(f.actionsEditor.loads.empty());
}

TEST(CreativeStartupWaits, AStartParkedBehindALoadResumesOnlyForThatLoad)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> then;
        bool resumed;
        std::string status;
        std::optional<std::string> error;
    };
    // The load must match in both generation and preset: 3:1 under the right generation 7 still
    // drops the start, because 2:5 was pending. The last case advances 10.1, just past the timeout
    // of 10 set in the loop.
    const Case cases[] = {
        {"its load is read",
         [](Fixture& f) {
             f.startup.libraryLoadFinished(7, PCMLibraryPreset{2, 5, "Chamber", "Rooms"});
             f.loadSettled();
         },
         true,
         "Random FX is starting after " + PCMLibraryPreset::locationLabel(2, 5) + " finished loading…", std::nullopt},
        {"another preset completed the load",
         [](Fixture& f) { f.startup.libraryLoadFinished(7, PCMLibraryPreset{3, 1, "Plate", "Plates"}); }, false,
         "Random FX was not started because a different Library preset completed the pending load.",
         "Random FX stopped while waiting for the selected preset because a different Library preset completed the "
         "pending load. Wait for the current preset to finish loading, then try again."},
        {"the load never finishes", [](Fixture& f) { f.context.advance(10.1); }, false,
         "Random FX was not started because the selected Library preset did not finish loading before the wait "
         "expired.",
         "Random FX stopped while waiting for the selected preset because the selected Library preset did not finish "
         "loading before the wait expired. Wait for the current preset to finish loading, then try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.editor.selectionUnsettled = true;
        f.editor.loadInFlight = 7;
        f.editor.pendingLoad = PCMLibraryPreset{2, 5, "Chamber", "Rooms"};
        f.context.sessionTimings.creativeRandomStartWaitTimeout = 10;
        ASSERT_TRUE(f.startup.waitForLibraryLoad(CreativeRandomKind::randomFX, {}, 0));
        EXPECT_EQ(f.context.statuses.back(), "Random FX is waiting for " + PCMLibraryPreset::locationLabel(2, 5) + " to finish loading…");
        // true holds the Wild FX caller back, but nothing is parked for it; Random FX keeps the
        // place and is the one resumed.
        EXPECT_TRUE(f.startup.waitForLibraryLoad(CreativeRandomKind::wildFX, {}, 0));
        EXPECT_EQ(f.context.statuses.back(),
                  "Random FX is already waiting for the selected Library preset to finish loading.");
        // The preset is the pending one but generation 6 is not 7, so the reply of another load
        // cannot release the start.
        f.startup.libraryLoadFinished(6, f.editor.pendingLoad);
        EXPECT_TRUE(f.actions.deferredStart()) << "another generation is not its load";

        c.then(f);
        EXPECT_NE(std::find(f.context.statuses.begin(), f.context.statuses.end(), c.status), f.context.statuses.end());
        EXPECT_TRUE(f.actionsEditor.loads.empty()) << "nothing starts on the turn of the load's reply";
        // Runs the turn queued by the load's reply without letting time pass. In the first case
        // loadSettled has already run, so that turn finds the selection settled.
        f.context.advance(0);
        EXPECT_FALSE(f.actions.deferredStart());
        EXPECT_EQ(f.actionsEditor.loads.size(), c.resumed ? 1u : 0u);
        EXPECT_EQ(f.context.alert, c.error);
        if (c.resumed) {
            EXPECT_TRUE(f.actions.transaction()->recordsHistory) << "resumed as an undoable action";
        }
    }
}

} // namespace
} // namespace ostrel
