/*
 * Covers a single update check from the feed's answer to what the user sees. A valid answer gives
 * a newer or an up-to-date outcome and is remembered together with its time; anything else is
 * unavailable and stores nothing. A newer release is also offered through available, and
 * checkAndReport turns the outcome into one alert, whose Download choice opens the release's
 * address.
 */
#include "UpdateCheckFixture.h"

#include <nlohmann/json.hpp>

namespace ostrel::updatetest {
namespace {

using Outcome = PCM91UpdateCheck::Outcome;

TEST_F(UpdateCheckTest, ANewerReleaseIsRememberedLoggedAndOffered)
{
    auto check = makeCheck();
    queue.advance(125.0);
    // One part more than the running 2026.08.31.1 makes this the newer version.
    const auto outcome = checkAgainst(*check, feed("2026.08.31.1.1"));

    ASSERT_EQ(fetcher->answered, 1);
    EXPECT_EQ(outcome, Outcome::newer({"2026.08.31.1.1", "https://ostrel91.org/download"}));
    EXPECT_EQ(logLines, std::vector<std::string>{"Update check: Ostrel 91 2026.08.31.1.1 is available (this is 2026.08.31.1)"});
    // The queue's clock starts at midnight, so 125 s later is 00:02:05.
    EXPECT_EQ(defaults->stringValue(PCM91UpdateCheck::lastCheckKey), "2026-09-01T00:02:05Z");
    // Both sides are parsed before comparing, so key order and spacing in the stored text do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(defaults->stringValue(PCM91UpdateCheck::latestReleaseKey).value()),
              nlohmann::json::parse(feed("2026.08.31.1.1")));
    EXPECT_EQ(check->available.get(), (PCM91UpdateRelease{"2026.08.31.1.1", "https://ostrel91.org/download"}));
}

TEST_F(UpdateCheckTest, EqualOrLowerVersionsAreUpToDateAndStillRemembered)
{
    auto check = makeCheck();
    // Parts compare as numbers, 8 being equal to 08; as text this would differ from the running
    // version.
    EXPECT_EQ(checkAgainst(*check, feed("2026.8.31.1")), Outcome::upToDate("2026.8.31.1"));
    EXPECT_EQ(checkAgainst(*check, feed("2025.1")), Outcome::upToDate("2025.1"));
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(check->available.get().has_value());
    // An up-to-date answer is a valid one too, so it also starts the day's wait before the next
    // automatic check.
    EXPECT_TRUE(defaults->stringValue(PCM91UpdateCheck::lastCheckKey).has_value());

    // The running version is read during a check, so changing it after makeCheck still takes
    // effect.
    running = "local build"; // not a version: nothing is ever newer
    EXPECT_EQ(checkAgainst(*check, feed("9999")), Outcome::upToDate("9999"));
}

TEST_F(UpdateCheckTest, AnInvalidFeedIsUnavailableAndLeavesNoTrace)
{
    const std::optional<std::string> answers[] = {
        std::nullopt,                                        // transport failure, time-out or a non-2xx status
        feed("2026.09.01", "http://ostrel91.org/download"),  // plain HTTP
        feed("2026.09.01", "HTTPS://ostrel91.org/download"), // scheme compared as written
        feed("2026.09.01", "ostrel91.org/download"),         // no scheme
        feed("2026.09.01", "https://"),                      // no host
        feed("2026.09.01", "https://ostrel91.org/a b"),      // an address that does not parse
        feed("2026.09 .01"),
        feed("2026.09.01b"),
        R"({"version":"2026.09.01"})",
        R"({"version":2026,"url":"https://ostrel91.org/"})",
        R"({"version":"2026.09.01","url":["https://ostrel91.org/"]})",
        R"(["2026.09.01","https://ostrel91.org/"])",
        "<html>404</html>",
        "",
    };
    auto check = makeCheck();
    for (const auto& answer : answers)
        EXPECT_EQ(checkAgainst(*check, answer), Outcome::unavailable()) << answer.value_or("(failed fetch)");
    // All answers went to the same check, so an entry left by any one of them would still be here.
    // With no time stored, the next automatic round tries again.
    EXPECT_TRUE(defaults->keys().empty());
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(check->available.get().has_value());
}

TEST_F(UpdateCheckTest, ExtraFeedKeysAreIgnored)
{
    auto check = makeCheck();
    EXPECT_EQ(checkAgainst(*check, R"({"url":"https://a.test/x","notes":[1,2],"version":"2027"})"),
              Outcome::newer({"2027", "https://a.test/x"}));
}

TEST_F(UpdateCheckTest, TheManualCheckAnswersEveryOutcomeWithItsAlert)
{
    auto check = makeCheck();
    check->setAutomaticChecks(false); // the manual check ignores the setting
    struct Case {
        std::optional<std::string> answer;
        PCM91UpdateAlert alert;
    };
    const Case cases[] = {
        {feed("2027.01.02", "https://downloads.test/get"),
         {"Ostrel 91 2027.01.02 is available",
          "You have version 2026.08.31.1. Download the new version from downloads.test and install it over this one; "
          "your settings and presets stay.",
          {"Download", "Later"},
          "https://downloads.test/get"}},
        {feed("2026.07"),
         {"Ostrel 91 is up to date", "Version 2026.08.31.1 is the newest (downloads.test offers 2026.07).", {}, {}}},
        {feed("2027", "http://downloads.test/get"),
         {"downloads.test could not be reached", "Check the internet connection and try again later.", {}, {}}},
        {std::nullopt, {"downloads.test could not be reached", "Check the internet connection and try again later.", {}, {}}},
    };
    // An http address in the feed gives the same alert as a failed fetch. The up-to-date text
    // names downloads.test, the feed's host, although that release points to ostrel91.org.
    for (const auto& c : cases) {
        alerts.clear();
        check->checkAndReport();
        if (c.answer)
            fetcher->answer(*c.answer);
        else
            fetcher->fail();
        queue.runUntilIdle();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], c.alert);
    }
}

TEST_F(UpdateCheckTest, OnlyDownloadOpensTheRelease)
{
    auto check = makeCheck();
    check->checkAndReport();
    fetcher->answer(feed("2027", "https://downloads.test/get"));
    queue.runUntilIdle(); // "Later"
    EXPECT_TRUE(opened.empty());

    chooseDownload = true;
    check->checkAndReport();
    fetcher->answer(feed("2027", "https://downloads.test/get"));
    queue.runUntilIdle();
    EXPECT_EQ(opened, std::vector<std::string>{"https://downloads.test/get"});

    check->checkAndReport();
    fetcher->answer(feed("2026.01"));
    queue.runUntilIdle(); // up to date: the only button opens nothing
    EXPECT_EQ(opened.size(), 1u);

    // The address is tested again on opening, so a release handed in directly needs https as well:
    // the count stays at 1.
    check->openDownload({"2027", "http://downloads.test/get"});
    check->openDownload({"2027", "file:///home/user/run.sh"});
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(UpdateCheckTest, ACheckAnsweredAfterTheCheckIsGoneDoesNothing)
{
    auto check = makeCheck();
    bool called = false;
    check->check([&](Outcome) { called = true; });
    // The fetch is still open when the check goes, so its answer must neither call back nor store
    // anything.
    check.reset();
    fetcher->answer(feed("2027"));
    queue.runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(defaults->keys().empty());
}

TEST_F(UpdateCheckTest, IsDueADayAfterTheLastValidAnswerOrWhenTheClockWentBack)
{
    auto check = makeCheck();
    queue.advance(100000.0); // now: 2026-09-02T03:46:40Z
    struct Case {
        nlohmann::json stored;
        bool due;
    };
    // 100000 s after the start is one day, 3 h 46 min 40 s. A missing or unreadable time counts as
    // due, so a damaged setting does not stop the checks; otherwise a check is due from exactly
    // 86400 s on, or when the stored time lies ahead of the clock.
    const Case cases[] = {
        {nullptr, true},
        {"yesterday", true},
        {12345, true},
        {"2026-09-01T03:46:41Z", false}, // 86399 s ago
        {"2026-09-01T03:46:40Z", true},  // 86400 s ago
        {"2026-09-02T03:46:40Z", false}, // just now
        {"2026-09-02T03:46:41Z", true},  // in the future
    };
    for (const auto& c : cases) {
        defaults->set(PCM91UpdateCheck::lastCheckKey, c.stored);
        EXPECT_EQ(check->isDue(), c.due) << c.stored.dump();
    }
}

} // namespace
} // namespace ostrel::updatetest
