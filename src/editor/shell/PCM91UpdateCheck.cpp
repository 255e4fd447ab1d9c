/*
 * Asks the product's site for the newest release, remembers the answer in the settings and offers
 * it while it is newer than the running version. Manual and automatic checks share one path: check
 * fetches the feed, returns to the main queue and lets finish validate and store the result, after
 * which refreshAvailable decides what is published. The automatic loop is a chain of delayed
 * rounds, guarded by a generation number, that asks the feed when a check is due. Callbacks hold
 * the object weakly, so it must be owned by a shared pointer, which create provides.
 */
#include "editor/shell/PCM91UpdateCheck.h"

#include "platform/UserDefaults.h"
#include "protocol/PCM91DeveloperEnvironment.h"
#include "platform/JsonNesting.h"

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

// The product web site that serves the version feed and the downloads; a build setting.
#ifndef OSTREL_DOWNLOAD_SITE
#define OSTREL_DOWNLOAD_SITE "ostrel91.org"
#endif

namespace ostrel {

namespace {

// Serves as the running version when the services bring no version call.
constexpr const char* fallbackVersion = "2026.08.31.1";

// Takes one optional sign and then digits alone: "08" gives 8 and "+7" gives 7, while "", "-",
// "1a" and a number too large for 64 bits give nothing.
std::optional<int64_t> decimalInteger(std::string_view piece)
{
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty())
        return std::nullopt;
    for (char c : piece)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Read the digits with the sign so that the most negative value still fits.
    std::string text = negative ? "-" : "";
    text.append(piece);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::shared_ptr<PCM91UpdateCheck> PCM91UpdateCheck::create(Services services)
{
    // Checked before construction, because the constructor dereferences the main queue at once.
    if (!services.mainQueue || !services.defaults || !services.fetcher)
        throw std::invalid_argument("the update check needs a main queue, settings and a fetcher");
    return std::shared_ptr<PCM91UpdateCheck>(new PCM91UpdateCheck(std::move(services)));
}

// The feed's address is built from the site name, so siteName_ has to stay declared ahead of
// feedURL_ in the class: members are initialised in declaration order.
PCM91UpdateCheck::PCM91UpdateCheck(Services services)
    : queue_(*services.mainQueue),
      defaults_(std::move(services.defaults)),
      fetcher_(std::move(services.fetcher)),
      currentVersion_(std::move(services.currentVersion)),
      wallClock_(services.wallClock ? std::move(services.wallClock) : WallClock(systemNow)),
      siteName_(services.downloadSiteName.empty() ? builtInDownloadSiteName() : std::move(services.downloadSiteName)),
      feedURL_(services.feedURL.empty() ? feedURL(PCM91DeveloperEnvironment::current(), siteName_)
                                        : std::move(services.feedURL)),
      presentAlert_(std::move(services.presentAlert)),
      openURL_(std::move(services.openURL))
{
}

PCM91UpdateCheck::~PCM91UpdateCheck() { loop_.cancel(); }

bool PCM91UpdateCheck::automaticChecks() const { return defaults_->boolValue(automaticKey).value_or(true); }

void PCM91UpdateCheck::setAutomaticChecks(bool on)
{
    // Observers are told before the setting is written, while the old value can still be read.
    sendWillChange();
    defaults_->set(automaticKey, on);
    if (on)
        startAutomaticLoop();
    else
        stopAutomaticLoop();
    // Switching off empties the published release, and switching on brings a stored one back
    // without a fetch.
    refreshAvailable();
}

void PCM91UpdateCheck::check(std::function<void(Outcome)> done)
{
    std::weak_ptr<PCM91UpdateCheck> weak = weak_from_this();
    // The fetcher may answer on any thread and after this object is gone, so the queue is captured
    // apart from it and must outlive pending fetches. If the object has gone by then, the
    // completion is dropped uncalled.
    MainQueue* queue = &queue_;
    fetcher_->get(feedURL_, [weak, queue, done = std::move(done)](std::optional<std::vector<uint8_t>> body) mutable {
        queue->async([weak, done = std::move(done), body = std::move(body)] {
            if (auto self = weak.lock()) {
                auto outcome = self->finish(body);
                if (done)
                    done(std::move(outcome));
            }
        });
    });
}

// Nothing is stored until the body has been parsed and accepted. A failed check therefore leaves
// the time of the last good one as it was, and the automatic loop asks again at its next round.
PCM91UpdateCheck::Outcome PCM91UpdateCheck::finish(const std::optional<std::vector<uint8_t>>& body)
{
    if (!body)
        return Outcome::unavailable();
    PCM91UpdateRelease release;
    // The nesting is measured first, so that a body nested too deeply never reaches the parser.
    if (jsonNestsDeeperThan({reinterpret_cast<const char*>(body->data()), body->size()}))
        return Outcome::unavailable();
    try {
        release = nlohmann::json::parse(body->begin(), body->end()).get<PCM91UpdateRelease>();
    } catch (const nlohmann::json::exception&) {
        return Outcome::unavailable();
    }
    if (!isAcceptable(release))
        return Outcome::unavailable();

    // Recorded for any acceptable answer, also when it offers nothing newer.
    defaults_->set(lastCheckKey, formatISO8601(wallClock_()));
    try {
        defaults_->set(latestReleaseKey, nlohmann::json(release).dump());
    } catch (const nlohmann::json::exception&) {
        // Not remembering the release only costs the badge; the check itself stands.
    }
    // Published before the outcome is returned, so a caller's completion already finds the new
    // state.
    refreshAvailable();

    const std::string running = runningVersion();
    if (isVersion(release.version, running)) {
        log("Update check: Ostrel 91 " + release.version + " is available (this is " + running + ")");
        return Outcome::newer(std::move(release));
    }
    return Outcome::upToDate(release.version);
}

void PCM91UpdateCheck::checkAndReport()
{
    std::weak_ptr<PCM91UpdateCheck> weak = weak_from_this();
    check([weak](Outcome outcome) {
        auto self = weak.lock();
        if (!self || !self->presentAlert_)
            return;
        // The user may answer the alert long after the check, so the object is looked up a second
        // time and the outcome is copied into the answer's callback.
        self->presentAlert_(self->alertFor(outcome), [weak, outcome](bool download) {
            auto owner = weak.lock();
            if (owner && download && outcome.kind == Outcome::Kind::newer)
                owner->openDownload(outcome.release);
        });
    });
}

PCM91UpdateAlert PCM91UpdateCheck::alertFor(const Outcome& outcome) const
{
    const std::string running = runningVersion();
    PCM91UpdateAlert alert;
    switch (outcome.kind) {
    case Outcome::Kind::newer:
        alert.messageText = "Ostrel 91 " + outcome.release.version + " is available";
        alert.informativeText = "You have version " + running + ". Download the new version from " + siteName_ +
                                " and install it over this one; your settings and presets stay.";
        alert.buttons = {"Download", "Later"};
        if (isAcceptable(outcome.release))
            alert.downloadURL = outcome.release.url;
        break;
    case Outcome::Kind::upToDate:
        alert.messageText = "Ostrel 91 is up to date";
        alert.informativeText =
            "Version " + running + " is the newest (" + siteName_ + " offers " + outcome.offeredVersion + ").";
        break;
    case Outcome::Kind::unavailable:
        alert.messageText = siteName_ + " could not be reached";
        alert.informativeText = "Check the internet connection and try again later.";
        break;
    }
    return alert;
}

// A missing or unreadable time counts as due, and so does an age of exactly the check interval.
bool PCM91UpdateCheck::isDue() const
{
    const auto stored = defaults_->stringValue(lastCheckKey);
    const auto last = stored ? parseISO8601(*stored) : std::nullopt;
    if (!last)
        return true;
    const TimePoint now = wallClock_();
    if (*last > now)
        return true; // the clock was set back
    return std::chrono::duration<double>(now - *last).count() >= checkInterval;
}

std::optional<PCM91UpdateRelease> PCM91UpdateCheck::storedRelease() const
{
    const auto text = defaults_->stringValue(latestReleaseKey);
    if (!text || jsonNestsDeeperThan(*text))
        return std::nullopt;
    try {
        auto release = nlohmann::json::parse(*text).get<PCM91UpdateRelease>();
        // The settings file can be edited by hand: offer only what a valid feed could have given.
        if (!isAcceptable(release))
            return std::nullopt;
        return release;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The one place here that sets the published release. With the checks off it publishes nothing,
// but the stored release stays for when they are turned on again.
void PCM91UpdateCheck::refreshAvailable()
{
    std::optional<PCM91UpdateRelease> result;
    if (automaticChecks()) {
        auto release = storedRelease();
        const auto dismissed = defaults_->stringValue(dismissedVersionKey);
        // A dismissal is matched by its text, not by number: hiding "1.2" does not hide "1.2.0".
        // With no dismissal stored, the comparison is unequal and the release passes.
        if (release && isVersion(release->version, runningVersion()) && release->version != dismissed)
            result = std::move(release);
    }
    available.setIfChanged(std::move(result));
}

void PCM91UpdateCheck::dismissAvailable()
{
    if (!available.get())
        return;
    const std::string version = available.get()->version;
    // Must be stored before the refresh below, which reads it to withdraw the release.
    defaults_->set(dismissedVersionKey, version);
    log("Update check: the user hid " + version);
    refreshAvailable();
}

void PCM91UpdateCheck::openDownload(const PCM91UpdateRelease& release) const
{
    // Checked again at the last step, because the release is handed in by callers.
    if (openURL_ && isAcceptable(release))
        openURL_(release.url);
}

// May be called again: an empty log function keeps the present one, and a running loop is not
// started twice.
void PCM91UpdateCheck::start(std::function<void(const std::string&)> logLine)
{
    if (logLine)
        log = std::move(logLine);
    refreshAvailable();
    if (automaticChecks() && !loopRunning_)
        startAutomaticLoop();
}

void PCM91UpdateCheck::startAutomaticLoop()
{
    if (loopRunning_)
        return;
    loopRunning_ = true;
    scheduleRound(firstRoundDelay, ++loopGeneration_);
}

void PCM91UpdateCheck::stopAutomaticLoop()
{
    // Cancelling reaches just the sleeping round, not a check already under way. Raising the
    // number makes that check's answer stale for the loop: a loop started as 1, switched off (2)
    // and on again (3) ignores the answer from 1, which would otherwise schedule a second chain of
    // rounds.
    ++loopGeneration_;
    loop_.cancel();
    loop_ = WorkItem();
    loopRunning_ = false;
}

void PCM91UpdateCheck::scheduleRound(Seconds delay, uint64_t generation)
{
    std::weak_ptr<PCM91UpdateCheck> weak = weak_from_this();
    loop_ = queue_.asyncAfter(delay, [weak, generation] {
        if (auto self = weak.lock())
            self->runRound(generation);
    });
}

void PCM91UpdateCheck::runRound(uint64_t generation)
{
    // Catches a round that was already on its way when the loop was stopped or restarted.
    if (!loopRunning_ || generation != loopGeneration_)
        return;
    // Only a stored false ends the rounds; a damaged value reads as on.
    if (defaults_->boolValue(automaticKey) == false) {
        loopRunning_ = false;
        loop_ = WorkItem();
        return;
    }
    // Rounds come by the round interval and merely look at the stored time; the feed is asked once
    // the check interval has passed.
    if (!isDue()) {
        scheduleRound(roundInterval, generation);
        return;
    }
    loop_ = WorkItem(); // no sleep pending while the feed is asked
    std::weak_ptr<PCM91UpdateCheck> weak = weak_from_this();
    // The next round is scheduled when the check has ended, whatever its outcome, so the loop
    // never has two checks of its own in flight.
    check([weak, generation](Outcome) {
        auto self = weak.lock();
        if (self && self->loopRunning_ && generation == self->loopGeneration_)
            self->scheduleRound(roundInterval, generation);
    });
}

std::string PCM91UpdateCheck::runningVersion() const
{
    return currentVersion_ ? currentVersion_() : std::string(fallbackVersion);
}

std::string PCM91UpdateCheck::feedURL(const std::map<std::string, std::string>& developerEnvironment,
                                      const std::string& siteName)
{
    // An override that does not parse as an address is passed over in favour of the site's own
    // feed.
    if (auto it = developerEnvironment.find("OSTREL_UPDATE_FEED");
        it != developerEnvironment.end() && parsesAsAddress(it->second))
        return it->second;
    return "https://" + siteName + "/version.json";
}

std::string PCM91UpdateCheck::builtInDownloadSiteName() { return OSTREL_DOWNLOAD_SITE; }

// Splits at the dots, and one bad piece spoils the whole: "2026.08.31.1" gives 2026, 8, 31, 1,
// while "", "1..2" and "1." give nothing.
std::optional<std::vector<int64_t>> PCM91UpdateCheck::versionComponents(std::string_view text)
{
    std::vector<int64_t> components;
    for (;;) {
        const auto dot = text.find('.');
        // Without a further dot the position is npos, and substr then takes all that is left.
        const auto value = decimalInteger(text.substr(0, dot));
        if (!value)
            return std::nullopt;
        components.push_back(*value);
        if (dot == std::string_view::npos)
            return components;
        text.remove_prefix(dot + 1);
    }
}

// True just when the candidate is strictly newer. Components are compared as numbers from the
// left, so "1.10" is newer than "1.9". A version that cannot be read on either side gives false,
// and no update is offered.
bool PCM91UpdateCheck::isVersion(std::string_view candidate, std::string_view newerThan)
{
    const auto a = versionComponents(candidate);
    const auto b = versionComponents(newerThan);
    if (!a || !b)
        return false;
    const size_t length = std::max(a->size(), b->size());
    for (size_t i = 0; i < length; ++i) {
        // A missing component counts as zero, which makes "1.2" and "1.2.0" equal.
        const int64_t x = i < a->size() ? (*a)[i] : 0;
        const int64_t y = i < b->size() ? (*b)[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

// The shared gate for a release from the feed, from the settings, in the alert and before the
// download opens.
bool PCM91UpdateCheck::isAcceptable(const PCM91UpdateRelease& release)
{
    // The scheme as written: "HTTPS:" or an address without a scheme is not offered.
    return versionComponents(release.version).has_value() && release.url.starts_with("https:") &&
           parsesAsAddress(release.url);
}

} // namespace ostrel
