/*
 * Runs the opening stage of a metadata discovery as a chain of callbacks tied to the discovery's
 * token. beginPreflight leads to beginCatalogue, at once or after a quiet wait; request then hands
 * the encoded message to lane_, and a given-up or settled request ends in advance, which schedules
 * the assignment pass. Waits are not cancelled here, so a callback compares its token with the one
 * stored for its stage and returns when they differ. Failed attempts cost only the catalogue,
 * while an unconfirmed send stops the discovery.
 */
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

namespace ostrel {

SoftRowDisplayReads::SoftRowDisplayReads(SessionContext& context, DeviceLink& link, MetadataHost& host,
                                         MainQueue& queue, const MetadataDiscovery& discovery,
                                         const MetadataContext& metadataContext)
    : context_(context), link_(link), host_(host), discovery_(discovery), metadataContext_(metadataContext),
      lane_(queue, metadataSendThrough(link))
{
}

void SoftRowDisplayReads::beginPreflight(const UUID& token)
{
    if (discovery_.token() != token)
        return;
    if (host_.displaysAreSettled()) {
        beginCatalogue(token);
        return;
    }
    preflightOwner_ = token;
    preflightIsDraining_ = false;
    continuePreflight(token);
    // This timer keeps running when the preflight moves on. It then finds preflightIsDraining_ set
    // or another owner, or none, and does nothing.
    context_.after(context_.timings().verboseModeCommandTimeout,
                   [this, token] { stopForUnconfirmedDisplaySend(token); });
}

void SoftRowDisplayReads::continuePreflight(const UUID& token)
{
    if (preflightOwner_ != token || discovery_.token() != token)
        return;
    // Skipped once the drain has begun, so a recheck during the drain asks for the quiet wait
    // again instead of going back to waiting for sends.
    if (!preflightIsDraining_ && host_.displaySendsOnTheWire())
        return;
    beginPreflightDrain(token);
}

void SoftRowDisplayReads::recheckPreflight()
{
    if (const auto owner = preflightOwner_)
        continuePreflight(*owner);
}

void SoftRowDisplayReads::beginPreflightDrain(const UUID& token)
{
    if (preflightOwner_ != token || discovery_.token() != token)
        return;
    preflightIsDraining_ = true;
    host_.waitForQuietReplies(token, context_.timings().parameterDisplayResponseRetryDelay,
                              [this, token] { finishPreflightDrain(token); });
}

void SoftRowDisplayReads::finishPreflightDrain(const UUID& token)
{
    if (preflightOwner_ != token || discovery_.token() != token)
        return;
    // Cleared before the catalogue starts, so the send timer, or a further drain callback for the
    // same token, finds no owner and cannot start the catalogue twice.
    preflightOwner_.reset();
    preflightIsDraining_ = false;
    // What is still expected will not be answered before the pass: it is asked for again later.
    host_.forgetDisplayExpectations();
    beginCatalogue(token);
}

void SoftRowDisplayReads::extendPreflightDrain(const PCMSysExHeader& header)
{
    const auto owner = preflightOwner_;
    const auto route = discovery_.route();
    // Before the drain there is no quiet wait to extend, and a reply from another device or over a
    // route no longer selected says nothing about this lane.
    if (!owner || !preflightIsDraining_ || discovery_.token() != owner || !route ||
        !link_.routeIsStillSelected(*route) || !deviceIDsAgree(route->deviceID, header.deviceID))
        return;
    beginPreflightDrain(*owner);
    context_.log("Extended pre-metadata 0x17 quiet lane after a late display reply");
}

void SoftRowDisplayReads::stopForUnconfirmedDisplaySend(const UUID& token)
{
    if (preflightOwner_ != token || preflightIsDraining_)
        return;
    // The time is up, but the sends may have settled without a recheck. The preflight then goes on
    // to its drain instead of stopping the discovery.
    if (!host_.displaySendsOnTheWire()) {
        continuePreflight(token);
        return;
    }
    const std::string text =
        fmt::format("MIDI output did not confirm an earlier Parameter Display 0x17 send within {:.2f} s; no 0x24/0x16 "
                    "metadata request was sent, and parameters remain read-only. Retry after MIDI output recovers.",
                    context_.timings().verboseModeCommandTimeout);
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    host_.stopForUnconfirmedSend(token, text,
                                 "Stopped metadata discovery rather than crossing an unconfirmed 0x17 wire lane");
}

void SoftRowDisplayReads::beginCatalogue(const UUID& token)
{
    const auto route = discovery_.route();
    if (discovery_.token() != token || !route || !link_.routeIsStillSelected(*route))
        return;
    if (discovery_.refreshesPresetSoftRowsOnly()) {
        host_.readSoftRowAssignments(token, {}); // a soft-rows-only refresh asks for no specifications
        return;
    }
    // Both tokens must be in this state before request runs: stillWanted needs requestToken_ to
    // match and advancedToken_ to differ, or nothing would be sent.
    requestToken_ = token;
    advancedToken_.reset();
    unavailable_.reset();
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::reading());
    request(token, host_.allParameterKeys());
}

// Checked before the first send and handed to the lane as on.stillWanted. It turns false when the
// discovery changes, the request is closed, the stage has advanced or the route is no longer
// selected.
bool SoftRowDisplayReads::stillWanted(const UUID& token) const
{
    const auto route = discovery_.route();
    return discovery_.token() == token && requestToken_ == token && advancedToken_ != token && route &&
           link_.routeIsStillSelected(*route);
}

void SoftRowDisplayReads::request(const UUID& token, std::vector<PCMParameterKey> keys)
{
    if (!stillWanted(token))
        return;
    // stillWanted has just proven that a route exists, so the dereference holds. The handlers keep
    // this copy, so all attempts record their context for the same route.
    const VerboseSuppressionRoute route = *discovery_.route();
    std::vector<uint8_t> bytes;
    try {
        bytes = PCM91SysEx::requestSoftRowDisplay(route.deviceID, route.product, 0x7F);
    } catch (const std::exception&) {
        // Bytes that cannot be encoded would fail again on a retry, so the lane is not started and
        // the discovery moves on without the catalogue.
        markUnavailable("Could not encode the Soft Row 0x24 request; catalogue unavailable");
        requestToken_.reset();
        advance(token, std::move(keys));
        return;
    }
    DeviceRequestLane::Handlers on;
    on.sending = [this, route](int attempt) {
        // Taken anew as each attempt goes out, and kept when the request is given up: that is how
        // an answer arriving after the last timeout can still be matched.
        lateContext_ = metadataContext_.forReply(route.product, route.deviceID);
        context_.log(fmt::format("Soft Row Display 0x24 attempt {}/{}", attempt, attempts));
    };
    // The keys are captured by value because the handlers run after request has returned.
    on.retrying = [this, token, keys](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        attemptFailed(token, keys, attempt, true, failure, detail);
    };
    on.failed = [this, token, keys](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        attemptFailed(token, keys, attempt, false, failure, detail);
    };
    on.unconfirmed = [this, token](int attempt) { sendUnconfirmed(token, attempt); };
    on.stillWanted = [this, token] { return stillWanted(token); };
    const auto& timings = context_.timings();
    // A retry waits for the discovery's metadata quiet lane, which a late reply restarts.
    auto policy = metadataRequestPolicy(timings, timings.parameterMetadataResponseTimeout, attempts);
    policy.waitForQuiet = [this, token](Seconds quiet, std::function<void()> due) {
        host_.waitForQuietReplies(token, quiet, std::move(due));
    };
    lane_.start(std::move(bytes), std::move(policy), std::move(on));
}

// Both failure handlers end here. With four attempts, a timeout of attempt 1 with `retries` set
// publishes "retrying 2/4" and leaves requestToken_ in place for the next attempt; without
// `retries` the request is given up and the pass continues.
void SoftRowDisplayReads::attemptFailed(const UUID& token, const std::vector<PCMParameterKey>& keys, int attempt,
                                        bool retries, DeviceRequestLane::Failure failure, const std::string& detail)
{
    // A failure reported after the discovery changed or the stage advanced must not mark the
    // catalogue unavailable or advance again.
    if (discovery_.token() != token || requestToken_ != token || advancedToken_ == token) {
        lane_.close();
        return;
    }
    std::string finalText;
    if (failure == DeviceRequestLane::Failure::sendFailed) {
        context_.log(fmt::format("Soft Row Display 0x24 attempt {}/{} send failed: {}", attempt, attempts, detail));
        finalText = "MIDI output rejected all Soft Row 0x24 attempts (" + detail + "); catalogue unavailable";
    } else {
        context_.log(fmt::format("Soft Row Display 0x24 attempt {}/{} timed out after {:.2f} s", attempt, attempts,
                                 context_.timings().parameterMetadataResponseTimeout));
        finalText =
            fmt::format("PCM did not answer Soft Row Display 0x24 after {} attempts; catalogue unavailable", attempts);
    }
    if (retries) {
        // The next attempt waits for a quiet lane, so a late answer is not taken for its own.
        host_.publishStatus(fmt::format("Soft Row Display 0x24 attempt {} did not answer · retrying {}/{}", attempt,
                                        attempt + 1, attempts));
        return;
    }
    markUnavailable(finalText);
    requestToken_.reset();
    advance(token, keys);
}

// Unlike a final timeout, this does not call advance, so no assignment pass is scheduled behind a
// send whose fate is unknown.
void SoftRowDisplayReads::sendUnconfirmed(const UUID& token, int attempt)
{
    if (discovery_.token() != token || requestToken_ != token)
        return;
    // A later request could be taken for this one's answer: the whole pass stops.
    const auto timeout = context_.timings().verboseModeCommandTimeout;
    const std::string text = fmt::format(
        "MIDI output did not confirm Soft Row Display 0x24 attempt {} within {:.2f} s; no later metadata request was "
        "sent, the catalogue is unavailable, and parameters remain read-only. Retry after MIDI output recovers.",
        attempt, timeout);
    unavailable_ = text;
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    host_.stopForUnconfirmedSend(token, text,
                                 fmt::format("Soft Row Display 0x24 send completion timed out after {:.2f} s; "
                                             "stopped before the next ambiguous metadata lane",
                                             timeout));
}

std::optional<UUID> SoftRowDisplayReads::requestOwner(uint8_t deviceID) const
{
    const auto token = discovery_.token();
    const auto route = discovery_.route();
    // Two empty optionals compare equal, so `token` is tested first. Otherwise an idle discovery
    // and an idle lane would pass for a match.
    if (token && requestToken_ == token && route && link_.routeIsStillSelected(*route) &&
        deviceIDsAgree(route->deviceID, deviceID))
        return token;
    return std::nullopt;
}

// Closes the request but does not call advance, so going on to the assignment pass is left to the
// caller, whereas settle does both.
bool SoftRowDisplayReads::catalogueArrived(const std::optional<UUID>& owner)
{
    if (owner)
        lane_.answered();
    // Worked out before the resets below, because it reads unavailable_. A catalogue that has an
    // owner still counts as late once the catalogue was marked unavailable.
    const bool late = !owner || unavailable_.has_value();
    requestToken_.reset();
    unavailable_.reset();
    lateContext_.reset();
    return late;
}

bool SoftRowDisplayReads::takesLateCatalogue(uint8_t deviceID) const
{
    return lateContext_ && metadataContext_.isCurrent(*lateContext_) &&
           deviceIDsAgree(lateContext_->deviceID, deviceID);
}

void SoftRowDisplayReads::renameLateContext(const LiveParameterMetadataContext& from,
                                            const LiveParameterMetadataContext& to)
{
    // An empty lateContext_ equals no context, so a rename cannot bring back one that was
    // forgotten.
    if (lateContext_ == from)
        lateContext_ = to;
}

// Leaves requestToken_ and the lane alone; a caller that gives up the request must also reset or
// advance it.
void SoftRowDisplayReads::markUnavailable(const std::string& text)
{
    unavailable_ = text;
    host_.setCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    host_.publishStatus(text);
}

void SoftRowDisplayReads::settle(const UUID& owner)
{
    requestToken_.reset();
    lane_.answered();
    advance(owner);
}

// Works once per token: advancedToken_ is set before the wait begins, so a second call during the
// wait cannot schedule another assignment pass. It also makes stillWanted false for this token.
void SoftRowDisplayReads::advance(const UUID& token, std::optional<std::vector<PCMParameterKey>> keys)
{
    if (discovery_.token() != token || advancedToken_ == token)
        return;
    advancedToken_ = token;
    requestToken_.reset();
    lane_.close();
    // Without `keys`, the host's parameter keys are read now, not when the quiet wait ends.
    host_.waitForQuietReplies(token, context_.timings().softRowAssignmentDiscoveryDelay,
                              [this, token, keys = keys ? std::move(*keys) : host_.allParameterKeys()]() mutable {
                                  host_.readSoftRowAssignments(token, std::move(keys));
                              });
}

// lateContext_ is kept on purpose of the late answers: a catalogue that arrives after the end can
// still be taken while its context is current.
void SoftRowDisplayReads::end()
{
    requestToken_.reset();
    advancedToken_.reset();
    unavailable_.reset();
    lane_.close();
    preflightOwner_.reset();
    preflightIsDraining_ = false;
}

} // namespace ostrel
