/*
 * Runs an update check without network, real time or user interface. makeCheck() wires the check's
 * services to members of the fixture, so a test steers it through those members and reads back the
 * alerts, opened addresses and log lines it caused. A request waits in the fake fetcher until the
 * test answers or fails it, and the manual queue then runs the work left over. Checks made by one
 * fixture share its defaults, fetcher and queue.
 */
#pragma once

#include "devicemap/ScratchFolder.h"
#include "editor/shell/PCM91UpdateCheck.h"
#include "platform/ManualMainQueue.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::updatetest {

// Holds each request until the test answers it, as a slow server would.
class FakeFetcher final : public HTTPSFetcher {
public:
    struct Request {
        std::string url;
        Completion done;
    };
    void get(const std::string& url, Completion done) override { pending.push_back({url, std::move(done)}); }

    void answer(const std::string& body)
    {
        ASSERT_FALSE(pending.empty()) << "no request to answer";
        // The request leaves the queue before its completion runs, so a completion that fetches
        // again just appends a new request.
        auto request = std::move(pending.front());
        pending.pop_front();
        ++answered;
        request.done(std::vector<uint8_t>(body.begin(), body.end()));
    }
    void fail()
    {
        ASSERT_FALSE(pending.empty()) << "no request to fail";
        auto request = std::move(pending.front());
        pending.pop_front();
        ++answered;
        // nullopt reports a failed fetch, which differs from an empty body.
        request.done(std::nullopt);
    }

    std::deque<Request> pending;
    int answered = 0;
};

// The arguments go into the JSON unescaped, so a quote or backslash in them changes its structure.
inline std::string feed(const std::string& version, const std::string& url = "https://ostrel91.org/download")
{
    return R"({"version":")" + version + R"(","url":")" + url + R"("})";
}

class UpdateCheckTest : public ::testing::Test {
protected:
    static constexpr const char* site = "downloads.test";
    // 2026-09-01T00:00:00Z: the virtual clock's origin on the wall clock.
    static inline const TimePoint epoch = TimePoint(std::chrono::seconds(1788220800));

    // The services capture this, so the check must not call them once the fixture is gone.
    std::shared_ptr<PCM91UpdateCheck> makeCheck()
    {
        PCM91UpdateCheck::Services services;
        services.mainQueue = &queue;
        services.defaults = defaults;
        services.fetcher = fetcher;
        // Read at each call, so a test may change the running version after makeCheck().
        services.currentVersion = [this] { return running; };
        // Wall time follows the queue's virtual seconds: at now() = 90 it reads 00:01:30 on the
        // epoch's day.
        services.wallClock = [this] {
            return epoch + std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(queue.now()));
        };
        services.feedURL = "https://downloads.test/version.json";
        services.downloadSiteName = site;
        // Answers before returning, with the value chooseDownload has at that moment.
        services.presentAlert = [this](const PCM91UpdateAlert& alert, std::function<void(bool)> choose) {
            alerts.push_back(alert);
            choose(chooseDownload);
        };
        services.openURL = [this](const std::string& url) { opened.push_back(url); };
        auto check = PCM91UpdateCheck::create(std::move(services));
        check->log = [this](const std::string& line) { logLines.push_back(line); };
        return check;
    }

    // Runs one manual check against the given answer; nullopt body means the fetch failed.
    PCM91UpdateCheck::Outcome checkAgainst(PCM91UpdateCheck& check, const std::optional<std::string>& body)
    {
        std::optional<PCM91UpdateCheck::Outcome> outcome;
        // The callback writes to a local by reference, so it has to run before this function
        // returns. The request must also be pending once check() returns, or answer() and fail()
        // report a test failure.
        check.check([&](PCM91UpdateCheck::Outcome o) { outcome = std::move(o); });
        if (body)
            fetcher->answer(*body);
        else
            fetcher->fail();
        queue.runUntilIdle();
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the fallback
        // below lets the test go on.
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(PCM91UpdateCheck::Outcome::unavailable());
    }

    // Declared before defaults, whose initializer builds its path from this folder.
    testsupport::ScratchFolder folder;
    ManualMainQueue queue;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(folder / "defaults.json");
    std::shared_ptr<FakeFetcher> fetcher = std::make_shared<FakeFetcher>();
    std::string running = "2026.08.31.1";
    bool chooseDownload = false;
    std::vector<PCM91UpdateAlert> alerts;
    std::vector<std::string> opened;
    std::vector<std::string> logLines;
};

} // namespace ostrel::updatetest
