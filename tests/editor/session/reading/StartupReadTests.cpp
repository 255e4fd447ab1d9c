/*
 * Exercises StartupRead against a fake editor host, with time moved by hand through the queue. A
 * change of readiness schedules a read; when the delay runs out, the read is either armed in the
 * shared reads object or left pending in the quiescence object until the input is quiet. The tests
 * interrupt that path at different moments by changing the fake's flags, then look at the same
 * shared objects, the statuses and the log to see what was ended, kept or started again. A flag
 * has to be set before the call or time step that is meant to notice it.
 */
#include "editor/session/reading/StartupRead.h"

#include "FakeReadingHost.h"
#include "QuietReadSetup.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using Owner = PresetReadQuiescenceOwner;
using Reason = PCMStateRecovery::Reason;

// The sound and its baseline are the same effect here, so two kept edits differ only by the name
// passed in. That is enough for these tests, which ask which edit was kept and not what was
// changed in it.
KeptEdit keptSound(const std::string& name)
{
    PCMEffect sound;
    sound.name = name;
    return {sound, sound, PCMLibraryPreset{1, 4, name, "Rooms"}};
}

// The automatic-read delay is 0.75 s.
struct Fixture : QuietReadSetup {
    // Declared before startup because startup is built from a reference to it; members are
    // constructed in order of declaration, after the base class. The one fake fills two of the
    // constructor's parameters.
    FakeReadingHost editor{context};
    StartupRead startup{context, editor, editor, reads, quiescence, ingress};

    Fixture() { editor.destination = "dest-1"; }

    // The route is ready and its read has started.
    void readStarted()
    {
        startup.readinessChanged();
        // One second is past the 0.75 s delay, so the read has left the scheduled stage: with a
        // quiet input it is armed, with a receiving input it waits in quiescence.
        queue.advance(1);
    }
    bool showed(const std::string& status) const
    {
        // Searches all statuses shown so far, so a status still counts after a later one has
        // replaced it.
        return std::find(context.statuses.begin(), context.statuses.end(), status) != context.statuses.end();
    }
};

TEST(StartupRead, AReadyRouteIsReadOnceAfterTheAutomaticReadDelay)
{
    for (const bool mayReadNow : {true, false}) {
        SCOPED_TRACE(mayReadNow ? "a quiet input: the read goes at once" : "the read waits for a quiet input");
        Fixture f;
        // Set before the delay runs out, because the read looks for a quiet input when it starts
        // and not when it is scheduled.
        f.ingressEditor.receiving = !mayReadNow;
        f.startup.readinessChanged();
        // Kept to show two things later: that a repeated readiness change does not schedule anew,
        // and that a waiting read is registered under this same operation.
        const auto operation = f.startup.operation();
        ASSERT_TRUE(operation);
        EXPECT_TRUE(f.startup.isScheduled());
        EXPECT_TRUE(f.startup.hasReadForConnection());
        EXPECT_EQ(f.editor.proofHandOffs, 1);
        f.startup.readinessChanged(); // the same connection: no second read
        EXPECT_EQ(f.startup.operation(), operation);

        // 0.74 s stops just short of the 0.75 s delay, and the next 0.02 s brings the total to
        // 0.76 s. The pair pins the delay from both sides, and other work is superseded only when
        // the read really starts.
        f.queue.advance(0.74);
        EXPECT_EQ(f.editor.supersessionCount, 0);
        f.queue.advance(0.02);
        EXPECT_FALSE(f.startup.isScheduled());
        EXPECT_EQ(f.editor.supersessionCount, 1);
        EXPECT_EQ(f.editor.libraryLoadsDropped, 1);
        EXPECT_TRUE(f.showed("Reading the VOR 91 state at startup…"));
        if (mayReadNow) {
            ASSERT_TRUE(f.reads.token());
            EXPECT_EQ(f.startup.token(), f.reads.token());
            EXPECT_EQ(f.editor.offeredReads, std::vector<std::optional<UUID>>{f.reads.token()});
            EXPECT_FALSE(f.quiescence.pending());
        } else {
            // A waiting read has no token yet; the pending entry is tied to it by owner and
            // operation ID instead.
            EXPECT_FALSE(f.startup.token());
            ASSERT_TRUE(f.quiescence.pending());
            EXPECT_EQ(f.quiescence.pending()->owner, Owner::startupRead);
            EXPECT_EQ(f.quiescence.pending()->ownerID, *operation);
        }
    }
}

TEST(StartupRead, ARouteThatGoesAwayKeepsTheEditedSoundAndIsReadWhenItIsBack)
{
    struct Case {
        const char* what;
        bool bound;
        // The end of the log line that retires the read, while the next field is the text given to
        // the cancelled editor action. The two are worded separately.
        std::string retired;
        std::string cancelled;
        int verifications;
    };
    const Case cases[] = {
        {"bound, no longer verified", true, "the MIDI route is not verified", "the MIDI route is not yet verified", 1},
        {"no longer bound", false, "the MIDI route is no longer bound",
         "the MIDI route became unavailable while the current state was being read", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The read must already be armed, otherwise there would be no token whose end could be
        // checked below.
        f.readStarted();
        f.editor.edit = keptSound("Edited");
        // Readiness is lost in both cases and only the binding differs: a route that is still
        // bound is verified once more, an unbound one is not.
        f.editor.bound = c.bound;
        f.editor.ready = false;
        f.startup.readinessChanged();
        EXPECT_EQ(f.startup.editBeforeConnectionLoss(), keptSound("Edited"));
        EXPECT_TRUE(f.showed("VOR 91 disconnected · the editor keeps the edited sound."));
        EXPECT_TRUE(f.context.logged("VOR 91 connection lost; the editor keeps the edited state"));
        EXPECT_TRUE(f.context.logged("Retired startup Current Edit Buffer read: " + c.retired));
        EXPECT_EQ(f.editor.cancelledActions, std::vector<std::string>{c.cancelled});
        EXPECT_EQ(f.editor.verifications, c.verifications);
        EXPECT_FALSE(f.reads.token()) << "the read it armed ends";
        EXPECT_FALSE(f.startup.operation());
        // Losing the route also clears the mark that this connection was read. Without that, the
        // readiness change below would schedule nothing.
        EXPECT_FALSE(f.startup.hasReadForConnection());

        f.editor.bound = true;
        f.editor.ready = true;
        f.startup.readinessChanged();
        EXPECT_TRUE(f.startup.isScheduled()) << "the route that is back is read again";
    }
}

TEST(StartupRead, RetiringEndsWhatTheReadStartedAndKeepsItsLateRepliesOut)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> setUp;
        bool retires;
        // False while the read is only scheduled, since nothing can have been sent. Waiting for a
        // quiet input already counts as possible, although startup holds no token then.
        bool latePossible; // a request may have gone out
    };
    const Case cases[] = {
        {"nothing scheduled", [](Fixture&) {}, false, false},
        {"only scheduled", [](Fixture& f) { f.startup.readinessChanged(); }, true, false},
        {"its read armed", [](Fixture& f) { f.readStarted(); }, true, true},
        {"waiting for a quiet input",
         [](Fixture& f) {
             f.ingressEditor.receiving = true;
             f.readStarted();
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        // Puts the fake in the state that goes with an armed read, so that the check after
        // retiring shows the flag being cleared and not merely unset.
        f.editor.reading = f.reads.token().has_value();
        EXPECT_EQ(f.startup.retire("the user requested Read PCM explicitly", true, true), c.retires);
        EXPECT_FALSE(f.startup.isScheduled());
        EXPECT_FALSE(f.startup.operation());
        EXPECT_FALSE(f.startup.token());
        EXPECT_FALSE(f.reads.token());
        EXPECT_FALSE(f.editor.reading);
        EXPECT_FALSE(f.quiescence.pending());
        // The ignore window and this flag go together: both are set only where a reply could still
        // arrive, and the window otherwise stays at distantPast.
        EXPECT_EQ(f.quiescence.retiredReadMayAnswer(), c.latePossible);
        EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(),
                  c.latePossible ? f.queue.now() + f.reads.drainInterval() : distantPast)
            << "late replies are kept out for a drain interval";
        EXPECT_EQ(f.showed("Startup Read PCM was stopped because the user requested Read PCM explicitly."), c.retires);
        EXPECT_EQ(f.context.logged("Retired startup Current Edit Buffer read: the user requested Read PCM explicitly"),
                  c.retires);
        // Unlike a lost route, a retired read leaves the connection marked as read, so the
        // automatic read does not come back by itself.
        EXPECT_EQ(f.startup.hasReadForConnection(), c.retires) << "the connection counts as read";
        const int supersessions = f.editor.supersessionCount;
        // Longer than the 0.75 s delay, so a timer left over from the scheduled case would fire
        // within this step.
        f.queue.advance(1);
        EXPECT_EQ(f.editor.supersessionCount, supersessions) << "no read starts afterwards";
    }
}

TEST(StartupRead, TheScheduledReadGivesWayToAnOfflineSoundAnotherReadOrALostRoute)
{
    struct Case {
        const char* what;
        // Runs after the read was scheduled and before its delay ends, so each case shows what the
        // read finds when its turn comes.
        std::function<void(Fixture&)> setUp;
        bool begins;
        std::string logLine;
        std::function<void(Fixture&)> check;
    };
    const Case cases[] = {
        {"offline changes to compare",
         [](Fixture& f) {
             f.editor.offlineSound = true;
             f.editor.offlineChanges = keptSound("Offline");
         },
         true, "The editor holds offline changes the PCM has not received: reading the PCM to compare",
         [](Fixture& f) {
             // The offline changes take the place of an edit kept at a lost connection, with their
             // own reason, so the reply is compared with them.
             EXPECT_EQ(f.startup.editBeforeConnectionLoss(), keptSound("Offline"));
             EXPECT_EQ(f.startup.lossReason(), Reason::offlineSound);
         }},
        {"an offline sound with nothing to compare", [](Fixture& f) { f.editor.offlineSound = true; }, false,
         "Skipped the automatic Read PCM: the editor holds an offline sound the PCM has not received",
         [](Fixture& f) {
             EXPECT_EQ(f.editor.cancelledActions, std::vector<std::string>{"the editor holds an offline sound"});
         }},
        {"another read owns the route",
         [](Fixture& f) {
             // Armed directly in the shared reads object, so the startup read meets a token that
             // is not its own and must leave it alone.
             f.reads.arm(std::nullopt, std::nullopt, false);
             f.editor.reading = true;
         },
         false, "Retired the scheduled startup Read PCM because another read already owns the route",
         [](Fixture& f) {
             EXPECT_EQ(f.editor.offeredReads, std::vector<std::optional<UUID>>{f.reads.token()})
                 << "Random Parameters may take it";
         }},
        {"the route is no longer ready", [](Fixture& f) { f.editor.ready = false; }, false, "",
         [](Fixture& f) {
             EXPECT_FALSE(f.startup.hasReadForConnection()) << "the route is read once it is ready again";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.startup.readinessChanged();
        c.setUp(f);
        f.queue.advance(1);
        EXPECT_EQ(f.editor.supersessionCount, c.begins ? 1 : 0);
        EXPECT_EQ(f.startup.operation().has_value(), c.begins);
        // An empty logLine means the case makes no claim about the log.
        EXPECT_TRUE(c.logLine.empty() || f.context.logged(c.logLine)) << c.logLine;
        c.check(f);
    }
}

TEST(StartupRead, ANewDestinationGetsTheVerboseRestoresOwedToIt)
{
    Fixture f;
    // Takes dest-1 as the starting point. Restores are flushed when the destination differs from
    // the last one observed, so the first transport change, still on dest-1, flushes none.
    f.startup.observeRoute();
    EXPECT_EQ(f.startup.observedDestination(), "dest-1");
    f.editor.transportChanged(); // every send announces a change
    EXPECT_EQ(f.editor.routeChanges, 1);
    EXPECT_EQ(f.editor.verboseFlushes, 0);
    f.editor.destination = "dest-2";
    f.editor.transportChanged();
    EXPECT_EQ(f.startup.observedDestination(), "dest-2");
    EXPECT_EQ(f.editor.verboseFlushes, 1);
    f.editor.transportChanged();
    // Three announcements but one new destination: the flush count stays at 1 because dest-2 was
    // stored at the second announcement.
    EXPECT_EQ(f.editor.routeChanges, 3);
    EXPECT_EQ(f.editor.verboseFlushes, 1);

    EXPECT_FALSE(f.startup.observesReadiness());
    // Observing the route does not include observing readiness; this has to be switched on
    // separately before the lost readiness below is noticed.
    f.startup.observeReadiness();
    EXPECT_TRUE(f.startup.observesReadiness());
    f.editor.ready = false;
    f.editor.transportChanged();
    EXPECT_EQ(f.editor.verifications, 1) << "a change of readiness is seen through the observation";
}

TEST(StartupRead, OfflineModeOffReadsAReadyRouteAgain)
{
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "ready" : "not verified");
        Fixture f;
        f.startup.readinessChanged();
        // Retiring leaves the connection marked as read, which is the state rearm has to overcome.
        // It does so only if the route is ready at that moment.
        f.startup.retire("Offline mode was switched on", true, false);
        ASSERT_TRUE(f.startup.hasReadForConnection());
        f.editor.ready = ready;
        f.startup.rearm();
        EXPECT_EQ(f.startup.isScheduled(), ready);
    }
}

TEST(StartupRead, KeptEditsWaitForOneReply)
{
    Fixture f;
    f.startup.keepEdit(keptSound("First"), Reason::launched);
    f.startup.keepEdit(keptSound("Second"), Reason::offlineSound);
    f.editor.edit = keptSound("Third");
    // The slot is already taken, so neither the edit nor the reason is replaced by Third, and no
    // disconnection status appears.
    f.startup.connectionLost();
    EXPECT_EQ(f.startup.editBeforeConnectionLoss(), keptSound("First")) << "the first kept edit stays";
    EXPECT_EQ(f.startup.lossReason(), Reason::launched);
    EXPECT_TRUE(f.context.statuses.empty());
    // Held apart from the edit kept at a lost connection; both can be present at once.
    f.startup.keepRestoredEdit(keptSound("Restored"));
    EXPECT_EQ(f.startup.restoredEdit(), keptSound("Restored"));

    // Empties both slots and puts the reason back to reconnected, so a reason from an earlier loss
    // cannot colour the next one.
    f.startup.forgetKeptEdits();
    EXPECT_FALSE(f.startup.restoredEdit());
    EXPECT_FALSE(f.startup.editBeforeConnectionLoss());
    EXPECT_EQ(f.startup.lossReason(), Reason::reconnected);

    f.editor.edit.reset();
    f.startup.connectionLost();
    EXPECT_FALSE(f.startup.editBeforeConnectionLoss()) << "no sound, nothing kept";
    // With the slot empty again, the same call that was refused above now keeps Third.
    f.editor.edit = keptSound("Third");
    f.startup.connectionLost();
    EXPECT_EQ(f.startup.editBeforeConnectionLoss(), keptSound("Third"));
}

} // namespace
} // namespace ostrel
