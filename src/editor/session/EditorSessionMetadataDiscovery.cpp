/*
 * Chooses a metadata source in a fixed order: offline data, refusal while other device traffic is
 * running, the built-in map for a factory preset whose algorithm still matches, then a live pass
 * if an output is selected. A live pass is identified by metadataToken, and its delayed steps
 * carry the token they began with and do nothing once it has been replaced. Whoever replaces or
 * clears the token does so first and then calls endMetadataDiscovery with the old one, which
 * compares the two to decide how much to tear down.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

// How the metadata of the edited effect is obtained: from the device map, or live from the device
// in a pass of request lanes (0x24, 0x12, 0x1C, 0x16, 0x17) under one pass token. The pass first
// suspends the device's verbose display traffic on its route, then waits until replies to earlier
// requests can no longer be mistaken for its own. Also the end of a pass, its one waiter, and the
// quiet lane that follows a failed metadata request.

namespace ostrel {

namespace {

// Progress at the start of a pass that already has names and ranges; a full pass starts at 0.
constexpr double softRowsOnlyProgress = 0.58;

} // namespace

// The completion also gets true for offline and device-map data. Those answers come from the
// queue, while refusals call it with false before this returns, so callers must cope with both.
void EditorSession::refreshParameterMetadata(std::function<void(bool liveMetadata)> completion)
{
    auto& m = metadata;
    // Takes the completion by reference and moves it out, so it may be called once at most, and
    // not after this function has returned.
    const auto completeLater = [this, &completion](bool value) {
        if (completion)
            mainQueue().async([completion = std::move(completion), value] { completion(value); });
    };
    if (offlineMode()) {
        rebuildEditorMetadata();
        if (loadedFactoryPresetForCurrentAlgorithm())
            setSoftRowCatalogState(SoftRowCatalogState::available());
        else
            loadSoftRowPresentationFromDeviceMap();
        setMetadataProgress(1.0);
        completeLater(true);
        return;
    }
    // The request is refused and not queued: nothing here starts the pass later, so the caller has
    // to ask again.
    if (snapshotRecall_.isRunning() || reading.activeReadToken || library.libraryLoadToken ||
        registerBanks_.isRequesting() || libraryScans_.isReading() ||
        quarantine_.ignoresReplies()) {
        log("Suppressed metadata discovery while a reply-heavy PCM read is active");
        if (completion)
            completion(false);
        return;
    }
    // A register write takes any Failure within its window as its own refusal: a declined
    // metadata request then would fail a write the device accepted.
    if (library.pendingRegisterWriteToken) {
        log("Suppressed metadata discovery while a register write waits for the PCM's answer");
        if (completion)
            completion(false);
        return;
    }
    // A call without a completion gives way to a running pass; a call with one replaces it.
    if (!completion && m.metadataToken) {
        log("Skipped a background metadata refresh while a newer metadata pass is active");
        return;
    }
    if (loadedFactoryPresetForCurrentAlgorithm()) {
        if (const auto summary = metadataCatalogSummary()) {
            softRows_.reset(true);
            customNames_.reset(true);
            // The token is cleared before the old pass is ended. Were it still in place,
            // endMetadataDiscovery would find both tokens equal and leave the lanes running.
            const auto old = std::exchange(m.metadataToken, std::nullopt);
            endMetadataDiscovery(old);
            rebuildEditorMetadata();
            setMetadataProgress(1.0);
            publishMetadataDiscoveryStatus(*summary);
            setSoftRowCatalogState(SoftRowCatalogState::available());
            log("Used built-in device map; no factory 0x24/0x12/0x16 metadata request was sent");
            completeLater(true);
            return;
        }
    }
    if (effect() && transport->selectedDestinationID()) {
        startLiveMetadataPass(std::move(completion));
        return;
    }
    const auto map = deviceMap();
    const auto reason = map ? map->degradationReason() : std::nullopt;
    const std::string text = reason ? *reason + " Connect a MIDI output to read metadata live."
                                    : "Connect a MIDI output to read exact PCM labels and the Soft Row catalogue";
    publishMetadataDiscoveryStatus(text);
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    if (completion)
        completion(false);
}

// Needs a loaded effect, which refreshParameterMetadata has checked, because effect() is
// dereferenced here. What was already read is judged first, since adopting the route's product
// further down can reset it.
void EditorSession::startLiveMetadataPass(std::function<void(bool liveMetadata)> completion)
{
    auto& m = metadata;
    // Everything the algorithm has was read on this route before: only the preset's own Soft Row
    // metadata can have changed.
    const bool softRowsOnly = liveMetadataContextIsCurrent() &&
                              m.completedParameterMetadataContext == m.liveParameterMetadataContext &&
                              !m.parameterSpecifications.empty() && !softRowPresentation.catalog.get().empty() &&
                              specifications_.hasRead(allParameterKeys());
    const UUID token = makeToken();
    softRows_.reset(false);
    customNames_.reset(false);
    softRowPresentation.customControlNames.setIfChanged({});
    displayRefresh_.cancelPriority();
    // With the new token already in place, ending the old pass fails its waiter and clears its
    // state but skips the work meant for when no pass is left.
    const auto old = std::exchange(m.metadataToken, token);
    endMetadataDiscovery(old);
    // The waiter, the expected algorithm and the read route are set after the old pass has ended,
    // because ending it resets these same fields.
    if (completion)
        m.metadataSpecificationReadyWaiter = MetadataSpecificationReadyWaiter{token, std::move(completion)};
    m.metadataExpectedAlgorithmID = effect()->algorithmID;
    m.metadataRefreshesPresetSoftRowsOnly = softRowsOnly;
    const VerboseSuppressionRoute route{wireProduct(), uint8_t(std::clamp(deviceID(), 0, 255)),
                                        transport->selectedSourceID(), transport->selectedDestinationID()};
    // The header is made up from the selected route, as if the device had answered, so a context
    // exists before the first reply. A later reply may still change its product.
    adoptReplyProductForMetadata(PCMSysExHeader{route.product, route.deviceID, 0});
    rebuildEditorMetadata();
    setMetadataProgress(softRowsOnly ? softRowsOnlyProgress : 0.0);
    publishMetadataDiscoveryStatus(softRowsOnly
                                       ? "Reading this preset's Soft Row assignments and Custom Control names…"
                                       : "Reading names and ranges from VOR 91…");
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::reading());
    m.metadataReadRoute = route;
    beginVerboseSuppression(token, route, [weak = weak_from_this(), token](const VerboseSuppressionOutcome& outcome) {
        if (auto self = weak.lock())
            self->startMetadataRead(outcome, token);
    });
}

void EditorSession::startMetadataRead(const VerboseSuppressionOutcome& outcome, const UUID& token)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    // Verbose traffic was suspended on that route alone, so a read may not go on over another. The
    // first request is not sent here but left to quarantine_, which waits first.
    if (outcome.route && routeIsStillSelected(*outcome.route)) {
        quarantine_.waitBeforeFirstRequest(token);
        return;
    }
    const std::string text =
        outcome.route ? "Using offline catalog · MIDI destination changed before the Soft Row request"
                      : "Using offline catalog · could not suspend verbose MIDI, so the Soft Row request was not sent";
    m.metadataToken.reset();
    endMetadataDiscovery(token);
    // Set after the pass has ended, because ending it may put a general text on a catalogue still
    // marked as reading, and this more exact one has to replace it.
    publishMetadataDiscoveryStatus(text);
    setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState::unavailable(text));
    if (!outcome.route)
        log("Metadata read did not start: " + outcome.error.errorDescription());
}

// Takes the pass to end and compares it with the current token. Equal tokens fail the waiter and
// release the suppression but keep the lanes. Ending A while B is current also clears A's lanes.
// Ending A with no current pass goes on to the catalogue state and the deferred display retries.
void EditorSession::endMetadataDiscovery(const std::optional<UUID>& token)
{
    auto& m = metadata;
    if (token && m.metadataSpecificationReadyWaiter && m.metadataSpecificationReadyWaiter->token == *token) {
        auto completion = std::move(m.metadataSpecificationReadyWaiter->completion);
        m.metadataSpecificationReadyWaiter.reset();
        // Queued, so that a completion which asks for another refresh cannot start it in the
        // middle of this teardown.
        if (completion)
            mainQueue().async([completion = std::move(completion)] { completion(false); });
    }
    if (token && token != m.metadataToken)
        quarantine_.retireSendsInFlight();
    releaseVerboseSuppression(token, m.metadataToken);
    if (token == m.metadataToken)
        return; // the lanes belong to a pass that is still current
    // The names may by now be read for another pass, so they are reset just when they belong to
    // the ended one.
    if (token && customNames_.belongsTo(*token))
        customNames_.reset(false);
    m.metadataReadRoute.reset();
    m.metadataExpectedAlgorithmID.reset();
    m.metadataRefreshesPresetSoftRowsOnly = false;
    softRowDisplays_.end();
    specifications_.reset();
    m.metadataFailureDrain.reset();
    quarantine_.discoveryEnded();
    if (m.metadataToken)
        return;
    // A state still at reading would otherwise stay there with no pass left to finish it. A filled
    // catalogue or an earlier error text is kept.
    if (softRowPresentation.catalog.get().empty() &&
        softRowPresentation.catalogState.get().kind == SoftRowCatalogState::Kind::reading)
        setSoftRowCatalogState(SoftRowCatalogState::unavailable(
            "Soft Row metadata read ended before a 0x24 catalogue arrived. Start the metadata read again."));
    asyncOnMain([](EditorSession& session) { session.displays_.resumeDeferredRetries(); });
}

void EditorSession::resolveMetadataSpecificationReadyWaiter(const UUID& token, bool ready)
{
    auto& waiter = metadata.metadataSpecificationReadyWaiter;
    if (!waiter || waiter->token != token)
        return;
    // The waiter is cleared before the completion runs, here directly and not from the queue, so a
    // pass started by the completion can store its own waiter without losing it.
    auto completion = std::move(waiter->completion);
    waiter.reset();
    if (completion)
        completion(ready);
}

void EditorSession::startMetadataFailureDrain(const UUID& owner, double delay,
                                              std::function<void(EditorSession&)> continuation)
{
    auto& m = metadata;
    if (m.metadataToken != owner || !m.metadataReadRoute)
        return;
    const UUID token = makeToken();
    m.metadataFailureDrain = MetadataFailureDrain{token, owner, *m.metadataReadRoute, delay, std::move(continuation)};
    mainQueue().asyncAfter(delay, [weak = weak_from_this(), token, owner] {
        if (auto self = weak.lock())
            self->finishMetadataFailureDrain(token, owner);
    });
}

void EditorSession::finishMetadataFailureDrain(const UUID& drainToken, const UUID& owner)
{
    auto& m = metadata;
    const auto& drain = m.metadataFailureDrain;
    if (!drain || drain->token != drainToken || drain->owner != owner || m.metadataToken != owner)
        return;
    // A changed route leaves the pass waiting until it is ended; nothing goes to the new route.
    if (!routeIsStillSelected(drain->route))
        return;
    // Moved out and the drain cleared before the call, because the continuation may start a new
    // drain that a later reset would erase.
    const auto continuation = std::move(m.metadataFailureDrain->continuation);
    m.metadataFailureDrain.reset();
    if (continuation)
        continuation(*this);
}

// True means the reply was taken as belonging to the quiet time; false means there is no drain, or
// the reply or route does not match it.
bool EditorSession::extendMetadataFailureDrain(const PCMSysExHeader& header)
{
    auto& m = metadata;
    if (!m.metadataFailureDrain)
        return false;
    const MetadataFailureDrain& drain = *m.metadataFailureDrain;
    if (m.metadataToken != drain.owner || !routeIsStillSelected(drain.route) ||
        !deviceIDsAgree(drain.route.deviceID, header.deviceID))
        return false;
    adoptProductForRemainingMetadataRequests(header);
    if (!m.metadataFailureDrain)
        return true; // adopting the product ended the pass
    // Copied first, because startMetadataFailureDrain takes the owner by reference and overwrites
    // the field it would point into. The full delay starts again from here.
    auto restarted = *m.metadataFailureDrain;
    startMetadataFailureDrain(restarted.owner, restarted.delay, std::move(restarted.continuation));
    log("Extended metadata Failure quiet lane after a duplicate/late reply");
    return true;
}

// A catalogue that already has entries keeps its state, so neither a new read nor its failure
// changes it here.
void EditorSession::setSoftRowCatalogStateWhileEmpty(SoftRowCatalogState state)
{
    if (softRowPresentation.catalog.get().empty())
        setSoftRowCatalogState(std::move(state));
}

} // namespace ostrel
