/*
 * Holds back a new discovery's first request and discards metadata replies until the previous lane
 * has been silent long enough. Two deadlines, until_ and retiredLaneUntil_, are pushed forward by
 * late replies and confirmations, and the later one decides when the lane is quiet. With an owner,
 * waitForQuietLane() carries the wait to its end; without one, scheduleCleanup() and
 * releaseOwnerless() do. Timers are not cancelled here: each compares its token with the current
 * state when it fires and returns if it is stale.
 */
#include "editor/session/metadata/MetadataReplyQuarantine.h"

#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

MetadataReplyQuarantine::MetadataReplyQuarantine(SessionContext& context, MetadataHost& host,
                                                 const MetadataDiscovery& discovery, MetadataWireSends& wireSends,
                                                 Lanes lanes)
    : context_(context), host_(host), discovery_(discovery), wireSends_(wireSends), lanes_(lanes)
{
}

Seconds MetadataReplyQuarantine::quietInterval() const
{
    return context_.timings().parameterSpecificationResponseDrainDelay;
}

bool MetadataReplyQuarantine::lanesAreBusy() const
{
    return host_.lateRepliesAwaited() || wireSends_.inFlight() || wireSends_.hasRetired();
}

void MetadataReplyQuarantine::restartQuietInterval()
{
    // Both deadlines only move later, so a longer wait already set, such as the one arm() takes
    // from the Soft Row lane, is not cut short.
    const Seconds until = context_.now() + quietInterval();
    until_ = std::max(until_, until);
    retiredLaneUntil_ = std::max(retiredLaneUntil_, until);
}

void MetadataReplyQuarantine::open()
{
    until_ = distantPast;
    retiredLaneUntil_ = distantPast;
    armed_ = false;
}

void MetadataReplyQuarantine::retireSendsInFlight()
{
    if (!lanesAreBusy())
        return;
    // Retiring does not arm the quarantine. The deadline set next makes an arm() within the
    // interval take effect even when no send is in flight any more.
    wireSends_.retireInFlight();
    retiredLaneUntil_ = std::max(retiredLaneUntil_, context_.now() + quietInterval());
}

void MetadataReplyQuarantine::arm()
{
    const Seconds now = context_.now();
    // With idle lanes and an expired retired-lane deadline no old answer is expected, so replies
    // keep passing.
    if (!lanesAreBusy() && retiredLaneUntil_ <= now)
        return;
    retireSendsInFlight();
    armed_ = true;
    // The latest deadline wins: at 20.0 s with a 0.5 s interval and Soft Row replies ignored until
    // 21.2 s, the quarantine lasts until 21.2 s.
    until_ = std::max({until_, retiredLaneUntil_, lanes_.softRows.ignoresRepliesUntil(), now + quietInterval()});
    scheduleCleanup();
}

void MetadataReplyQuarantine::waitBeforeFirstRequest(const UUID& token)
{
    if (discovery_.token() != token)
        return;
    // Arming would retire every metadata send in flight, so it is skipped while display sends are
    // still out.
    if (!lanes_.displays.sendsInFlight())
        arm();
    const Seconds now = context_.now();
    // arm() may have returned without arming. If nothing else is pending either, the host is told
    // within this same call, with no timer turn in between.
    if (!armed_ && !wireSends_.hasRetired() && until_ <= now && retiredLaneUntil_ <= now) {
        host_.laneIsQuiet(token);
        return;
    }
    armed_ = true;
    owner_ = token;
    waitForQuietLane(token);
}

void MetadataReplyQuarantine::discoveryEnded()
{
    // The owner is cleared before the cleanup is scheduled, because scheduleCleanup() does nothing
    // while one is set. Replies stay discarded until that cleanup opens the quarantine.
    owner_.reset();
    confirmationWatchdog_.reset();
    if (!discovery_.token())
        scheduleCleanup();
}

bool MetadataReplyQuarantine::discard(const PCMSysExHeader& header, const std::string& replyName)
{
    if (!armed_)
        return false;
    if (!deviceIDsAgree(context_.deviceID(), header.deviceID))
        return false; // not this device's business
    // Every discarded reply extends the silence required. With a 0.5 s interval, replies at 10.0 s
    // and 10.3 s move the deadline to 10.5 s and then 10.8 s; the timer firing at 10.5 s finds 0.3
    // s left and waits again.
    restartQuietInterval();
    host_.publishStatus(
        fmt::format("Discarded a late {} from the previous algorithm; waiting {:.2f} s of metadata silence before "
                    "sending the new requests",
                    replyName, quietInterval()));
    context_.log("Discarded late " + replyName + " during the cross-algorithm metadata quarantine");
    afterRepliesOrConfirmation();
    return true;
}

void MetadataReplyQuarantine::retiredSendConfirmed()
{
    // A send can be retired without arming, so this arms here; otherwise its answer would pass as
    // a current one.
    armed_ = true;
    restartQuietInterval();
    context_.log("A retired metadata send completed; restarted its reply-sized quiet lane");
    afterRepliesOrConfirmation();
}

void MetadataReplyQuarantine::afterRepliesOrConfirmation()
{
    if (owner_ && owner_ == discovery_.token())
        waitForQuietLane(*owner_);
    else
        scheduleCleanup();
}

void MetadataReplyQuarantine::waitForQuietLane(const UUID& token)
{
    if (discovery_.token() != token || owner_ != token)
        return;
    if (!wireSends_.hasRetired()) {
        confirmationWatchdog_.reset();
        const Seconds wait = quietAt() - context_.now();
        if (wait <= 0) {
            // Owner and quarantine are released before the host is told, so answers to the
            // requests it then sends are not discarded, and leftover timers for this token find no
            // owner.
            owner_.reset();
            open();
            host_.laneIsQuiet(token);
            return;
        }
        host_.publishStatus(fmt::format("Waiting {:.2f} s for the previous algorithm's metadata reply lane to "
                                        "become quiet; no new 0x24/0x16 request has been sent yet",
                                        wait));
        context_.after(wait, [this, token] { waitForQuietLane(token); });
        return;
    }
    host_.publishStatus(fmt::format("Waiting for {} previous-algorithm metadata send completion(s); no new "
                                    "0x24/0x16 request has been sent",
                                    wireSends_.retiredCount()));
    // One watchdog covers the whole wait. Later calls, for example after one of several retired
    // sends is confirmed, do not extend its timeout.
    if (confirmationWatchdog_)
        return;
    const UUID watchdog = context_.makeToken();
    confirmationWatchdog_ = watchdog;
    const Seconds timeout = context_.timings().verboseModeCommandTimeout;
    context_.after(timeout,
                   [this, token, watchdog, timeout] { stopForUnconfirmedRetiredSends(token, watchdog, timeout); });
}

void MetadataReplyQuarantine::stopForUnconfirmedRetiredSends(const UUID& token, const UUID& watchdog, Seconds timeout)
{
    if (discovery_.token() != token || owner_ != token || confirmationWatchdog_ != watchdog || !wireSends_.hasRetired())
        return;
    confirmationWatchdog_.reset();
    const std::string text =
        fmt::format("MIDI output did not confirm {} retired metadata send(s) within {:.2f} s; no new 0x24/0x16 "
                    "request was sent, and parameters remain read-only. Retry after MIDI output recovers.",
                    wireSends_.retiredCount(), timeout);
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    host_.stopForUnconfirmedSend(
        token, text, "Stopped metadata discovery because the previous algorithm's output completion never arrived");
}

void MetadataReplyQuarantine::scheduleCleanup()
{
    const Seconds now = context_.now();
    const Seconds deadline = quietAt();
    // A discovery or an owner does its own waiting, so a pending cleanup is dropped by clearing
    // its token.
    if (discovery_.token() || owner_ || (!armed_ && !wireSends_.hasRetired() && deadline <= now)) {
        cleanup_.reset();
        return;
    }
    const UUID cleanup = context_.makeToken();
    cleanup_ = cleanup;
    // While sends are retired, the output gets the full command timeout to confirm them, whatever
    // the quiet deadline says.
    const Seconds at = !wireSends_.hasRetired() ? deadline : now + context_.timings().verboseModeCommandTimeout;
    context_.after(std::max(at - now, EditorSessionPacing::timerDelayFloor),
                   [this, cleanup] { releaseOwnerless(cleanup); });
}

void MetadataReplyQuarantine::releaseOwnerless(const UUID& cleanup)
{
    if (cleanup_ != cleanup || discovery_.token() || owner_)
        return;
    cleanup_.reset();
    if (!wireSends_.hasRetired()) {
        // The deadline may have moved since this timer was set, so the remaining time is waited
        // out before opening.
        if (quietAt() > context_.now()) {
            scheduleCleanup();
            return;
        }
        open();
        host_.forgetLateReplies();
        context_.log("Released ownerless metadata reply quarantine after the lane became quiet");
        return;
    }
    // The output never confirmed them: they are given up, after one last quiet interval.
    const size_t retired = wireSends_.retiredCount();
    const auto unconfirmed = wireSends_.giveUpRetired();
    if (std::find(unconfirmed.begin(), unconfirmed.end(), PCM91SysEx::parameterDisplayMessageID) != unconfirmed.end())
        host_.resetDisplays();
    // Unconfirmed sends may still have reached the device, so replies get one more interval to
    // arrive before the next cleanup opens the quarantine.
    restartQuietInterval();
    context_.log(fmt::format("Metadata send-completion watchdog released {} ownerless retired send(s); waiting one "
                             "final quiet interval",
                             retired));
    scheduleCleanup();
}

} // namespace ostrel
