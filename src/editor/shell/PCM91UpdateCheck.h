#pragma once

#include "editor/shell/HTTPSFetcher.h"
#include "editor/shell/PCM91UpdateAlert.h"
#include "editor/shell/PCM91UpdateRelease.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class UserDefaults;

// Finds out whether a newer release of the application exists: fetches the version feed, checks
// it, remembers the last valid answer and compares the offered version with the running one.
// Checks run on demand (always answered by an alert) or hourly in the background (a day after the
// last valid answer, reported only as a line of the event log). Main thread only.
class PCM91UpdateCheck final : public ObservableObject, public std::enable_shared_from_this<PCM91UpdateCheck> {
public:
    static constexpr const char* automaticKey = "pcm91UpdateCheckAutomatic";
    static constexpr const char* lastCheckKey = "pcm91UpdateCheckLast";
    static constexpr const char* latestReleaseKey = "pcm91UpdateLatestRelease";
    static constexpr const char* dismissedVersionKey = "pcm91UpdateDismissedVersion";

    static constexpr Seconds firstRoundDelay = 10;
    static constexpr Seconds roundInterval = 3600;
    static constexpr double checkInterval = 86400; // seconds from the last valid answer

    struct Outcome {
        enum class Kind { newer, upToDate, unavailable };
        Kind kind = Kind::unavailable;
        PCM91UpdateRelease release;  // newer: the release on offer
        std::string offeredVersion;  // upToDate: the feed's version text

        static Outcome newer(PCM91UpdateRelease release) { return {Kind::newer, std::move(release), {}}; }
        static Outcome upToDate(std::string version) { return {Kind::upToDate, {}, std::move(version)}; }
        static Outcome unavailable() { return {}; }
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // Shows an alert and reports whether its first button ("Download") was chosen.
    using AlertPresenter = std::function<void(const PCM91UpdateAlert&, std::function<void(bool download)>)>;

    struct Services {
        MainQueue* mainQueue = nullptr;          // required; its timers run the hourly rounds
        std::shared_ptr<UserDefaults> defaults;  // required
        std::shared_ptr<HTTPSFetcher> fetcher;   // required
        std::function<std::string()> currentVersion;
        WallClock wallClock = systemNow;         // dates the last valid answer
        std::string feedURL;                     // empty: feedURL(developer environment)
        std::string downloadSiteName;            // empty: the build's download site
        AlertPresenter presentAlert;             // empty: the manual check shows nothing
        std::function<void(const std::string& url)> openURL; // the system's browser
    };

    static std::shared_ptr<PCM91UpdateCheck> create(Services services);
    ~PCM91UpdateCheck() override;

    // The remembered newer release that the title-bar badge shows.
    Published<std::optional<PCM91UpdateRelease>> available{this, std::nullopt};
    // Where the check reports; nothing until the application points it at the session's log.
    std::function<void(const std::string&)> log = [](const std::string&) {};

    // The "Check for Updates Automatically" toggle. Turning it on starts the hourly rounds unless
    // they run; off stops them at once.
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);

    // One complete check; `done` runs on the main queue with its outcome (not when the check was
    // destroyed meanwhile).
    void check(std::function<void(Outcome)> done);
    // A check whose outcome is always shown in the alert; "Download" opens the release.
    void checkAndReport();
    // The alert for one outcome.
    PCM91UpdateAlert alertFor(const Outcome& outcome) const;

    bool isDue() const;
    void refreshAvailable();
    // Hides the remembered release until another version is offered.
    void dismissAvailable();
    // Opens a release's download, but only an address the feed would be accepted with.
    void openDownload(const PCM91UpdateRelease& release) const;

    // What the application does once its window is up: report to `log`, refresh the badge and
    // start the hourly rounds when wanted and not yet running.
    void start(std::function<void(const std::string&)> logLine);
    bool isAutomaticLoopRunning() const { return loopRunning_; }

    const std::string& feedURL() const { return feedURL_; }
    const std::string& downloadSiteName() const { return siteName_; }

    // OSTREL_UPDATE_FEED when set to an address, else https://<download site>/version.json.
    static std::string feedURL(const std::map<std::string, std::string>& developerEnvironment,
                               const std::string& siteName);
    static std::string builtInDownloadSiteName();

    // "2026.08.31.1" gives 2026, 8, 31, 1; anything that is not dotted decimal integers gives nothing.
    static std::optional<std::vector<int64_t>> versionComponents(std::string_view text);
    static bool isVersion(std::string_view candidate, std::string_view newerThan);
    // A feed entry worth offering: a version and an https address.
    static bool isAcceptable(const PCM91UpdateRelease& release);

private:
    explicit PCM91UpdateCheck(Services services);
    Outcome finish(const std::optional<std::vector<uint8_t>>& body);
    std::optional<PCM91UpdateRelease> storedRelease() const;
    std::string runningVersion() const;
    void startAutomaticLoop();
    void stopAutomaticLoop();
    void scheduleRound(Seconds delay, uint64_t generation);
    void runRound(uint64_t generation);

    MainQueue& queue_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<HTTPSFetcher> fetcher_;
    std::function<std::string()> currentVersion_;
    WallClock wallClock_;
    std::string siteName_;
    std::string feedURL_;
    AlertPresenter presentAlert_;
    std::function<void(const std::string&)> openURL_;

    WorkItem loop_;
    bool loopRunning_ = false;
    uint64_t loopGeneration_ = 0;
};

} // namespace ostrel
