#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

// The Soft Row Assignment (0x12) pass: the PCM is asked what each of the ten Soft Row slots really
// shows, one slot at a time with up to four attempts. Answers correct the edited effect (and its
// baseline, so the correction alone does not make the session dirty); a slot the PCM never
// confirms stays unconfirmed and its row is hidden in Simple.

namespace ostrel {

namespace {

constexpr int softRowSlotCount = 10;
constexpr int softRowAttempts = 4;

} // namespace

void EditorSession::beginSoftRowAssignmentPass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (m.metadataToken != token)
        return;
    softRowPresentation.customControlNames.setIfChanged({});
    const auto& current = effect();
    if (!current || current->softRowAssignments.size() != 10) {
        finishSoftRowMetadata(token, std::move(keys));
        return;
    }
    m.softRowAssignmentToken = token;
    m.softRowAssignmentExpectedSlot = 0;
    r.softRowAssignmentWorking.assign(10, std::nullopt);
    r.softRowAssignmentReceivedSlots.clear();
    m.unconfirmedSoftRowAssignmentSlots.clear();
    const auto& route = m.metadataReadRoute;
    r.softRowAssignmentExpectedProduct = route ? route->product : wireProduct();
    m.softRowAssignmentExpectedDeviceID = route ? route->deviceID : uint8_t(std::clamp(deviceID(), 0, 255));
    r.softRowAssignmentExpectedAlgorithm = current->algorithmID;
    r.softRowAssignmentExpectedPresetGeneration = r.presetOwnedSoftRowMetadataGeneration;
    r.softRowAssignmentSpecificationKeys = std::move(keys);
    requestSoftRowAssignment(token, 0);
}

std::vector<PCMParameterKey>
EditorSession::softRowParameterMetadata(const std::vector<std::optional<uint8_t>>& assignments) const
{
    const auto& current = effect();
    if (!current)
        return {};
    std::map<uint8_t, std::string> names;
    for (const auto& descriptor : softRowPresentation.catalog.get())
        names[descriptor.packedAssignment()] = descriptor.displayName;
    std::vector<PCMParameterKey> keys;
    for (const auto& assignment : assignments) {
        if (!assignment || *assignment == 255 || (*assignment >= 224 && *assignment <= 227))
            continue;
        const auto name = names.find(*assignment);
        const auto entry = EditorParameterMetadata::softRowEntry(
            *assignment, current->algorithmID,
            name == names.end() ? std::nullopt : std::optional<std::string>(name->second), editorMetadata());
        if (entry)
            keys.push_back(entry->key);
    }
    return keys;
}

std::vector<int> EditorSession::unresolvedSoftRowSlots(int lower, int upper) const
{
    // Only slots the list holds can be unresolved: a range beyond it names no slot.
    const auto& working = metadataReads.softRowAssignmentWorking;
    std::vector<int> slots;
    for (int slot = std::max(lower, 0); slot < std::min(upper, int(working.size())); ++slot)
        if (!working[size_t(slot)])
            slots.push_back(slot);
    return slots;
}

bool EditorSession::softRowPassAlgorithmHolds(const std::optional<uint8_t>& expected) const
{
    const auto& current = effect();
    return current ? expected == current->algorithmID : !expected;
}

bool EditorSession::lateSoftRowRecordHolds(const LateSoftRowAssignmentRequest& record, uint8_t replyDeviceID) const
{
    return record.presetGeneration == metadataReads.presetOwnedSoftRowMetadataGeneration &&
           metadataContextIsCurrent(record.context) && deviceIDsAgree(record.context.deviceID, replyDeviceID);
}

bool EditorSession::softRowAssignmentRequestIsCurrent(const UUID& token, int slot)
{
    auto& m = metadata;
    auto& r = metadataReads;
    const bool current = m.softRowAssignmentToken == token && m.metadataToken == token &&
                         m.softRowAssignmentExpectedSlot == slot && r.softRowAssignmentExpectedProduct &&
                         m.softRowAssignmentExpectedDeviceID &&
                         r.softRowAssignmentExpectedPresetGeneration == r.presetOwnedSoftRowMetadataGeneration &&
                         softRowPassAlgorithmHolds(r.softRowAssignmentExpectedAlgorithm) && slot >= 0 &&
                         slot < softRowSlotCount;
    if (!current && m.softRowAssignmentToken == token && m.metadataToken != token)
        resetSoftRowAssignmentPass(false);
    return current;
}

void EditorSession::requestSoftRowAssignment(const UUID& token, int slot)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (!softRowAssignmentRequestIsCurrent(token, slot))
        return;
    const PCMProductID product = *r.softRowAssignmentExpectedProduct;
    const uint8_t device = *m.softRowAssignmentExpectedDeviceID;
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestSoftRowAssignment(device, product, slot);
    } catch (const std::exception&) {
        m.lateSoftRowAssignmentRequests.erase(slot);
        m.unconfirmedSoftRowAssignmentSlots.insert(slot);
        log(fmt::format("Could not encode Soft Row Assignment 0x12 slot {}; the unconfirmed slot is hidden in Simple",
                        slot + 1));
        advanceSoftRowAssignment(token, slot);
        return;
    }
    if (const auto context = metadataContextForReply(product, device))
        m.lateSoftRowAssignmentRequests.remember(
            slot, LateSoftRowAssignmentRequest{*context, r.presetOwnedSoftRowMetadataGeneration});
    DeviceRequestLane::Handlers on;
    on.sending = [this, slot](int attempt) {
        log(fmt::format("Soft Row Assignment 0x12 slot {} attempt {}/{}", slot + 1, attempt, softRowAttempts));
    };
    on.retrying = [this, token, slot](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        softRowAssignmentAttemptFailed(token, slot, attempt, true, failure, detail);
    };
    on.failed = [this, token, slot](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        softRowAssignmentAttemptFailed(token, slot, attempt, false, failure, detail);
    };
    on.unconfirmed = [this, token, slot](int) { softRowAssignmentSendUnconfirmed(token, slot); };
    on.stillWanted = [this, token, slot] {
        const auto& route = metadata.metadataReadRoute;
        return route && routeIsStillSelected(*route) && softRowAssignmentRequestIsCurrent(token, slot);
    };
    softRowAssignmentLane.start(std::move(request),
                                metadataRequestPolicy(timings.softRowAssignmentRequestTimeout, softRowAttempts, token),
                                std::move(on));
}

void EditorSession::softRowAssignmentAttemptFailed(const UUID& token, int slot, int attempt, bool retries,
                                                   DeviceRequestLane::Failure failure, const std::string& detail)
{
    auto& m = metadata;
    if (m.softRowAssignmentToken != token || m.metadataToken != token || m.softRowAssignmentExpectedSlot != slot) {
        softRowAssignmentLane.close(); // the pass moved on while this attempt was out
        return;
    }
    std::string reason = detail;
    if (failure == DeviceRequestLane::Failure::sendFailed) {
        log(fmt::format("Soft Row Assignment 0x12 slot {} attempt {}/{} send failed: {}", slot + 1, attempt,
                        softRowAttempts, detail));
        reason = "send failed: " + detail;
    }
    if (retries) {
        // An earlier attempt's late answer must not be taken for the next one's.
        log(fmt::format("Soft Row Assignment 0x12 slot {} attempt {}/{} did not complete ({}); retrying {}/{} after "
                        "the reply lane is quiet",
                        slot + 1, attempt, softRowAttempts, reason, attempt + 1, softRowAttempts));
        return;
    }
    m.unconfirmedSoftRowAssignmentSlots.insert(slot);
    log(fmt::format("Soft Row Assignment 0x12 slot {} remained unanswered after {} attempts ({}); the unconfirmed "
                    "slot is hidden in Simple",
                    slot + 1, softRowAttempts, reason));
    softRowAssignmentRequestFailed(token, slot);
}

void EditorSession::softRowAssignmentRequestFailed(const UUID& token, int slot)
{
    auto& m = metadata;
    if (m.softRowAssignmentToken != token || m.softRowAssignmentExpectedSlot != slot)
        return;
    softRowAssignmentLane.close();
    m.softRowAssignmentExpectedSlot.reset();
    // The metadata quiet lane: a late answer or Failure of this slot restarts the wait.
    startMetadataFailureDrain(
        token, timings.parameterSpecificationResponseDrainDelay,
        [token, slot](EditorSession& session) { session.continueSoftRowAssignmentAfterDrain(token, slot); });
}

void EditorSession::continueSoftRowAssignmentAfterDrain(const UUID& token, int slot)
{
    auto& m = metadata;
    if (m.softRowAssignmentToken != token)
        return;
    const int next = slot + 1;
    if (next < softRowSlotCount) {
        m.softRowAssignmentExpectedSlot = next;
        requestSoftRowAssignment(token, next);
    } else {
        finishSoftRowAssignmentPass(token);
    }
}

void EditorSession::advanceSoftRowAssignment(const UUID& token, int slot)
{
    auto& m = metadata;
    if (m.softRowAssignmentToken != token || m.softRowAssignmentExpectedSlot != slot)
        return;
    softRowAssignmentLane.close();
    const int next = slot + 1;
    if (next >= softRowSlotCount) {
        finishSoftRowAssignmentPass(token);
        return;
    }
    m.softRowAssignmentExpectedSlot = next;
    mainQueue().asyncAfter(timings.softRowAssignmentRequestInterval, [weak = weak_from_this(), token, next] {
        if (auto self = weak.lock())
            self->requestSoftRowAssignment(token, next);
    });
}

void EditorSession::softRowAssignmentSendUnconfirmed(const UUID& token, int slot)
{
    auto& m = metadata;
    if (m.softRowAssignmentToken != token || m.metadataToken != token || m.softRowAssignmentExpectedSlot != slot)
        return;
    resetSoftRowAssignmentPass(true);
    stopMetadataDiscoveryForUnconfirmedSend(
        token,
        fmt::format("MIDI output did not confirm Soft Row Assignment 0x12 slot {} within {:.2f} s; no later metadata "
                    "request was sent, and parameters remain read-only. Retry after MIDI output recovers.",
                    slot + 1, timings.verboseModeCommandTimeout),
        "Soft Row Assignment send completion timed out; stopped before the next ambiguous metadata lane");
}

std::optional<UUID> EditorSession::activeSoftRowAssignmentOwner(const PCMSysExHeader& header, int slot) const
{
    const auto& m = metadata;
    const auto& r = metadataReads;
    if (!m.softRowAssignmentToken || m.metadataToken != m.softRowAssignmentToken ||
        !m.softRowAssignmentExpectedDeviceID ||
        !deviceIDsAgree(*m.softRowAssignmentExpectedDeviceID, header.deviceID) ||
        r.softRowAssignmentExpectedPresetGeneration != r.presetOwnedSoftRowMetadataGeneration || !m.metadataReadRoute ||
        !routeIsStillSelected(*m.metadataReadRoute) ||
        !softRowPassAlgorithmHolds(r.softRowAssignmentExpectedAlgorithm) || m.softRowAssignmentExpectedSlot != slot ||
        slot < 0 || size_t(slot) >= r.softRowAssignmentWorking.size())
        return std::nullopt;
    return m.softRowAssignmentToken;
}

void EditorSession::handleSoftRowAssignmentReply(const PCMSoftRowAssignment& reply)
{
    auto& m = metadata;
    auto& r = metadataReads;
    const int slot = reply.slot;
    const uint8_t byte = reply.packed();

    if (const auto owner = activeSoftRowAssignmentOwner(reply.header, slot)) {
        const UUID token = *owner;
        if (!adoptProductForRemainingMetadataRequests(reply.header)) {
            log("Ignored Soft Row assignment without an active effect context");
            return;
        }
        // An answer while a retry waits drops the retry.
        const bool afterRetry = softRowAssignmentLane.attempt() > 1 ||
                                softRowAssignmentLane.phase() == DeviceRequestLane::Phase::waitingToRetry;
        softRowAssignmentLane.answered();
        m.lateSoftRowAssignmentRequests.erase(slot);
        r.softRowAssignmentWorking[size_t(slot)] = byte;
        r.softRowAssignmentReceivedSlots.insert(slot);
        m.unconfirmedSoftRowAssignmentSlots.erase(slot);
        // Answers of earlier attempts may still be on their way: the next slot waits for quiet.
        if (afterRetry)
            softRowAssignmentRequestFailed(token, slot);
        else
            advanceSoftRowAssignment(token, slot);
        return;
    }

    const auto* late = m.lateSoftRowAssignmentRequests.find(slot);
    const auto& assignments = softRowPresentation.presetAssignments.get();
    if (late && lateSoftRowRecordHolds(*late, reply.header.deviceID) && slot >= 0 &&
        size_t(slot) < assignments.size()) {
        if (!adoptReplyProductForMetadata(reply.header)) {
            log("Ignored late Soft Row assignment without its preset metadata context");
            return;
        }
        m.lateSoftRowAssignmentRequests.erase(slot);
        m.unconfirmedSoftRowAssignmentSlots.erase(slot);
        auto published = assignments;
        published[size_t(slot)] = byte;
        softRowPresentation.presetAssignments.setIfChanged(std::move(published));
        if (size_t(slot) < r.softRowAssignmentWorking.size()) {
            r.softRowAssignmentWorking[size_t(slot)] = byte;
            r.softRowAssignmentReceivedSlots.insert(slot);
        }
        if (const auto& current = effect(); current && size_t(slot) < current->softRowAssignments.size()) {
            PCMEffect corrected = *current;
            corrected.softRowAssignments[size_t(slot)] = byte;
            auto& baseline = identity.loadedEffectBaseline;
            if (baseline && baseline->algorithmID == corrected.algorithmID &&
                size_t(slot) < baseline->softRowAssignments.size())
                baseline->softRowAssignments[size_t(slot)] = byte;
            setEffect(std::move(corrected));
        }
        clearSoftRowMetadataCaches();
        refreshDirtyState();
        extendMetadataFailureDrain(reply.header);
        publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(
            fmt::format("Accepted late Soft Row Assignment 0x12 slot {}", slot + 1)));
        log(fmt::format("Accepted late Soft Row Assignment 0x12 slot {} for the current preset", slot + 1));
        return;
    }

    // A change made on the front panel: only from exactly this device, and not an echo of our own.
    const Seconds now = mainQueue().now();
    const auto& current = effect();
    if (!followHardwareChanges() || now < reading.ignoreHardwareFeedbackUntil ||
        now < m.ignoreLateSoftRowAssignmentsUntil || reply.header.product != wireProduct() ||
        reply.header.deviceID != deviceID() || !current || slot < 0 ||
        size_t(slot) >= current->softRowAssignments.size() || size_t(slot) >= assignments.size())
        return;
    PCMEffect changed = *current;
    changed.softRowAssignments[size_t(slot)] = byte;
    setEffect(std::move(changed));
    auto published = softRowPresentation.presetAssignments.get();
    published[size_t(slot)] = byte;
    softRowPresentation.presetAssignments.setIfChanged(std::move(published));
    clearSoftRowMetadataCaches();
    requestPriorityParameterDisplays();
    refreshDirtyState();
    log(fmt::format("Follow PCM · Soft {} assignment", slot + 1));
}

void EditorSession::finishSoftRowAssignmentPass(const UUID& token)
{
    auto& m = metadata;
    auto& r = metadataReads;
    const auto& current = effect();
    if (m.softRowAssignmentToken != token || m.metadataToken != token || !current ||
        r.softRowAssignmentExpectedAlgorithm != current->algorithmID ||
        r.softRowAssignmentWorking.size() != size_t(softRowSlotCount)) {
        resetSoftRowAssignmentPass(false);
        return;
    }
    const std::vector<uint8_t> previous = current->softRowAssignments;
    std::vector<uint8_t> corrected = previous;
    for (size_t slot = 0; slot < size_t(softRowSlotCount) && slot < corrected.size(); ++slot)
        if (const auto& byte = r.softRowAssignmentWorking[slot])
            corrected[slot] = *byte;
    PCMEffect updated = *current;
    updated.softRowAssignments = corrected;
    setEffect(std::move(updated));
    softRowPresentation.presetAssignments.setIfChanged(r.softRowAssignmentWorking);
    const auto unresolved = unresolvedSoftRowSlots(0, softRowSlotCount);
    m.unconfirmedSoftRowAssignmentSlots = std::set<int>(unresolved.begin(), unresolved.end());
    auto& baseline = identity.loadedEffectBaseline;
    if (baseline && effect() && baseline->algorithmID == effect()->algorithmID)
        baseline->softRowAssignments = corrected;
    clearSoftRowMetadataCaches();
    requestPriorityParameterDisplays(m.metadataReadRoute);
    refreshDirtyState();

    const auto changes = softRowAssignmentChangeTexts(previous, r.softRowAssignmentWorking);
    if (!m.unconfirmedSoftRowAssignmentSlots.empty()) {
        std::vector<int> numbers;
        for (int slot : m.unconfirmedSoftRowAssignmentSlots)
            numbers.push_back(slot + 1);
        log(fmt::format(
            "PCM did not confirm Soft Row Assignment 0x12 slot(s) {}; unconfirmed rows are hidden in Simple",
            fmt::join(numbers, ", ")));
        publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(
            "Soft Row occupancy read continued; unconfirmed Simple rows are hidden"));
    }
    if (changes.empty()) {
        if (!r.softRowAssignmentReceivedSlots.empty())
            log(fmt::format("Confirmed {} live Soft Row assignments", r.softRowAssignmentReceivedSlots.size()));
    } else {
        log(fmt::format("Corrected Soft Row from PCM 0x12: {}", fmt::join(changes, ", ")));
    }
    auto keys = r.softRowAssignmentSpecificationKeys;
    resetSoftRowAssignmentPass(!m.lateSoftRowAssignmentRequests.empty());
    customNames_.begin(token, std::move(keys));
}

void EditorSession::resetSoftRowAssignmentPass(bool ignoresLateReplies)
{
    auto& m = metadata;
    auto& r = metadataReads;
    m.softRowAssignmentToken.reset();
    softRowAssignmentLane.close();
    m.softRowAssignmentExpectedSlot.reset();
    r.softRowAssignmentExpectedProduct.reset();
    m.softRowAssignmentExpectedDeviceID.reset();
    r.softRowAssignmentExpectedAlgorithm.reset();
    r.softRowAssignmentExpectedPresetGeneration.reset();
    r.softRowAssignmentWorking.clear();
    r.softRowAssignmentReceivedSlots.clear();
    r.softRowAssignmentSpecificationKeys.clear();
    // Late records and unconfirmed slots outlive the pass.
    if (ignoresLateReplies)
        m.ignoreLateSoftRowAssignmentsUntil =
            mainQueue().now() + timings.softRowAssignmentRequestTimeout + timings.softRowAssignmentRequestInterval;
}

// The end of the Soft Row stage, after the custom-control names.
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
    bool ready = liveMetadataContextIsCurrent() && m.metadataSpecificationFailures.empty();
    for (const auto& key : allParameterKeys())
        ready = ready && m.metadataResolvedSpecificationKeys.count(key);
    resolveMetadataSpecificationReadyWaiter(token, ready);
    const auto& assignments = softRowPresentation.presetAssignments.get();
    const auto occupied =
        std::count_if(assignments.begin(), assignments.end(), [](const auto& byte) { return byte && *byte != 0xFF; });
    setMetadataProgress(1.0);
    publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(
        fmt::format("PCM ranges retained · {} confirmed occupied Soft Row slot(s) refreshed", occupied)));
    m.metadataToken.reset();
    endMetadataDiscovery(token);
}

} // namespace ostrel
