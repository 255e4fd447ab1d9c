/*
 * Collects the custom control IDs found in the preset's Soft Row assignments, asks the device for
 * their names one at a time, and then passes the saved parameter keys on to the end of the Soft
 * Row stage. The pass state is split between metadata (token, ID list, expected index, device) and
 * metadataReads (product, algorithm, preset generation, keys), and callbacks compare token and
 * index with it before they act. An answer or a refused send leads through a short interval to the
 * next index, a timeout leads through a drain, and an unconfirmed send stops the whole discovery.
 * Answers that come after their request timed out are matched against remembered late records
 * instead.
 */
#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

// The Custom Control Name (0x1C) pass: the name of every custom control a confirmed Soft Row slot
// shows. Whatever goes wrong, the catalogue's name stays in use; nothing here makes a parameter
// read-only. It ends the Soft Row stage of a metadata discovery.

namespace ostrel {

namespace {

// An assignment byte in this range stands for control ID byte minus 0xE0, so 0xE2 gives ID 2 and
// the IDs run from 0 to 3.
constexpr uint8_t firstCustomControlCode = 0xE0;
constexpr uint8_t lastCustomControlCode = 0xE3;

} // namespace

// The keys are not used by the pass itself; they are stored so that finishCustomControlNamePass
// can hand them on. A token that is no longer the discovery's own, a missing effect or a route no
// longer selected returns before any state is touched.
void EditorSession::beginCustomControlNamePass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    auto& m = metadata;
    auto& r = metadataReads;
    const auto& route = m.metadataReadRoute;
    if (m.metadataToken != token || !effect() || !route || !routeIsStillSelected(*route))
        return;
    // The set drops duplicates and sorts: slots holding 0xE2, 0xE0 and 0xE2 give the IDs 0 and 2,
    // so two requests go out, not three.
    std::set<uint8_t> ids;
    const auto& assignments = softRowPresentation.presetAssignments.get();
    for (size_t slot = 0; slot < assignments.size() && slot < size_t(EditorSoftRowPresentationState::slotCount); ++slot)
        if (const auto& byte = assignments[slot];
            byte && *byte >= firstCustomControlCode && *byte <= lastCustomControlCode)
            ids.insert(uint8_t(*byte - firstCustomControlCode));
    // With no custom control assigned, the stage ends at once and no pass state has been set that
    // would need clearing.
    if (ids.empty()) {
        finishSoftRowMetadata(token, std::move(keys));
        return;
    }
    // Fill in every expected field before the first request, because requestCustomControlName
    // checks them all through customControlNameRequestIsCurrent and returns silently if one is
    // unset.
    m.customControlNameToken = token;
    m.customControlNameIDs.assign(ids.begin(), ids.end());
    m.customControlNameExpectedIndex = 0;
    r.customControlNameExpectedProduct = route->product;
    m.customControlNameExpectedDeviceID = route->deviceID;
    r.customControlNameExpectedAlgorithm = effect()->algorithmID;
    // This snapshot ties the pass to one preset: once the live generation differs from it,
    // requests and direct answers no longer count as current.
    r.customControlNameExpectedPresetGeneration = r.presetOwnedSoftRowMetadataGeneration;
    r.customControlNameSpecificationKeys = std::move(keys);
    requestCustomControlName(token, 0);
}

// An unset expected index compares unequal to any index, so a request that has timed out is not
// current either. The check can also change state: it clears the pass when the discovery it
// belongs to has been replaced.
bool EditorSession::customControlNameRequestIsCurrent(const UUID& token, int index)
{
    auto& m = metadata;
    auto& r = metadataReads;
    const bool current = m.customControlNameToken == token && m.metadataToken == token &&
                         m.customControlNameExpectedIndex == index && index >= 0 &&
                         size_t(index) < m.customControlNameIDs.size() && r.customControlNameExpectedProduct &&
                         m.customControlNameExpectedDeviceID &&
                         r.customControlNameExpectedPresetGeneration == r.presetOwnedSoftRowMetadataGeneration &&
                         softRowPassAlgorithmHolds(r.customControlNameExpectedAlgorithm);
    // Clear only if this token still owns the pass; a callback carrying an older token must not
    // wipe a pass started after it.
    if (!current && m.customControlNameToken == token && m.metadataToken != token)
        resetCustomControlNamePass(false);
    return current;
}

void EditorSession::requestCustomControlName(const UUID& token, int index)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (!customControlNameRequestIsCurrent(token, index))
        return;
    const uint8_t controlID = m.customControlNameIDs[size_t(index)];
    const PCMProductID product = *r.customControlNameExpectedProduct;
    const uint8_t device = *m.customControlNameExpectedDeviceID;
    std::vector<uint8_t> request;
    // An encoding failure costs just this one name: the late record for the ID is removed, as
    // nothing was sent that could be answered, and the pass moves on to the next control.
    try {
        request = PCM91SysEx::requestCustomControlName(device, product, controlID);
    } catch (const std::exception& error) {
        m.lateCustomControlNameRequests.erase(controlID);
        log(fmt::format("Could not encode Custom Control Name 0x1C {}; retaining the 0x24 name: {}", controlID,
                        error.what()));
        advanceCustomControlName(token, index);
        return;
    }
    // The record is made before the send so that an answer arriving after the timeout can still be
    // matched to its preset generation and device context.
    if (const auto context = metadataContextForReply(product, device))
        m.lateCustomControlNameRequests.remember(
            controlID, LateCustomControlNameRequest{*context, r.presetOwnedSoftRowMetadataGeneration});
    DeviceRequestLane::Handlers on;
    on.failed = [this, token, index, controlID](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        auto& d = metadata;
        if (d.customControlNameToken != token || d.metadataToken != token ||
            d.customControlNameExpectedIndex != index)
            return;
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            // The late record stays: a late answer still names the control.
            log(fmt::format("Custom Control Name 0x1C {} timed out; retaining the 0x24 name", controlID));
            customControlNameRequestFailed(token, index);
            return;
        }
        // After a failure other than a timeout the record goes, but only if it belongs to the
        // present preset generation; a record of another generation under the same control ID is
        // left alone.
        if (const auto* late = d.lateCustomControlNameRequests.find(controlID);
            late && late->presetGeneration == metadataReads.presetOwnedSoftRowMetadataGeneration)
            d.lateCustomControlNameRequests.erase(controlID);
        log(fmt::format("Custom Control Name 0x1C {} send failed; retaining the 0x24 name: {}", controlID, detail));
        advanceCustomControlName(token, index);
    };
    on.unconfirmed = [this, token, index](int) { customControlNameSendUnconfirmed(token, index); };
    customControlNameLane.start(std::move(request), metadataRequestPolicy(timings.parameterMetadataResponseTimeout, 1),
                                std::move(on));
}

// The expected index keeps its value during the interval, and requestNextCustomControlName moves
// it on. The weak pointer lets the delayed call do nothing if the session has gone by then.
void EditorSession::advanceCustomControlName(const UUID& token, int index)
{
    auto& m = metadata;
    if (m.customControlNameToken != token || m.customControlNameExpectedIndex != index)
        return;
    customControlNameLane.close();
    mainQueue().asyncAfter(timings.softRowAssignmentRequestInterval, [weak = weak_from_this(), token, index] {
        if (auto self = weak.lock())
            self->requestNextCustomControlName(token, index);
    });
}

// Unlike advanceCustomControlName, this clears the expected index at once. An answer that comes
// during the drain then fails activeCustomControlNameOwner and takes the late path, which can
// extend the drain.
void EditorSession::customControlNameRequestFailed(const UUID& token, int index)
{
    auto& m = metadata;
    if (m.customControlNameToken != token || m.customControlNameExpectedIndex != index)
        return;
    customControlNameLane.close();
    m.customControlNameExpectedIndex.reset();
    // The metadata quiet lane: a late answer or Failure restarts the wait before the next control.
    startMetadataFailureDrain(token, timings.parameterSpecificationResponseDrainDelay,
                              [token, index](EditorSession& session) {
                                  if (session.metadata.customControlNameToken == token)
                                      session.requestNextCustomControlName(token, index);
                              });
}

void EditorSession::requestNextCustomControlName(const UUID& token, int index)
{
    auto& m = metadata;
    // A duplicate answer inside the request interval schedules this twice; the second finds the
    // expected index moved on and sends nothing.
    if (m.customControlNameToken != token ||
        (m.customControlNameExpectedIndex && *m.customControlNameExpectedIndex != index))
        return;
    // With the IDs 0 and 2, index 0 leads to index 1 and a request for ID 2; index 1 leads to 2,
    // which equals the list size, so the pass finishes.
    const int next = index + 1;
    if (next >= 0 && size_t(next) < m.customControlNameIDs.size()) {
        m.customControlNameExpectedIndex = next;
        requestCustomControlName(token, next);
    } else {
        finishCustomControlNamePass(token);
    }
}

void EditorSession::customControlNameSendUnconfirmed(const UUID& token, int index)
{
    auto& m = metadata;
    if (m.customControlNameToken != token || m.metadataToken != token || m.customControlNameExpectedIndex != index)
        return;
    // The reset also drops the stored keys, so no specification pass follows from here. It passes
    // true to open the window for ignoring late names, since the unconfirmed request may still
    // reach the device.
    resetCustomControlNamePass(true);
    stopMetadataDiscoveryForUnconfirmedSend(
        token,
        "MIDI output did not confirm Custom Control Name 0x1C; no later metadata request was sent. Retry after MIDI "
        "output recovers.",
        "Custom Control Name 0x1C send completion timed out; stopped before the next metadata lane");
}

// Returns the token and index the answer belongs to, or nothing if it does not fit the request now
// expected. The product is not compared here; handleCustomControlNameReply settles that by
// adopting the product from the header.
std::optional<std::pair<UUID, int>> EditorSession::activeCustomControlNameOwner(const PCMCustomControlName& reply) const
{
    const auto& m = metadata;
    const auto& r = metadataReads;
    if (!m.customControlNameToken || m.metadataToken != m.customControlNameToken || !m.customControlNameExpectedIndex)
        return std::nullopt;
    const int index = *m.customControlNameExpectedIndex;
    if (index < 0 || size_t(index) >= m.customControlNameIDs.size() ||
        m.customControlNameIDs[size_t(index)] != reply.controlID || !m.customControlNameExpectedDeviceID ||
        !deviceIDsAgree(*m.customControlNameExpectedDeviceID, reply.header.deviceID) ||
        r.customControlNameExpectedPresetGeneration != r.presetOwnedSoftRowMetadataGeneration || !m.metadataReadRoute ||
        !routeIsStillSelected(*m.metadataReadRoute) || !softRowPassAlgorithmHolds(r.customControlNameExpectedAlgorithm))
        return std::nullopt;
    return std::pair{*m.customControlNameToken, index};
}

void EditorSession::handleCustomControlNameReply(const PCMCustomControlName& reply)
{
    auto& m = metadata;
    if (const auto owner = activeCustomControlNameOwner(reply)) {
        // If the product is refused, lane and late record stay as they are, so the request goes on
        // waiting for its answer or timeout.
        if (!adoptProductForRemainingMetadataRequests(reply.header)) {
            log("Ignored Custom Control Name without an active effect context");
            return;
        }
        customControlNameLane.answered();
        // Removing the record keeps a repeated answer from being taken as a late one once the pass
        // has moved on.
        m.lateCustomControlNameRequests.erase(reply.controlID);
        applyCustomControlNameReply(reply);
        advanceCustomControlName(owner->first, owner->second);
        return;
    }
    const auto* late = m.lateCustomControlNameRequests.find(reply.controlID);
    if (!late || !lateSoftRowRecordHolds(*late, reply.header.deviceID)) {
        log("Ignored stale or out-of-order Custom Control Name 0x1C");
        return;
    }
    if (!adoptReplyProductForMetadata(reply.header)) {
        log("Ignored late Custom Control Name without its preset metadata context");
        return;
    }
    // A late answer only fills in its name. It does not advance the pass, because the running
    // drain or the request now open already decides what comes next.
    m.lateCustomControlNameRequests.erase(reply.controlID);
    applyCustomControlNameReply(reply);
    if (extendMetadataFailureDrain(reply.header))
        log("Accepted late Custom Control Name 0x1C and extended its response drain");
    else
        log("Accepted late Custom Control Name 0x1C for the current preset");
}

void EditorSession::applyCustomControlNameReply(const PCMCustomControlName& reply)
{
    // The bound of 4 protects the indexing of names below. An empty name leaves the stored one
    // untouched, and the direct path still advances afterwards.
    if (reply.controlID >= 4 || reply.name.empty()) {
        log("Custom Control Name 0x1C was empty; retaining the 0x24 name");
        return;
    }
    auto names = softRowPresentation.customControlNames.get();
    names[reply.controlID] = reply.name;
    softRowPresentation.customControlNames.setIfChanged(std::move(names));
    log(fmt::format("Loaded Custom Control {} name \"{}\"", reply.controlID + 1, reply.name));
}

void EditorSession::finishCustomControlNamePass(const UUID& token)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (m.customControlNameToken != token || m.metadataToken != token) {
        resetCustomControlNamePass(false);
        return;
    }
    // Copied before the reset below, which clears the stored vector.
    auto keys = r.customControlNameSpecificationKeys;
    // A record left for this generation means that a request timed out and has still not been
    // answered; only then does the reset open the window for ignoring late names.
    bool lateStillPossible = false;
    for (uint8_t id : m.customControlNameIDs)
        if (const auto* late = m.lateCustomControlNameRequests.find(id);
            late && late->presetGeneration == r.presetOwnedSoftRowMetadataGeneration)
            lateStillPossible = true;
    resetCustomControlNamePass(lateStillPossible);
    finishSoftRowMetadata(token, std::move(keys));
}

// Can be called repeatedly, and with no pass running. With ignoresLateReplies set, the window
// lasts one response timeout plus one request interval from now.
void EditorSession::resetCustomControlNamePass(bool ignoresLateReplies)
{
    auto& m = metadata;
    auto& r = metadataReads;
    m.customControlNameToken.reset();
    customControlNameLane.close();
    m.customControlNameIDs.clear();
    m.customControlNameExpectedIndex.reset();
    r.customControlNameExpectedProduct.reset();
    m.customControlNameExpectedDeviceID.reset();
    r.customControlNameExpectedAlgorithm.reset();
    r.customControlNameExpectedPresetGeneration.reset();
    r.customControlNameSpecificationKeys.clear();
    // Late records outlive the pass.
    if (ignoresLateReplies)
        r.ignoreLateCustomControlNamesUntil =
            mainQueue().now() + timings.parameterMetadataResponseTimeout + timings.softRowAssignmentRequestInterval;
}

// A full discovery goes on to the parameter specification pass with the keys. A refresh of Soft
// Rows alone ends here and does not use them.
void EditorSession::finishSoftRowMetadata(const UUID& token, std::vector<PCMParameterKey> keys)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    if (!m.metadataRefreshesPresetSoftRowsOnly) {
        scheduleParameterSpecificationPass(token, std::move(keys));
        return;
    }
    // A refresh of the preset's Soft Rows only: the ranges read earlier stay in use.
    m.completedParameterMetadataContext = m.liveParameterMetadataContext;
    // One key that is still unresolved, one recorded failure or an outdated context is enough to
    // tell the waiter that the specifications are not ready.
    bool ready = liveMetadataContextIsCurrent() && m.metadataSpecificationFailures.empty();
    for (const auto& key : allParameterKeys())
        ready = ready && m.metadataResolvedSpecificationKeys.count(key);
    resolveMetadataSpecificationReadyWaiter(token, ready);
    const auto& assignments = softRowPresentation.presetAssignments.get();
    // Counts slots whose byte is known and not 0xFF: 0x05, unknown, 0xFF and 0xE1 give 2.
    const auto occupied =
        std::count_if(assignments.begin(), assignments.end(), [](const auto& byte) { return byte && *byte != 0xFF; });
    setMetadataProgress(1.0);
    publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(
        fmt::format("PCM ranges retained · {} confirmed occupied Soft Row slot(s) refreshed", occupied)));
    m.metadataToken.reset();
    endMetadataDiscovery(token);
}

} // namespace ostrel
