/*
 * Runs the automatic update loop on a queue whose clock the tests advance by hand. The first round
 * comes ten seconds after the start and later ones hourly; a round fetches only when the setting
 * is on and no valid answer from the last day is stored. A started fetch waits in the fetcher
 * until the test answers or fails it, and the queue then runs to handle the result.
 */
#include "UpdateCheckFixture.h"

#include <nlohmann/json.hpp>

namespace ostrel::updatetest {
namespace {

constexpr double hour = 3600.0;

TEST_F(UpdateCheckTest, FirstStartChecksAfterTenSecondsThenADayAfterAValidAnswer)
{
    auto check = makeCheck();
    check->start(nullptr);
    EXPECT_TRUE(check->isAutomaticLoopRunning());
    queue.advance(9.9);
    EXPECT_TRUE(fetcher->pending.empty());
    queue.advance(0.1);
    ASSERT_EQ(fetcher->pending.size(), 1u);
    EXPECT_EQ(fetcher->pending.front().url, "https://downloads.test/version.json");
    fetcher->answer(feed("2027"));
    queue.runUntilIdle();
    EXPECT_TRUE(alerts.empty()); // the automatic check only logs
    EXPECT_EQ(logLines.size(), 1u);

    // Hourly rounds from the answer at 10 s; the first one a day or more later checks again.
    queue.advance(23 * hour);
    EXPECT_TRUE(fetcher->pending.empty());
    // The answer's time was stored at 10 s, so the round 24 hours later finds it exactly 86400 s
    // old, which is already due.
    queue.advance(hour);
    EXPECT_EQ(fetcher->pending.size(), 1u);
}

TEST_F(UpdateCheckTest, AfterAFailedAnswerTheNextHourlyRoundTriesAgain)
{
    auto check = makeCheck();
    check->start(nullptr);
    queue.advance(10.0);
    fetcher->fail();
    queue.runUntilIdle();
    // A failed fetch stores no time, so the next round, an hour after the failure, is due again.
    EXPECT_FALSE(defaults->stringValue(PCM91UpdateCheck::lastCheckKey).has_value());
    queue.advance(hour - 0.5);
    EXPECT_TRUE(fetcher->pending.empty());
    queue.advance(0.5);
    EXPECT_EQ(fetcher->pending.size(), 1u);
}

TEST_F(UpdateCheckTest, ALastCheckInTheFutureChecksAtTheFirstRound)
{
    // Four days ahead of the queue's clock, which starts at midnight on 2026-09-01. Such a time
    // counts as due; otherwise a wrong clock could hold checks back for days.
    defaults->set(PCM91UpdateCheck::lastCheckKey, "2026-09-05T00:00:00Z");
    auto check = makeCheck();
    check->start(nullptr);
    queue.advance(10.0);
    EXPECT_EQ(fetcher->pending.size(), 1u);
}

TEST_F(UpdateCheckTest, TurningTheToggleOffStopsTheRoundsAndOnStartsAFreshWait)
{
    auto check = makeCheck();
    check->start(nullptr);
    queue.advance(5.0);
    check->setAutomaticChecks(false);
    EXPECT_EQ(defaults->boolValue(PCM91UpdateCheck::automaticKey), false);
    EXPECT_FALSE(check->isAutomaticLoopRunning());
    queue.advance(2 * 24 * hour);
    EXPECT_TRUE(fetcher->pending.empty());

    // The earlier five seconds do not count: the wait begins again at ten.
    check->setAutomaticChecks(true);
    queue.advance(9.0);
    EXPECT_TRUE(fetcher->pending.empty());
    queue.advance(1.0);
    EXPECT_EQ(fetcher->pending.size(), 1u);

    // A second start, as when the window is shown again, does not add a second loop.
    fetcher->fail();
    queue.runUntilIdle();
    check->start(nullptr);
    queue.advance(hour);
    // With no valid answer stored a round is due whenever it comes, so a second loop would have
    // fetched ten seconds after the start and left two requests here.
    EXPECT_EQ(fetcher->pending.size(), 1u);
}

TEST_F(UpdateCheckTest, AnAnswerArrivingAfterTheToggleWentOffSchedulesNoMoreRounds)
{
    auto check = makeCheck();
    check->start(nullptr);
    queue.advance(10.0);
    // The fetch is already under way, so its result still arrives; it must not schedule the next
    // hourly round.
    check->setAutomaticChecks(false);
    fetcher->fail();
    queue.advance(3 * hour);
    EXPECT_TRUE(fetcher->pending.empty());
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(UpdateCheckTest, TheRoundsEndWhenTheSettingReadsFalseOrTheCheckIsGone)
{
    {
        auto check = makeCheck();
        check->start(nullptr);
        defaults->set(PCM91UpdateCheck::automaticKey, false); // written elsewhere, not through the toggle
        // Nothing cancels the wait here; the round itself reads the setting at ten seconds and
        // ends the loop.
        queue.advance(10.0);
        EXPECT_TRUE(fetcher->pending.empty());
        EXPECT_FALSE(check->isAutomaticLoopRunning());
    }
    defaults->set(PCM91UpdateCheck::automaticKey, "yes"); // not a boolean: reads as on
    auto check = makeCheck();
    EXPECT_TRUE(check->automaticChecks());
    check->start(nullptr);
    check.reset();
    queue.advance(10.0);
    EXPECT_TRUE(fetcher->pending.empty());
}

TEST_F(UpdateCheckTest, TheRememberedReleaseFollowsTheToggleAndTheDismissedVersion)
{
    auto check = makeCheck();
    defaults->set(PCM91UpdateCheck::latestReleaseKey, feed("2027.1"));
    // The stored release is offered on start without a fetch. The function passed here takes over
    // the log, which is why the one line expected below has the session prefix.
    check->start([this](const std::string& line) { logLines.push_back("session: " + line); });
    ASSERT_TRUE(check->available.get().has_value());

    int announcements = 0;
    auto subscription = check->available.sink([&](const auto&) { ++announcements; });
    check->refreshAvailable(); // the same release is not announced again
    EXPECT_EQ(announcements, 0);

    check->setAutomaticChecks(false);
    EXPECT_FALSE(check->available.get().has_value());
    // Turning the checks off only hid the release; its stored text brings it back without a
    // request.
    check->setAutomaticChecks(true);
    EXPECT_EQ(check->available.get()->version, "2027.1");

    check->dismissAvailable();
    EXPECT_FALSE(check->available.get().has_value());
    EXPECT_EQ(defaults->stringValue(PCM91UpdateCheck::dismissedVersionKey), "2027.1");
    EXPECT_EQ(logLines, std::vector<std::string>{"session: Update check: the user hid 2027.1"});

    // The same version from the feed stays hidden; another text shows again.
    queue.advance(10.0);
    fetcher->answer(feed("2027.1"));
    queue.runUntilIdle();
    EXPECT_FALSE(check->available.get().has_value());
    // The answer just handled was valid, so the loop would wait a day; this call fetches at once.
    check->check(nullptr);
    fetcher->answer(feed("2027.1.0"));
    queue.runUntilIdle();
    EXPECT_EQ(check->available.get()->version, "2027.1.0");
}

TEST_F(UpdateCheckTest, OnlyAReleaseAValidFeedCouldGiveIsRemembered)
{
    const nlohmann::json stored[] = {
        feed("2027", "http://ostrel91.org/download"),
        feed("2027", "javascript:alert(1)"),
        feed("20x7"),
        nlohmann::json::parse(feed("2027")), // an object, not the compact text
        "{not json",
        feed("2026.08.31.1"), // not newer
    };
    auto check = makeCheck();
    for (const auto& value : stored) {
        defaults->set(PCM91UpdateCheck::latestReleaseKey, value);
        // The stored text has to pass the same tests as a fresh answer, so none of these values is
        // offered.
        check->refreshAvailable();
        EXPECT_FALSE(check->available.get().has_value()) << value.dump();
    }
    check->dismissAvailable(); // nothing to hide
    EXPECT_FALSE(defaults->stringValue(PCM91UpdateCheck::dismissedVersionKey).has_value());
    EXPECT_TRUE(logLines.empty());
}

} // namespace
} // namespace ostrel::updatetest
