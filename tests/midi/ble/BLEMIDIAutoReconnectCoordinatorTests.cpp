/*
 * Runs the reconnect coordinator against a queue whose clock the test moves by hand, and checks
 * the status texts and recovery operations that come out. The fixture hands in lambdas that read a
 * switch and append to two lists, so a test schedules a failure, moves the clock and then reads
 * the lists. State carries over from one failure to the next inside the coordinator: the attempt
 * number, which picks the delay, and whether attempts are scans or full route resets. The tests
 * differ mainly in which calls clear that state and which leave it alone.
 */
#include "midi/ble/BLEMIDIAutoReconnectCoordinator.h"

#include "platform/ManualMainQueue.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel;

namespace {

const std::string kOff =
    "MD-BT01 is disconnected. Automatic BLE MIDI reconnection is off, so the adapter is not being searched for.";

struct CoordinatorFixture : ::testing::Test {
    ManualMainQueue queue;
    bool enabled = true;
    std::vector<std::string> statuses;
    std::vector<BLEMIDIRecoveryOperation> recoveries;
    // Declared last because its callbacks use the members above through this: they exist before it
    // is created and outlive the fixture's reference to it.
    std::shared_ptr<BLEMIDIAutoReconnectCoordinator> coordinator = BLEMIDIAutoReconnectCoordinator::create(
        [this] { return enabled; }, [this](const std::string& s) { statuses.push_back(s); },
        [this](BLEMIDIRecoveryOperation op) { recoveries.push_back(op); },
        BLEMIDIAutoReconnectCoordinator::defaultRetryDelays(),
        BLEMIDIAutoReconnectCoordinator::mainQueueScheduler(queue));

    // Reports a failure, then lets its attempt fire; returns the seconds it waited.
    double failAndWait(const std::string& reason, bool reset = false)
    {
        coordinator->scheduleRecovery(reason, reset);
        const double start = queue.now();
        // Earlier attempts stay in the list, so the loop waits for it to grow rather than to be
        // non-empty. It also ends when runNext() returns false, so a failure that leads to no
        // attempt cannot hang the test.
        const size_t before = recoveries.size();
        while (recoveries.size() == before && queue.runNext()) {
        }
        return queue.now() - start;
    }
};

} // namespace

TEST_F(CoordinatorFixture, SuccessiveFailuresWaitLongerThenThirtySecondsForever)
{
    const std::string reason = "MD-BT01 was not found during the scan.";
    // The wait doubles from 1.5 s up to 24 s, then stays at 30 s instead of going to 48 s. The
    // last two entries show that the attempts don't run out at the end of the list.
    const double expected[] = {1.5, 3, 6, 12, 24, 30, 30, 30};
    for (int i = 0; i < 8; ++i) {
        statuses.clear();
        EXPECT_DOUBLE_EQ(failAndWait(reason), expected[i]) << "attempt " << i + 1;
        // One text comes when the attempt is scheduled and one when it fires. This has to be an
        // ASSERT, since both entries are indexed below.
        ASSERT_EQ(statuses.size(), 2u);
        EXPECT_EQ(statuses[1], fmt::format("Automatic reconnection is scanning for MD-BT01 (attempt {})…", i + 1));
        EXPECT_EQ(recoveries.back(), BLEMIDIRecoveryOperation::discoverAdapter);
        // Three rounds are enough to pin the number format: 1.5 keeps its fraction, while 3 and 6
        // are printed without one.
        if (i < 3) {
            const char* delays[] = {"1.5", "3", "6"};
            EXPECT_EQ(statuses[0], fmt::format("MD-BT01 was not found during the scan. Automatic reconnection is "
                                               "searching; next scan in {} s (attempt {}).",
                                               delays[i], i + 1));
        }
    }
    EXPECT_EQ(recoveries.size(), 8u);
}

TEST_F(CoordinatorFixture, ARouteResetRequestedWhileAScanWaitsIsWhatTheAttemptDoes)
{
    // The second call neither adds a status nor restarts the timer, but its true turns the waiting
    // scan into a reset. The attempt still fires 1.5 s after the first call.
    coordinator->scheduleRecovery("A.", false);
    coordinator->scheduleRecovery("B.", true);
    EXPECT_EQ(statuses.size(), 1u) << "nothing new is scheduled while an attempt waits";
    queue.advance(1.5);
    ASSERT_EQ(recoveries, std::vector{BLEMIDIRecoveryOperation::resetSystemRoute});
    EXPECT_EQ(statuses.back(),
              "Automatic reconnection is performing the full MD-BT01 Disconnect -> Connect reset (attempt 1)…");

    // Every later attempt is a reset too, until the plan is reset.
    statuses.clear();
    // The argument is false, yet the attempt is a reset: the escalation sticks across failures.
    // The wait is 3 s because the counter moved on to attempt 2.
    EXPECT_DOUBLE_EQ(failAndWait("Scan failed.", false), 3.0);
    EXPECT_EQ(statuses[0],
              "Scan failed. Automatic reconnection is preparing a full route reset; reset in 3 s (attempt 2).");
    EXPECT_EQ(recoveries.back(), BLEMIDIRecoveryOperation::resetSystemRoute);
    coordinator->resetRecovery();
    failAndWait("Scan failed.", false);
    EXPECT_EQ(recoveries.back(), BLEMIDIRecoveryOperation::discoverAdapter);
}

TEST_F(CoordinatorFixture, DisconnectionsDuringARecoveryOnlyEscalate)
{
    coordinator->adapterDisconnected(std::string("Connection timed out"), false);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], "MD-BT01 disconnected: Connection timed out. Automatic reconnection is searching; next scan "
                           "in 1.5 s (attempt 1).");
    // This loss arrives while attempt 1 waits, so it stays silent, but its true changes what that
    // attempt will do.
    coordinator->adapterDisconnected(std::nullopt, true);
    EXPECT_EQ(statuses.size(), 1u);
    queue.advance(1.5);
    EXPECT_EQ(recoveries, std::vector{BLEMIDIRecoveryOperation::resetSystemRoute});
    // Still recovering after the attempt fired: the next loss adds nothing.
    statuses.clear();
    // Unlike scheduleRecovery(), which queues the next attempt once one has fired, a reported
    // disconnection is ignored until the recovery ends. After resetRecovery() a loss counts as new
    // again.
    coordinator->adapterDisconnected(std::nullopt, false);
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(queue.pendingCount(), 0u);

    coordinator->resetRecovery();
    // An empty reason is treated as none: the text says "disappeared" instead of ending in a bare
    // colon.
    coordinator->adapterDisconnected(std::string(), false);
    EXPECT_EQ(statuses.back(),
              "MD-BT01 disappeared. Automatic reconnection is searching; next scan in 1.5 s (attempt 1).");
}

TEST_F(CoordinatorFixture, ABoundRouteKeepsTheCounterAndARestoredOneResetsIt)
{
    for (int i = 0; i < 3; ++i)
        failAndWait("Lost.");
    // Binding a route does not yet prove that it works. Three failures used up 1.5, 3 and 6 s, so
    // the next wait is 12 s; had binding cleared the counter, it would be 1.5 s.
    coordinator->routeBound("ALSA input/output endpoints");
    EXPECT_EQ(statuses.back(),
              "MD-BT01 route bound · ALSA input/output endpoints · waiting for VOR 91 round-trip verification…");
    EXPECT_DOUBLE_EQ(failAndWait("Silent."), 12.0);
    // The last entry is the text of the attempt firing, so the scheduling text is the one before
    // it.
    EXPECT_EQ(statuses[statuses.size() - 2],
              "Silent. Automatic reconnection is searching; next scan in 12 s (attempt 4).");

    coordinator->connectionRestored("VOR 91 round-trip verified");
    EXPECT_EQ(statuses.back(), "MD-BT01 connection restored · VOR 91 round-trip verified");
    EXPECT_DOUBLE_EQ(failAndWait("Lost."), 1.5);

    // The hand-off leaves the counter alone, so the next failure is attempt 2 and waits 3 s.
    // Monitoring a verified route clears it, which brings the wait back to 1.5 s.
    coordinator->scannerHandedOff();
    EXPECT_EQ(statuses.back(),
              "MD-BT01 scanner connection was intentionally handed off to ALSA; no duplicate search will start.");
    EXPECT_DOUBLE_EQ(failAndWait("Lost."), 3.0);
    coordinator->monitorVerifiedRoute();
    EXPECT_EQ(statuses.back(), "Automatic MD-BT01 recovery enabled · monitoring the previously verified route.");
    EXPECT_DOUBLE_EQ(failAndWait("Lost."), 1.5);
}

TEST_F(CoordinatorFixture, SwitchingOffStopsWaitingAttemptsAndRefusesNewOnes)
{
    coordinator->scheduleRecovery("Lost.", false);
    coordinator->resetRecovery(); // the switch-off resets the plan
    // Twice the longest delay, so a timer that survived the reset would have fired by now.
    queue.advance(60);
    EXPECT_TRUE(recoveries.empty());

    // Off when the attempt comes due: nothing is performed.
    coordinator->scheduleRecovery("Lost.", false);
    // The switch is asked again when the attempt comes due, so turning it off after scheduling
    // still holds the attempt back.
    enabled = false;
    queue.advance(1.5);
    EXPECT_TRUE(recoveries.empty());
    EXPECT_EQ(statuses.back(), kOff);

    statuses.clear();
    coordinator->scheduleRecovery("Lost.", false);
    EXPECT_EQ(statuses, std::vector{kOff});
    EXPECT_EQ(queue.pendingCount(), 0u);
    coordinator->automaticReconnectWasDisabled();
    EXPECT_EQ(statuses.back(), kOff);
}

TEST_F(CoordinatorFixture, RecoverNowDropsTheWaitingAttemptAndStartsAtOnce)
{
    failAndWait("Lost.");
    failAndWait("Lost.");
    coordinator->scheduleRecovery("Lost.", false); // attempt 3 waits
    recoveries.clear();
    // The recovery is performed inside this call, without the queue having to run.
    coordinator->recoverNow("Reconnect now was requested for MD-BT01.", true);
    EXPECT_EQ(statuses.back(), "Reconnect now was requested for MD-BT01. Starting recovery now…");
    EXPECT_EQ(recoveries, std::vector{BLEMIDIRecoveryOperation::resetSystemRoute});
    queue.advance(60);
    EXPECT_EQ(recoveries.size(), 1u) << "the dropped attempt never fires";
    statuses.clear();
    // The counter starts over, but the requested reset stays in force: the wait is that of attempt
    // 1, while the text announces a route reset although false was passed.
    EXPECT_DOUBLE_EQ(failAndWait("Lost."), 1.5);
    EXPECT_EQ(statuses[0], "Lost. Automatic reconnection is preparing a full route reset; reset in 1.5 s (attempt 1).");
}

TEST_F(CoordinatorFixture, ScheduledWorkOutlivingTheCoordinatorDoesNothing)
{
    coordinator->scheduleRecovery("Lost.", false);
    // The fixture's reference goes while the timer is still queued. The queued work must cope with
    // the coordinator being gone when the clock passes 1.5 s.
    coordinator.reset();
    queue.advance(10);
    EXPECT_TRUE(recoveries.empty());
}

TEST(BLEMIDIAutoReconnectCoordinatorDeathTest, RefusesAnEmptyOrNegativeDelayList)
{
    auto make = [](std::vector<double> delays) {
        BLEMIDIAutoReconnectCoordinator::create([] { return true; }, [](const std::string&) {},
                                                [](BLEMIDIRecoveryOperation) {}, std::move(delays),
                                                [](Seconds, std::function<void()>) {});
    };
    // EXPECT_DEATH runs the call in a child process and looks for the text in its error output, so
    // the abort does not end the test run. In the second list the bad value follows a good one, so
    // checking just the first entry would not be enough.
    EXPECT_DEATH(make({}), "retry delays");
    EXPECT_DEATH(make({1.0, -1.0}), "retry delays");
}
