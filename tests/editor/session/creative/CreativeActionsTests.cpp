#include "editor/session/creative/CreativeActions.h"

#include "../FakeSessionContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

struct Fixture {
    FakeSessionContext context;
    ObservableObject owner;
    CreativeActions actions{context, owner};
};

// The row is busy while a Creative start or action is pending; Undo is held also while Random
// Parameters waits for the device's state. Each ends with its own member, and only then.
TEST(CreativeActions, EachPendingStartHoldsUndoAndOnlyTheCreativeOnesMakeTheRowBusy)
{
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
        auto watch = f.actions.busy().sink([&](const bool&) { ++announcements; });
        c.pend(f.actions, f.context);
        EXPECT_TRUE(f.actions.holdsUndo());
        EXPECT_EQ(f.actions.busy().get(), c.busy);
        // A second start of another kind keeps the row busy when the first ends.
        f.actions.deferStart(PendingCreativeRandomStart{});
        c.end(f.actions);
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
    a.bindTransaction(id, slot, 4, 9);
    EXPECT_EQ(a.transaction()->expectedPresetID, "4:17");
    EXPECT_EQ(a.transaction()->selectedWireBank, 4);
    EXPECT_EQ(a.transaction()->expectedLoadGeneration, 9u);

    const UUID read = f.context.makeToken();
    a.expectRead(8, read); // another load's read
    EXPECT_FALSE(a.transaction()->expectedReadToken);
    a.expectRead(9, read);
    EXPECT_EQ(a.transaction()->expectedReadToken, read);
    a.expectRead(9, std::nullopt); // put off until the lane is quiet
    EXPECT_FALSE(a.transaction()->expectedReadToken);

    PCMEffect loaded;
    loaded.algorithmID = 3;
    a.takeLoadedSound(loaded);
    EXPECT_TRUE(a.isTransaction(id, CreativeRandomPhase::loadingPreset));
    EXPECT_FALSE(a.beginFinalState(f.context.makeToken()));
    EXPECT_TRUE(a.beginFinalState(id));
    EXPECT_FALSE(a.beginFinalState(id)) << "the final state begins once";
    PCMEffect late;
    late.algorithmID = 5;
    a.takeLoadedSound(late); // a late read no longer changes where the action started from
    EXPECT_EQ(a.transaction()->loadedPCMEffect, loaded);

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

} // namespace
} // namespace ostrel
