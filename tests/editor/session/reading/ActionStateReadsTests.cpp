/*
 * These tests arm, queue, drop and fail Current Edit Buffer reads on behalf of editor actions,
 * then compare the state left behind. That state is shared by several lanes: the running read's
 * token, the wait for a quiet input, the scheduled start-up read, and the time until which unasked
 * effects are ignored. Each table row builds a fresh Fixture, brings the lanes into the wanted
 * state, makes one call, and checks that the token and the session's reading flag agree. Ignore
 * deadlines are compared with the queue's clock, which stands still within a row.
 */
#include "editor/session/reading/ActionStateReads.h"

#include "FakeReadingHost.h"
#include "ReadingLanesSetup.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;

// Adds the host and the object under test to the lanes of the base. Members are built in
// declaration order, so editor has to stay ahead of actionReads, which is constructed from it. The
// base's own fakes, readingEditor and ingressEditor, record or answer for the other lanes.
struct Fixture : ReadingLanesSetup {
    FakeReadingHost editor{context};
    ActionStateReads actionReads{context, editor, lanes};

    // A read armed for an action; the session shows it reading.
    UUID armRead()
    {
        // The lane is armed directly here, so the flag is set by hand; the tests then expect a
        // drop to clear flag and token together.
        editor.reading = true;
        return reads.arm(std::nullopt, std::nullopt, false);
    }
    // `owner`'s read for `ownerID` waits for a quiet input.
    void waitForQuiet(Owner owner, const UUID& ownerID)
    {
        // The record's own token is fresh and is not handed back, so a test can name this wait
        // only by its owner and ownerID.
        PendingPresetReadQuiescence record;
        record.token = context.makeToken();
        record.owner = owner;
        record.ownerID = ownerID;
        quiescence.begin(std::move(record));
    }
};

// An action gets one of two answers: a token, which is then the lane's running read, or nothing,
// in which case it is queued as an {owner, action} pair. The checks rule out both at once.
TEST(ActionStateReads, AnActionsReadGoesAtOnceOnlyWhenNothingElseReadsOrArrives)
{
    struct Case {
        const char* what;
        bool inputQuiet;
        bool readRunning;
        bool onlyOnceQuiet; // Random Parameters' own choice
        bool armedNow;
    };
    const Case cases[] = {
        {"a quiet input", true, false, false, true},
        {"a busy input", false, false, false, false},
        {"another read running", true, true, false, false},
        {"Random Parameters waiting for the quiet", true, false, true, false},
    };
    for (const auto& c : cases) {
        for (const Owner owner : {Owner::startupCreativeRead, Owner::startupRandomParametersRead}) {
            SCOPED_TRACE(std::string(c.what) + (owner == Owner::startupCreativeRead ? ", question" : ", random"));
            // The start-up question has no such choice to pass. Without it this row is a plain
            // quiet input, which would arm at once and contradict the row's armedNow of false.
            if (owner == Owner::startupCreativeRead && c.onlyOnceQuiet)
                continue;
            Fixture f;
            f.ingressEditor.receiving = !c.inputQuiet;
            const auto running = c.readRunning ? std::optional(f.armRead()) : std::nullopt;
            const UUID action = f.context.makeToken();
            const auto token = owner == Owner::startupCreativeRead
                                   ? f.actionReads.readForStartupQuestion(action)
                                   : f.actionReads.readForRandomParameters(action, c.onlyOnceQuiet);
            EXPECT_EQ(token.has_value(), c.armedNow);
            // A refused action must leave the earlier read in place: with a read running the lane
            // still holds that read's token, and with none it stays empty.
            EXPECT_EQ(f.reads.token(), c.armedNow ? token : running);
            const decltype(f.readingEditor.quietReads) waiting{{owner, action}};
            EXPECT_EQ(f.readingEditor.quietReads, c.armedNow ? decltype(waiting){} : waiting);
        }
    }
}

// Read and wait are matched separately: the read by its token, the wait by owner and question
// together. The late-reply window opens only when the wait ends without an armed read; dropping an
// armed read leaves the deadline as it was.
TEST(ActionStateReads, TheStartupQuestionDropsItsReadAndKeepsOutWhatItWaitedFor)
{
    struct Case {
        const char* what;
        // The returned token is what the test passes to the drop as the question's read, and it
        // need not be the read that is running.
        std::function<std::optional<UUID>(Fixture&, const UUID& question)> setUp; // the read's token
        bool readEnds;
        bool waitEnds;
        bool lateReplyKeptOut;
    };
    const Case cases[] = {
        {"its armed read", [](Fixture& f, const UUID&) { return std::optional(f.armRead()); }, true, false, false},
        {"its wait for a quiet input",
         [](Fixture& f, const UUID& question) {
             f.waitForQuiet(Owner::startupCreativeRead, question);
             return std::nullopt;
         },
         false, true, true},
        {"its wait, with its read armed meanwhile",
         [](Fixture& f, const UUID& question) {
             // Wait and read coexist here, and one drop has to end both.
             f.waitForQuiet(Owner::startupCreativeRead, question);
             return std::optional(f.armRead());
         },
         true, true, false},
        {"another question's wait",
         [](Fixture& f, const UUID&) {
             // The owner matches but the question's ID does not, so the wait must survive.
             f.waitForQuiet(Owner::startupCreativeRead, f.context.makeToken());
             return std::nullopt;
         },
         false, false, false},
        {"Random Parameters' wait",
         [](Fixture& f, const UUID& question) {
             // The reverse mismatch: the ID is the question's own, but the owner is another
             // action.
             f.waitForQuiet(Owner::startupRandomParametersRead, question);
             return std::nullopt;
         },
         false, false, false},
        {"a read it does not own",
         [](Fixture& f, const UUID&) {
             // The running read's token is thrown away and an unrelated one is returned, so a drop
             // that ignored the token would wrongly end this read.
             f.armRead();
             return std::optional(f.context.makeToken());
         },
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const UUID question = f.context.makeToken();
        const auto token = c.setUp(f, question);
        // Taken before the drop, so that a row without a read or wait expects none afterwards,
        // whatever its readEnds or waitEnds says.
        const bool wasReading = f.reads.token().has_value();
        const bool wasWaiting = f.quiescence.pending().has_value();
        const Seconds ignoredBefore = f.ingress.unsolicitedEffectsIgnoredUntil();
        f.actionReads.dropStartupQuestionRead(question, token);
        EXPECT_EQ(f.reads.token().has_value(), wasReading && !c.readEnds);
        EXPECT_EQ(f.editor.reading, wasReading && !c.readEnds);
        EXPECT_EQ(f.quiescence.pending().has_value(), wasWaiting && !c.waitEnds);
        EXPECT_EQ(f.quiescence.retiredReadMayAnswer(), c.lateReplyKeptOut);
        EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(),
                  c.lateReplyKeptOut ? f.queue.now() + f.reads.drainInterval() : ignoredBefore);
        EXPECT_TRUE(f.editor.calls.empty());
    }
}

// A matching token is not enough: while a start-up read is pending, the running read stays even if
// the caller passes its token.
TEST(ActionStateReads, RandomParametersDropsOnlyItsOwnRunningRead)
{
    struct Case {
        const char* what;
        bool ownToken;
        bool startupReadRuns;
        bool drops;
    };
    const Case cases[] = {
        {"its running read", true, false, true},
        {"another read", false, false, false},
        {"the start-up read's", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        if (c.startupReadRuns)
            f.startup.readinessChanged();
        const UUID running = f.armRead();
        // The fresh token stands for an action whose read is no longer the one running.
        f.actionReads.dropRandomParametersRead(c.ownToken ? running : f.context.makeToken());
        EXPECT_EQ(f.reads.token().has_value(), !c.drops);
        EXPECT_EQ(f.editor.reading, !c.drops);
        EXPECT_EQ(f.quiescence.retiredReadMayAnswer(), c.drops) << "its late reply may still come";
    }
    Fixture f;
    f.actionReads.dropRandomParametersRead(std::nullopt);
    EXPECT_FALSE(f.quiescence.retiredReadMayAnswer()) << "no read, nothing to wait for";
}

// A quiet wait or a running read is covered for readTimeoutDelay, 2. A read that is only scheduled
// may still go out later, so both delays count: 1 + 2 = 3. With a scheduled and a running read
// together the later deadline holds, 3 and not 5.
TEST(ActionStateReads, UnlocatedReadsEndAndTheirRepliesAreIgnoredForAsLongAsTheyMayCome)
{
    const std::string quietLog = "Cancelled an unlocated Current Edit Buffer quiet lane before Random Parameters";
    const std::string scheduledLog =
        "Cancelled the scheduled startup Current Edit Buffer read before Random Parameters";
    const std::string readLog = "Cancelled an unlocated Current Edit Buffer read before Random Parameters";
    struct Case {
        const char* what;
        bool waits;
        bool scheduled;
        bool reads;
        bool showsReading; // the session shows a read with no token
        Seconds ignoredFor;
        std::vector<std::string> logs;
    };
    // readTimeoutDelay 2, automaticReadDelay 1 (below)
    const Case cases[] = {
        {"nothing", false, false, false, false, 0, {}},
        // The wait's own status still shows: it says the wait stopped.
        {"a quiet wait", true, false, false, false, 2,
         {"Stopped waiting to read PCM: another operation took over the PCM.", quietLog}},
        {"a scheduled start-up read", false, true, false, false, 3, {scheduledLog}},
        {"a running read", false, false, true, false, 2, {readLog}},
        {"the reading flag alone", false, false, false, true, 2, {readLog}},
        {"a scheduled start-up read and a running read", false, true, true, false, 3, {scheduledLog, readLog}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The two delays differ so that 1, 2 and their sum 3 can be told apart in the expected
        // deadlines.
        f.context.sessionTimings.readTimeoutDelay = 2;
        f.context.sessionTimings.automaticReadDelay = 1;
        if (c.waits)
            f.waitForQuiet(Owner::startupRandomParametersRead, f.context.makeToken());
        if (c.scheduled)
            f.startup.readinessChanged();
        if (c.reads)
            f.armRead();
        f.editor.reading = f.editor.reading || c.showsReading;
        // Setting up the row may log too; clearing here lets the exact comparison below cover the
        // drop alone.
        f.context.logLines.clear();
        const Seconds ignoredBefore = f.ingress.unsolicitedEffectsIgnoredUntil();
        f.actionReads.dropUnlocatedReads();
        EXPECT_FALSE(f.quiescence.pending());
        EXPECT_FALSE(f.startup.isScheduled());
        EXPECT_FALSE(f.reads.token());
        EXPECT_FALSE(f.editor.reading);
        // An ignoredFor of 0 means that the deadline must not move at all, not that it is set to
        // the present moment.
        EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(),
                  c.ignoredFor ? f.queue.now() + c.ignoredFor : ignoredBefore);
        EXPECT_EQ(f.context.logLines, c.logs);
    }
}

// The Creative start is asked first, and Random Parameters only if it declines. The result says
// whether one of them took the failure; the read is retired even when neither did. Only a read
// that nobody waits for is left running.
TEST(ActionStateReads, AFailedReadGoesBackToWhoeverWaitedForIt)
{
    struct Case {
        const char* what;
        bool creativeWaits;
        bool startupRead;
        bool creativeTakes;
        bool randomTakes;
        bool taken;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> both{"creative start: no reply", "random parameters: no reply 7"};
    const Case cases[] = {
        {"nobody waits", false, false, false, false, false, {}},
        {"a Creative start takes it", true, false, true, false, true, {"creative start: no reply"}},
        {"Random Parameters takes it", true, false, false, true, true, both},
        {"neither takes it", true, false, false, false, false, both},
        {"the start-up read's", false, true, false, false, false, both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // This number comes back in the expected call "random parameters: no reply 7", which shows
        // that the failure is passed on with its load's generation.
        f.generations.readStarted(7); // the load the read stands for
        const UUID token = f.armRead();
        if (c.startupRead) {
            // Scheduling alone does not tie the start-up read to this token; readArmed does, and
            // so makes the failure its own.
            f.startup.readinessChanged();
            f.startup.readArmed(token);
        }
        if (c.creativeWaits)
            f.editor.creativeStartWaitsOn = token;
        f.editor.creativeTakesFailure = c.creativeTakes;
        f.editor.randomParametersTakeFailure = c.randomTakes;
        // Whether the failure was taken plays no part: "neither takes it" returns false and still
        // ends the read.
        const bool ends = c.creativeWaits || c.startupRead;
        const Seconds ignoredBefore = f.ingress.unsolicitedEffectsIgnoredUntil();
        EXPECT_EQ(f.actionReads.failed(token, "no reply"), c.taken);
        EXPECT_EQ(f.editor.calls, c.calls);
        // The retired read's late replies are kept out for a drain interval.
        EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(),
                  ends ? f.queue.now() + f.reads.drainInterval() : ignoredBefore);
        EXPECT_EQ(f.reads.token().has_value(), !ends);
        EXPECT_EQ(f.editor.reading, !ends);
        EXPECT_EQ(f.quiescence.retiredReadMayAnswer(), ends);
        EXPECT_FALSE(f.startup.token());
        EXPECT_EQ(f.startup.operation().has_value(), false) << "a failed start-up read is over";
    }
}

// The two answers are independent. A plain read runs without a preset loading, and a load in
// flight counts as loading before any read runs. Of the two quiet waits, Random Parameters' counts
// as both, Read PCM's only as a wait.
TEST(ActionStateReads, WhatTheActionsSeeOfReadsAndLoads)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        bool runsOrWaits;
        bool presetLoading;
    };
    const Case cases[] = {
        {"nothing", [](Fixture&) {}, false, false},
        {"a read", [](Fixture& f) { f.armRead(); }, true, false},
        {"Random Parameters waiting for quiet",
         [](Fixture& f) { f.waitForQuiet(Owner::startupRandomParametersRead, f.context.makeToken()); }, true, true},
        {"Read PCM waiting for quiet", [](Fixture& f) { f.waitForQuiet(Owner::manualRead, f.context.makeToken()); },
         true, false},
        {"a load in flight", [](Fixture& f) { f.generations.startLoad(); }, false, true},
        {"a Library load waiting for its buffer", [](Fixture& f) { f.editor.loading = true; }, false, true},
        {"a selection awaiting its read", [](Fixture& f) { f.selection.awaitReadback(); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        EXPECT_EQ(f.actionReads.readRunsOrWaits(), c.runsOrWaits);
        EXPECT_EQ(f.actionReads.presetIsLoading(), c.presetLoading);
    }

    // A read stands for a load only when three things hold: the load's recall is committed, the
    // token is the running read's, and the generation is the load's. Each refusal below breaks one
    // of them.
    Fixture f;
    const uint64_t generation = f.generations.startLoad();
    const UUID token = f.armRead();
    EXPECT_FALSE(f.actionReads.readsLoad(token, generation)) << "its Program Change has not gone out";
    f.generations.commitRecall(generation, PCMLibraryPreset{2, 5, "Target", "Hall"});
    EXPECT_TRUE(f.actionReads.readsLoad(token, generation));
    EXPECT_FALSE(f.actionReads.readsLoad(f.context.makeToken(), generation));
    EXPECT_FALSE(f.actionReads.readsLoad(token, generation + 1));
}

} // namespace
} // namespace ostrel
