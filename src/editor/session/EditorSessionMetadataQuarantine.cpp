/*
 * Keeps two deadlines in the shared metadata state, one for the quarantine and one for retired
 * sends, and moves them later with max until a release sets both to distantPast. Arming retires
 * the sends in flight; a discarded reply or a late send confirmation prolongs the wait. When a
 * running pass owns the quarantine, waitForPreviousAlgorithmMetadataLane re-checks until the lane
 * is quiet and then starts the preflight. Without an owner, a cleanup timer releases it. Timers
 * check their tokens when they fire, so an outdated one does nothing.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// The reply quarantine after the algorithm or the metadata context changed: requests of the old
// context may still be answered, and such an answer must never be taken for one of the new pass.
// Metadata replies are discarded until the old reply lane has been quiet for a while; sends of an
// ended pass still on the wire are retired and waited for. A new pass waits for the quiet lane
// before its first request; a stuck output ends it with a sentence instead of a hang.

namespace ostrel {

Seconds EditorSession::metadataReplyQuietInterval() const
{
    return timings.parameterSpecificationResponseDrainDelay;
}

bool EditorSession::metadataReplyLanesAreBusy() const
{
    const auto& m = metadata;
    const Seconds now = mainQueue().now();
    // A single open source is enough to count as busy. Sends in flight and retired sends both
    // count, because either may still draw a reply.
    return m.lateSoftRowDisplayContext || specifications_.awaitsLateReplies() ||
           !m.parameterDisplayMemory.expectations().empty() || displays_.hasDrains() ||
           m.metadataFailureDrain || wireSends_.inFlight() || wireSends_.hasRetired() ||
           softRows_.mayStillBeAnswered(now) || customNames_.mayStillBeAnswered(now);
}

void EditorSession::retireMetadataWireSendsInFlight()
{
    auto& m = metadata;
    if (!metadataReplyLanesAreBusy())
        return;
    wireSends_.retireInFlight();
    // Only ever moved later, so retiring again cannot shorten a wait already promised.
    m.retiredMetadataReplyLaneUntil =
        std::max(m.retiredMetadataReplyLaneUntil, mainQueue().now() + metadataReplyQuietInterval());
}

void EditorSession::armMetadataReplyQuarantine(bool invalidatedContext)
{
    auto& m = metadata;
    const Seconds now = mainQueue().now();
    // With no reply possible and the retired lane's deadline past, arming would only delay the
    // next pass.
    if (!metadataReplyLanesAreBusy() && m.retiredMetadataReplyLaneUntil <= now)
        return;
    // Must run before the deadline is computed below, which reads the retired lane's deadline that
    // this call may extend.
    retireMetadataWireSendsInFlight();
    // Only set here, never cleared, so arming again without an invalidated context keeps an
    // earlier mark until the quarantine is released.
    if (invalidatedContext)
        m.metadataContextReplyQuarantineIncludesInvalidatedContext = true;
    m.metadataContextReplyQuarantineIsArmed = true;
    // The latest of four times wins. For example, at 100 s with a 2 s interval, a retired lane
    // until 101 s and Soft Row replies ignored until 105 s, the quarantine lasts until 105 s
    // rather than 102 s.
    m.metadataContextReplyQuarantineUntil =
        std::max({m.metadataContextReplyQuarantineUntil, m.retiredMetadataReplyLaneUntil,
                  softRows_.ignoresRepliesUntil(), now + metadataReplyQuietInterval()});
    scheduleMetadataReplyQuarantineCleanup();
}

bool EditorSession::discardQuarantinedMetadataReply(const PCMSysExHeader& header, const std::string& replyName)
{
    auto& m = metadata;
    if (!m.metadataContextReplyQuarantineIsArmed)
        return false;
    // 127 on either side matches every device. With device 5 set, a reply from 7 is left to the
    // caller, while one from 5 or 127 is discarded.
    if (deviceID() != 127 && header.deviceID != 127 && header.deviceID != deviceID())
        return false; // not this device's business
    const Seconds quiet = metadataReplyQuietInterval();
    const Seconds until = mainQueue().now() + quiet;
    // Each discarded reply restarts the silence: with a 2 s interval, one arriving at 101.5 s
    // moves a deadline of 102 s to 103.5 s.
    m.metadataContextReplyQuarantineUntil = std::max(m.metadataContextReplyQuarantineUntil, until);
    m.retiredMetadataReplyLaneUntil = std::max(m.retiredMetadataReplyLaneUntil, until);
    publishMetadataDiscoveryStatus(
        fmt::format("Discarded a late {} from the previous algorithm; waiting {:.2f} s of metadata silence before "
                    "sending the new requests",
                    replyName, quiet));
    log("Discarded late " + replyName + " during the cross-algorithm metadata quarantine");
    // The owner is tested for presence first, because two empty optionals compare equal and would
    // then be dereferenced. With a waiting pass its wait is renewed, otherwise the cleanup timer
    // is.
    if (m.metadataContextReplyQuarantineOwner && m.metadataContextReplyQuarantineOwner == m.metadataToken)
        waitForPreviousAlgorithmMetadataLane(*m.metadataContextReplyQuarantineOwner);
    else
        scheduleMetadataReplyQuarantineCleanup();
    return true;
}

void EditorSession::retiredMetadataSendConfirmed()
{
    auto& m = metadata;
    // A retired send is on the wire at last: its answer may still come.
    m.metadataContextReplyQuarantineIsArmed = true;
    // The quiet interval counts from the confirmation, not from when the send was retired, since
    // the device can answer only after the message has gone out.
    const Seconds until = mainQueue().now() + metadataReplyQuietInterval();
    m.retiredMetadataReplyLaneUntil = std::max(m.retiredMetadataReplyLaneUntil, until);
    m.metadataContextReplyQuarantineUntil = std::max(m.metadataContextReplyQuarantineUntil, until);
    log("A retired metadata send completed; restarted its reply-sized quiet lane");
    if (m.metadataContextReplyQuarantineOwner && m.metadataContextReplyQuarantineOwner == m.metadataToken)
        waitForPreviousAlgorithmMetadataLane(*m.metadataContextReplyQuarantineOwner);
    else
        scheduleMetadataReplyQuarantineCleanup();
}

void EditorSession::waitForPreviousAlgorithmMetadataLane(const UUID& token)
{
    auto& m = metadata;
    // Several timers may be pending for one pass, as every prolonged wait starts another. The
    // first to find the lane quiet clears the owner, and the rest stop here.
    if (m.metadataToken != token || m.metadataContextReplyQuarantineOwner != token)
        return;
    if (!wireSends_.hasRetired()) {
        // Nothing is left to confirm, so a watchdog already queued no longer finds its token and
        // does nothing.
        m.metadataContextReplyQuarantineConfirmationWatchdog.reset();
        // Worked out afresh on each visit, which is how a deadline moved during the last wait is
        // noticed: with deadlines of 103.5 s and 102 s at 102 s, 1.5 s remain.
        const Seconds wait = std::max(m.metadataContextReplyQuarantineUntil, m.retiredMetadataReplyLaneUntil) -
                             mainQueue().now();
        if (wait <= 0) {
            m.metadataContextReplyQuarantineOwner.reset();
            m.metadataContextReplyQuarantineUntil = distantPast;
            m.retiredMetadataReplyLaneUntil = distantPast;
            // Disarmed before the preflight starts, otherwise replies to the new requests would be
            // discarded as late ones.
            m.metadataContextReplyQuarantineIsArmed = false;
            m.metadataContextReplyQuarantineIncludesInvalidatedContext = false;
            softRowDisplays_.beginPreflight(token);
            return;
        }
        publishMetadataDiscoveryStatus(fmt::format("Waiting {:.2f} s for the previous algorithm's metadata reply lane "
                                                   "to become quiet; no new 0x24/0x16 request has been sent yet",
                                                   wait));
        mainQueue().asyncAfter(wait, [weak = weak_from_this(), token] {
            if (auto self = weak.lock())
                self->waitForPreviousAlgorithmMetadataLane(token);
        });
        return;
    }
    publishMetadataDiscoveryStatus(fmt::format("Waiting for {} previous-algorithm metadata send completion(s); no new "
                                               "0x24/0x16 request has been sent",
                                               wireSends_.retiredCount()));
    // One watchdog covers the whole wait. Repeated calls keep it, so discarded replies cannot push
    // the timeout back again and again.
    if (m.metadataContextReplyQuarantineConfirmationWatchdog)
        return;
    const UUID watchdog = makeToken();
    m.metadataContextReplyQuarantineConfirmationWatchdog = watchdog;
    const Seconds timeout = timings.verboseModeCommandTimeout;
    mainQueue().asyncAfter(timeout, [weak = weak_from_this(), token, watchdog, timeout] {
        if (auto self = weak.lock())
            self->stopMetadataForUnconfirmedRetiredSends(token, watchdog, timeout);
    });
}

void EditorSession::stopMetadataForUnconfirmedRetiredSends(const UUID& token, const UUID& watchdog, Seconds timeout)
{
    auto& m = metadata;
    // The watchdog acts only if the same pass still waits under the same watchdog and a retired
    // send is still unconfirmed; a confirmation just before the timeout makes it harmless.
    if (m.metadataToken != token || m.metadataContextReplyQuarantineOwner != token ||
        m.metadataContextReplyQuarantineConfirmationWatchdog != watchdog || !wireSends_.hasRetired())
        return;
    m.metadataContextReplyQuarantineConfirmationWatchdog.reset();
    resolveMetadataSpecificationReadyWaiter(token, false);
    const std::string text =
        fmt::format("MIDI output did not confirm {} retired metadata send(s) within {:.2f} s; no new 0x24/0x16 "
                    "request was sent, and parameters remain read-only. Retry after MIDI output recovers.",
                    wireSends_.retiredCount(), timeout);
    publishMetadataDiscoveryStatus(text);
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    log("Stopped metadata discovery because the previous algorithm's output completion never arrived");
    // The waiter and the texts above were served while the pass was still current; the token is
    // cleared before the pass is ended by its copy.
    m.metadataToken.reset();
    endMetadataDiscovery(token);
}

void EditorSession::scheduleMetadataReplyQuarantineCleanup()
{
    auto& m = metadata;
    const Seconds now = mainQueue().now();
    const Seconds deadline = std::max(m.metadataContextReplyQuarantineUntil, m.retiredMetadataReplyLaneUntil);
    // A running pass or an owner handles the release itself, so a pending cleanup is cancelled.
    // The same happens when nothing is armed, retired or still waiting.
    if (m.metadataToken || m.metadataContextReplyQuarantineOwner ||
        (!m.metadataContextReplyQuarantineIsArmed && !wireSends_.hasRetired() && deadline <= now)) {
        m.metadataContextReplyQuarantineCleanupToken.reset();
        return;
    }
    const UUID cleanup = makeToken();
    m.metadataContextReplyQuarantineCleanupToken = cleanup;
    // Unconfirmed sends have no useful deadline yet, so they get the command timeout instead. The
    // 5 ms minimum below keeps a deadline already past from giving a zero or negative delay.
    const Seconds at = !wireSends_.hasRetired() ? deadline : now + timings.verboseModeCommandTimeout;
    mainQueue().asyncAfter(std::max(at - now, 0.005), [weak = weak_from_this(), cleanup] {
        if (auto self = weak.lock())
            self->releaseOwnerlessMetadataQuarantine(cleanup);
    });
}

void EditorSession::releaseOwnerlessMetadataQuarantine(const UUID& cleanupToken)
{
    auto& m = metadata;
    // Only the newest cleanup may act, and not once a pass has begun or taken ownership since it
    // was scheduled.
    if (m.metadataContextReplyQuarantineCleanupToken != cleanupToken || m.metadataToken ||
        m.metadataContextReplyQuarantineOwner)
        return;
    m.metadataContextReplyQuarantineCleanupToken.reset();
    const Seconds now = mainQueue().now();
    if (!wireSends_.hasRetired()) {
        // The deadline may have moved while the timer ran, so the remainder is waited out before
        // anything is released.
        if (std::max(m.metadataContextReplyQuarantineUntil, m.retiredMetadataReplyLaneUntil) > now) {
            scheduleMetadataReplyQuarantineCleanup();
            return;
        }
        m.metadataContextReplyQuarantineUntil = distantPast;
        m.retiredMetadataReplyLaneUntil = distantPast;
        m.metadataContextReplyQuarantineIsArmed = false;
        m.metadataContextReplyQuarantineIncludesInvalidatedContext = false;
        // The silence has lasted long enough, so the records of awaited late replies are dropped
        // too; left in place, they would keep the reply lanes counted as busy.
        m.lateSoftRowDisplayContext.reset();
        specifications_.forgetLateReplies();
        m.metadataFailureDrain.reset();
        softRows_.releaseLateReplies();
        customNames_.releaseLateReplies();
        resetParameterDisplayState();
        refreshParameterCatalogStatus();
        log("Released ownerless metadata reply quarantine after the lane became quiet");
        return;
    }
    // The output never confirmed them: they are given up, after one last quiet interval.
    const size_t retired = wireSends_.retiredCount();
    // The count for the log is taken beforehand, since the sends are given up here. The returned
    // message IDs show whether a display request was among them, in which case the display state
    // is reset.
    const auto unconfirmed = wireSends_.giveUpRetired();
    if (std::find(unconfirmed.begin(), unconfirmed.end(), PCM91SysEx::parameterDisplayMessageID) != unconfirmed.end())
        resetParameterDisplayState();
    // Giving up a send does not prove it never left, so a reply is still allowed for. The cleanup
    // scheduled below then waits for the deadlines once no send is retired.
    const Seconds until = now + metadataReplyQuietInterval();
    m.metadataContextReplyQuarantineUntil = std::max(m.metadataContextReplyQuarantineUntil, until);
    m.retiredMetadataReplyLaneUntil = std::max(m.retiredMetadataReplyLaneUntil, until);
    log(fmt::format("Metadata send-completion watchdog released {} ownerless retired send(s); waiting one final quiet "
                    "interval",
                    retired));
    scheduleMetadataReplyQuarantineCleanup();
}

void EditorSession::refreshParameterCatalogStatus()
{
    // A running pass publishes its own progress, which this must not overwrite. Otherwise the
    // first source that applies wins: the catalog summary, held specifications, the device map's
    // degradation reason, then the offline catalog.
    if (metadata.metadataToken)
        return;
    if (const auto summary = metadataCatalogSummary()) {
        publishMetadataDiscoveryStatus(*summary);
        return;
    }
    if (!metadata.parameterSpecifications.empty()) {
        publishMetadataDiscoveryStatus("Using confirmed PCM parameter catalog");
        return;
    }
    const auto map = deviceMap();
    if (map && map->degradationReason()) {
        publishMetadataDiscoveryStatus(*map->degradationReason());
        return;
    }
    publishMetadataDiscoveryStatus("Using offline parameter catalog");
}

} // namespace ostrel
