/*
 * Carries one discovery token from the wait for Parameter Display traffic, through the 0x24
 * request, to the start of the Soft Row Assignment pass. The steps run from timers, drains and
 * request-lane callbacks, so they check their token against the shared metadata state before
 * acting; a callback of a replaced discovery then does nothing. The preflight owner and its
 * draining flag tell how far the wait has come, and the request and advanced tokens do the same
 * for the 0x24 phase. Refused or unanswered requests still lead on to the next pass, while a send
 * that is never confirmed ends the whole discovery.
 */
#include "editor/session/EditorSession.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

// The first lane of a discovery. Before it sends anything, Parameter Display traffic still on the
// wire is waited for and its late answers are let die down, so that no display reply is taken for
// metadata. Then the device is asked for its Soft Row catalogue (0x24) with up to four attempts;
// the catalogue is optional, and discovery goes on without it. After 1.1 s of quiet the Soft Row
// Assignment pass follows.

namespace ostrel {

namespace {

// Both the request policy and the status texts take their count from here, so the limit and what
// the user reads stay equal.
constexpr int softRowDisplayAttempts = 4;

} // namespace

// Goes straight to the 0x24 phase when no display answer is expected, none is being sent and no
// drain is open. Otherwise it takes ownership of the preflight and waits.
void EditorSession::beginMetadataParameterDisplayPreflight(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    if (m.parameterDisplayMemory.expectations().empty() && !displays_.sendsOnTheWire() && !displays_.hasDrains()) {
        beginSoftRowDisplayPhase(token);
        return;
    }
    // The owner has to be set before the next call, which returns at once for a token that does
    // not own the preflight.
    m.metadataParameterDisplayPreflightOwner = token;
    m.metadataParameterDisplayPreflightIsDraining = false;
    continueMetadataParameterDisplayPreflight(token);
    // Nothing cancels this timer. It is made harmless by the checks in
    // stopMetadataForUnconfirmedDisplaySend, which returns once draining has begun or the owner
    // has been cleared.
    mainQueue().asyncAfter(timings.verboseModeCommandTimeout, [weak = weak_from_this(), token] {
        if (auto self = weak.lock())
            self->stopMetadataForUnconfirmedDisplaySend(token);
    });
}

// Moves the preflight from waiting for sends to draining. It may be called repeatedly: while a
// display send is on the wire it simply returns, and a later recheck or the timeout tries again.
void EditorSession::continueMetadataParameterDisplayPreflight(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataParameterDisplayPreflightOwner != token || m.metadataToken != token)
        return;
    if (!m.metadataParameterDisplayPreflightIsDraining && displays_.sendsOnTheWire())
        return;
    beginParameterDisplayPreflightDrain(token);
}

// Lets the preflight look again without the caller knowing its token; with no preflight under way
// nothing happens.
void EditorSession::recheckParameterDisplayPreflight()
{
    // The owner is copied out of the state, so the reference passed on stays valid even if the
    // field is cleared during the call.
    if (const auto owner = metadata.metadataParameterDisplayPreflightOwner)
        continueMetadataParameterDisplayPreflight(*owner);
}

// Starts the quiet time that must pass before 0x24 may be sent. A late display reply calls it
// again through extendParameterDisplayPreflightDrain.
void EditorSession::beginParameterDisplayPreflightDrain(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataParameterDisplayPreflightOwner != token || m.metadataToken != token)
        return;
    // From here on the send timeout no longer stops the discovery, and late replies are allowed to
    // extend the wait.
    m.metadataParameterDisplayPreflightIsDraining = true;
    startMetadataFailureDrain(token, timings.parameterDisplayResponseRetryDelay,
                              [token](EditorSession& session) { session.finishParameterDisplayPreflightDrain(token); });
}

// Runs when the quiet time has passed. Clearing the owner first means that neither the timeout nor
// another late reply can act on this preflight again.
void EditorSession::finishParameterDisplayPreflightDrain(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataParameterDisplayPreflightOwner != token || m.metadataToken != token)
        return;
    m.metadataParameterDisplayPreflightOwner.reset();
    m.metadataParameterDisplayPreflightIsDraining = false;
    // What is still expected will not be answered before the pass: it is asked for again later.
    displays_.forgetExpectations();
    beginSoftRowDisplayPhase(token);
}

// Begins the quiet time anew when a display reply arrives during the drain. The reply counts only
// if the route read from is still selected and its device ID agrees, so another device cannot hold
// the discovery back.
void EditorSession::extendParameterDisplayPreflightDrain(const PCMSysExHeader& header)
{
    auto& m = metadata;
    const auto owner = m.metadataParameterDisplayPreflightOwner;
    const auto& route = m.metadataReadRoute;
    // The test for an empty owner comes first; without it, an empty owner and an empty metadata
    // token would compare as equal.
    if (!owner || !m.metadataParameterDisplayPreflightIsDraining || m.metadataToken != owner || !route ||
        !routeIsStillSelected(*route) || !deviceIDsAgree(route->deviceID, header.deviceID))
        return;
    beginParameterDisplayPreflightDrain(*owner);
    log("Extended pre-metadata 0x17 quiet lane after a late display reply");
}

// Called when the time for confirming earlier display sends is over. It ends the discovery only if
// the preflight is still waiting and a send is still on the wire.
void EditorSession::stopMetadataForUnconfirmedDisplaySend(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataParameterDisplayPreflightOwner != token || m.metadataParameterDisplayPreflightIsDraining)
        return;
    // The sends may have finished without a recheck; the preflight then goes on as usual instead
    // of failing.
    if (!displays_.sendsOnTheWire()) {
        continueMetadataParameterDisplayPreflight(token);
        return;
    }
    // Whoever waits for the specifications is told of the failure while the metadata token still
    // names this discovery.
    resolveMetadataSpecificationReadyWaiter(token, false);
    const std::string text =
        fmt::format("MIDI output did not confirm an earlier Parameter Display 0x17 send within {:.2f} s; no 0x24/0x16 "
                    "metadata request was sent, and parameters remain read-only. Retry after MIDI output recovers.",
                    timings.verboseModeCommandTimeout);
    publishMetadataDiscoveryStatus(text);
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    log("Stopped metadata discovery rather than crossing an unconfirmed 0x17 wire lane");
    m.metadataToken.reset();
    endMetadataDiscovery(token);
}

// Reached directly from the preflight check or after its drain. The route is checked again because
// the selection may have changed during the wait.
void EditorSession::beginSoftRowDisplayPhase(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataToken != token || !m.metadataReadRoute || !routeIsStillSelected(*m.metadataReadRoute))
        return;
    if (m.metadataRefreshesPresetSoftRowsOnly) {
        softRows_.begin(token, {}); // a soft-rows-only refresh asks for no specifications
        return;
    }
    // The request token must be set and the advanced token cleared before requestSoftRowDisplay is
    // called, since that method refuses to send otherwise.
    m.softRowDisplayRequestToken = token;
    m.softRowDisplayPhaseAdvancedToken.reset();
    m.softRowDisplayUnavailableStatus.reset();
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::reading());
    requestSoftRowDisplay(token, allParameterKeys());
}

// Hands the encoded request to the lane and ties the lane's events to this token. The keys play no
// part in the 0x24 request; they are carried along for the pass that follows.
void EditorSession::requestSoftRowDisplay(const UUID& token, std::vector<PCMParameterKey> keys)
{
    auto& m = metadata;
    if (m.metadataToken != token || m.softRowDisplayRequestToken != token ||
        m.softRowDisplayPhaseAdvancedToken == token || !m.metadataReadRoute ||
        !routeIsStillSelected(*m.metadataReadRoute))
        return;
    // A copy, because the handlers below run later, when the stored route may have been replaced
    // or cleared.
    const VerboseSuppressionRoute route = *m.metadataReadRoute;
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestSoftRowDisplay(route.deviceID, route.product, 0x7F);
    } catch (const std::exception&) {
        // A request that cannot be encoded never reaches the lane. The phase is closed as
        // unavailable and the discovery moves on with the same keys.
        const std::string text = "Could not encode the Soft Row 0x24 request; catalogue unavailable";
        m.softRowDisplayUnavailableStatus = text;
        setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
        publishMetadataDiscoveryStatus(text);
        m.softRowDisplayRequestToken.reset();
        advanceSoftRowDisplayPhase(token, std::move(keys));
        return;
    }
    DeviceRequestLane::Handlers on;
    // Each attempt records the context in which a late answer would belong, taken from the route
    // the request was built for.
    on.sending = [this, route](int attempt) {
        metadata.lateSoftRowDisplayContext = metadataContextForReply(route.product, route.deviceID);
        log(fmt::format("Soft Row Display 0x24 attempt {}/{}", attempt, softRowDisplayAttempts));
    };
    // Retried and final failures share one method; the boolean tells it whether another attempt
    // follows.
    on.retrying = [this, token, keys](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        softRowDisplayAttemptFailed(token, keys, attempt, true, failure, detail);
    };
    on.failed = [this, token, keys](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        softRowDisplayAttemptFailed(token, keys, attempt, false, failure, detail);
    };
    on.unconfirmed = [this, token](int attempt) { softRowDisplaySendUnconfirmed(token, attempt); };
    // Repeats the entry conditions against the current metadata, so a replaced discovery or a
    // changed route makes the request unwanted.
    on.stillWanted = [this, token] {
        const auto& d = metadata;
        return d.metadataToken == token && d.softRowDisplayRequestToken == token &&
               d.softRowDisplayPhaseAdvancedToken != token && d.metadataReadRoute &&
               routeIsStillSelected(*d.metadataReadRoute);
    };
    // A retry waits for the discovery's metadata quiet lane, which a late reply restarts.
    auto policy = metadataRequestPolicy(timings, timings.parameterMetadataResponseTimeout, softRowDisplayAttempts);
    // If the session is gone by then, due is never called and no further attempt follows.
    policy.waitForQuiet = [weak = weak_from_this(), token](Seconds quiet, std::function<void()> due) {
        if (auto self = weak.lock())
            self->startMetadataFailureDrain(token, quiet, [due = std::move(due)](EditorSession&) { due(); });
    };
    softRowDisplayLane_.start(std::move(request), std::move(policy), std::move(on));
}

// Reports a failed attempt and, when none is left, goes on without the catalogue. For example,
// attempt 2 with retries set publishes "retrying 3/4" and returns; attempt 4 without it stores the
// final text and advances the phase.
void EditorSession::softRowDisplayAttemptFailed(const UUID& token, const std::vector<PCMParameterKey>& keys,
                                                int attempt, bool retries, DeviceRequestLane::Failure failure,
                                                const std::string& detail)
{
    auto& m = metadata;
    // An attempt that belongs to a replaced or already advanced phase closes the lane, so it does
    // not go on retrying for nobody.
    if (m.metadataToken != token || m.softRowDisplayRequestToken != token ||
        m.softRowDisplayPhaseAdvancedToken == token) {
        softRowDisplayLane_.close();
        return;
    }
    // Filled in for both kinds of failure, but shown only when no retry follows.
    std::string finalText;
    if (failure == DeviceRequestLane::Failure::sendFailed) {
        log(fmt::format("Soft Row Display 0x24 attempt {}/{} send failed: {}", attempt, softRowDisplayAttempts,
                        detail));
        finalText = "MIDI output rejected all Soft Row 0x24 attempts (" + detail + "); catalogue unavailable";
    } else {
        log(fmt::format("Soft Row Display 0x24 attempt {}/{} timed out after {:.2f} s", attempt, softRowDisplayAttempts,
                        timings.parameterMetadataResponseTimeout));
        finalText = fmt::format("PCM did not answer Soft Row Display 0x24 after {} attempts; catalogue unavailable",
                                softRowDisplayAttempts);
    }
    if (retries) {
        // The next attempt waits for a quiet lane, so a late answer is not taken for its own.
        publishMetadataDiscoveryStatus(fmt::format("Soft Row Display 0x24 attempt {} did not answer · retrying {}/{}",
                                                   attempt, attempt + 1, softRowDisplayAttempts));
        return;
    }
    m.softRowDisplayUnavailableStatus = finalText;
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(finalText));
    publishMetadataDiscoveryStatus(finalText);
    m.softRowDisplayRequestToken.reset();
    advanceSoftRowDisplayPhase(token, keys);
}

// Unlike four unanswered attempts, this does not call advanceSoftRowDisplayPhase, so no Soft Row
// Assignment pass is scheduled.
void EditorSession::softRowDisplaySendUnconfirmed(const UUID& token, int attempt)
{
    auto& m = metadata;
    if (m.metadataToken != token || m.softRowDisplayRequestToken != token)
        return;
    // A later request could be taken for this one's answer: the whole pass stops.
    const std::string text = fmt::format(
        "MIDI output did not confirm Soft Row Display 0x24 attempt {} within {:.2f} s; no later metadata request was "
        "sent, the catalogue is unavailable, and parameters remain read-only. Retry after MIDI output recovers.",
        attempt, timings.verboseModeCommandTimeout);
    m.softRowDisplayUnavailableStatus = text;
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    publishMetadataDiscoveryStatus(text);
    log(fmt::format("Soft Row Display 0x24 send completion timed out after {:.2f} s; stopped before the next "
                    "ambiguous metadata lane",
                    timings.verboseModeCommandTimeout));
    resolveMetadataSpecificationReadyWaiter(token, false);
    m.metadataToken.reset();
    endMetadataDiscovery(token);
}

// Leaves the 0x24 phase at most once for a discovery. Missing keys stand for all parameter keys,
// whereas an empty list is passed on as an empty list.
void EditorSession::advanceSoftRowDisplayPhase(const UUID& token, std::optional<std::vector<PCMParameterKey>> keys)
{
    auto& m = metadata;
    if (m.metadataToken != token || m.softRowDisplayPhaseAdvancedToken == token)
        return;
    // Marked before the next pass is scheduled, so a second call with the same token returns at
    // the check above.
    m.softRowDisplayPhaseAdvancedToken = token;
    m.softRowDisplayRequestToken.reset();
    softRowDisplayLane_.close();
    scheduleSoftRowAssignmentDiscovery(token, keys ? std::move(*keys) : allParameterKeys());
}

// Uses the same drain as the preflight and the retries, and the token is checked here before that
// wait begins.
void EditorSession::scheduleSoftRowAssignmentDiscovery(const UUID& token, std::vector<PCMParameterKey> keys)
{
    if (metadata.metadataToken != token)
        return;
    startMetadataFailureDrain(token, timings.softRowAssignmentDiscoveryDelay,
                              [token, keys = std::move(keys)](EditorSession& session) {
                                  session.softRowAssignmentReads().begin(token, keys);
                              });
}

// A catalogue that already has entries keeps its state, so a new reading that starts or fails does
// not present it as reading or unavailable.
void EditorSession::setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState state)
{
    if (softRowPresentation.catalog.get().empty())
        setSoftRowCatalogState(std::move(state));
}

} // namespace ostrel
