#include "editor/session/metadata/SoftRowAssignmentReads.h"

#include "editor/session/metadata/MetadataRequestPolicy.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int attempts = 4;

} // namespace

SoftRowAssignmentReads::SoftRowAssignmentReads(SessionContext& context, Editor& editor, MainQueue& queue)
    : context_(context), editor_(editor), lane_(queue, editor.requestSend())
{
}

void SoftRowAssignmentReads::begin(const UUID& token, std::vector<PCMParameterKey> keys)
{
    if (editor_.discoveryToken() != token)
        return;
    editor_.clearCustomControlNames();
    const auto& current = context_.effect();
    if (!current || current->softRowAssignments.size() != size_t(slotCount)) {
        editor_.finishSoftRowStage(token, std::move(keys));
        return;
    }
    token_ = token;
    expectedSlot_ = 0;
    working_.assign(size_t(slotCount), std::nullopt);
    received_.clear();
    unconfirmed_.clear();
    const auto route = editor_.readRoute();
    expectedProduct_ = route ? route->product : editor_.wireProduct();
    expectedDeviceID_ = route ? route->deviceID : editor_.deviceID();
    expectedAlgorithm_ = current->algorithmID;
    expectedPresetGeneration_ = presetGeneration_;
    specificationKeys_ = std::move(keys);
    request(token, 0);
}

std::vector<int> SoftRowAssignmentReads::unresolvedSlots(int lower, int upper) const
{
    std::vector<int> slots;
    for (int slot = std::max(lower, 0); slot < std::min(upper, int(working_.size())); ++slot)
        if (!working_[size_t(slot)])
            slots.push_back(slot);
    return slots;
}

bool SoftRowAssignmentReads::algorithmHolds() const
{
    const auto& current = context_.effect();
    return current ? expectedAlgorithm_ == current->algorithmID : !expectedAlgorithm_;
}

bool SoftRowAssignmentReads::lateRecordHolds(const LateSoftRowAssignmentRequest& record, uint8_t replyDeviceID) const
{
    return record.presetGeneration == presetGeneration_ && editor_.contextIsCurrent(record.context) &&
           deviceIDsAgree(record.context.deviceID, replyDeviceID);
}

bool SoftRowAssignmentReads::requestIsCurrent(const UUID& token, int slot)
{
    const auto discovery = editor_.discoveryToken();
    const bool current = token_ == token && discovery == token && expectedSlot_ == slot && expectedProduct_ &&
                         expectedDeviceID_ && expectedPresetGeneration_ == presetGeneration_ && algorithmHolds() &&
                         slot >= 0 && slot < slotCount;
    if (!current && token_ == token && discovery != token)
        reset(false);
    return current;
}

void SoftRowAssignmentReads::request(const UUID& token, int slot)
{
    if (!requestIsCurrent(token, slot))
        return;
    const PCMProductID product = *expectedProduct_;
    const uint8_t device = *expectedDeviceID_;
    std::vector<uint8_t> bytes;
    try {
        bytes = PCM91SysEx::requestSoftRowAssignment(device, product, slot);
    } catch (const std::exception&) {
        lateRequests_.erase(slot);
        unconfirmed_.insert(slot);
        context_.log(fmt::format(
            "Could not encode Soft Row Assignment 0x12 slot {}; the unconfirmed slot is hidden in Simple", slot + 1));
        advance(token, slot);
        return;
    }
    if (const auto context = editor_.contextForReply(product, device))
        lateRequests_.remember(slot, LateSoftRowAssignmentRequest{*context, presetGeneration_});
    DeviceRequestLane::Handlers on;
    on.sending = [this, slot](int attempt) {
        context_.log(fmt::format("Soft Row Assignment 0x12 slot {} attempt {}/{}", slot + 1, attempt, attempts));
    };
    on.retrying = [this, token, slot](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        attemptFailed(token, slot, attempt, true, failure, detail);
    };
    on.failed = [this, token, slot](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        attemptFailed(token, slot, attempt, false, failure, detail);
    };
    on.unconfirmed = [this, token, slot](int) { sendUnconfirmed(token, slot); };
    on.stillWanted = [this, token, slot] {
        const auto route = editor_.readRoute();
        return route && editor_.routeIsStillSelected(*route) && requestIsCurrent(token, slot);
    };
    const auto& timings = editor_.timings();
    auto policy = metadataRequestPolicy(timings, timings.softRowAssignmentRequestTimeout, attempts);
    // A retry waits for the metadata quiet lane, which a late answer restarts.
    policy.waitForQuiet = [this, token](Seconds quiet, std::function<void()> due) {
        editor_.waitForQuietReplies(token, quiet, std::move(due));
    };
    lane_.start(std::move(bytes), std::move(policy), std::move(on));
}

void SoftRowAssignmentReads::attemptFailed(const UUID& token, int slot, int attempt, bool retries,
                                           DeviceRequestLane::Failure failure, const std::string& detail)
{
    if (token_ != token || editor_.discoveryToken() != token || expectedSlot_ != slot) {
        lane_.close(); // the pass moved on while this attempt was out
        return;
    }
    std::string reason = detail;
    if (failure == DeviceRequestLane::Failure::sendFailed) {
        context_.log(fmt::format("Soft Row Assignment 0x12 slot {} attempt {}/{} send failed: {}", slot + 1, attempt,
                                 attempts, detail));
        reason = "send failed: " + detail;
    }
    if (retries) {
        // An earlier attempt's late answer must not be taken for the next one's.
        context_.log(fmt::format("Soft Row Assignment 0x12 slot {} attempt {}/{} did not complete ({}); retrying "
                                 "{}/{} after the reply lane is quiet",
                                 slot + 1, attempt, attempts, reason, attempt + 1, attempts));
        return;
    }
    unconfirmed_.insert(slot);
    context_.log(fmt::format("Soft Row Assignment 0x12 slot {} remained unanswered after {} attempts ({}); the "
                             "unconfirmed slot is hidden in Simple",
                             slot + 1, attempts, reason));
    requestFailed(token, slot);
}

void SoftRowAssignmentReads::requestFailed(const UUID& token, int slot)
{
    if (token_ != token || expectedSlot_ != slot)
        return;
    lane_.close();
    expectedSlot_.reset();
    // The metadata quiet lane: a late answer or Failure of this slot restarts the wait.
    editor_.waitForQuietReplies(token, editor_.timings().parameterSpecificationResponseDrainDelay,
                                [this, token, slot] { continueAfterQuiet(token, slot); });
}

void SoftRowAssignmentReads::continueAfterQuiet(const UUID& token, int slot)
{
    if (token_ != token)
        return;
    const int next = slot + 1;
    if (next < slotCount) {
        expectedSlot_ = next;
        request(token, next);
    } else {
        finish(token);
    }
}

void SoftRowAssignmentReads::advance(const UUID& token, int slot)
{
    if (token_ != token || expectedSlot_ != slot)
        return;
    lane_.close();
    const int next = slot + 1;
    if (next >= slotCount) {
        finish(token);
        return;
    }
    expectedSlot_ = next;
    context_.after(editor_.timings().softRowAssignmentRequestInterval, [this, token, next] { request(token, next); });
}

void SoftRowAssignmentReads::sendUnconfirmed(const UUID& token, int slot)
{
    if (token_ != token || editor_.discoveryToken() != token || expectedSlot_ != slot)
        return;
    reset(true);
    editor_.stopForUnconfirmedSend(
        token,
        fmt::format("MIDI output did not confirm Soft Row Assignment 0x12 slot {} within {:.2f} s; no later metadata "
                    "request was sent, and parameters remain read-only. Retry after MIDI output recovers.",
                    slot + 1, editor_.timings().verboseModeCommandTimeout),
        "Soft Row Assignment send completion timed out; stopped before the next ambiguous metadata lane");
}

std::optional<UUID> SoftRowAssignmentReads::activeOwner(const PCMSysExHeader& header, int slot) const
{
    const auto route = editor_.readRoute();
    if (!token_ || editor_.discoveryToken() != token_ || !expectedDeviceID_ ||
        !deviceIDsAgree(*expectedDeviceID_, header.deviceID) || expectedPresetGeneration_ != presetGeneration_ ||
        !route || !editor_.routeIsStillSelected(*route) || !algorithmHolds() || expectedSlot_ != slot || slot < 0 ||
        size_t(slot) >= working_.size())
        return std::nullopt;
    return token_;
}

bool SoftRowAssignmentReads::handleReply(const PCMSoftRowAssignment& reply)
{
    const int slot = reply.slot;
    const uint8_t byte = reply.packed();
    if (const auto owner = activeOwner(reply.header, slot)) {
        const UUID token = *owner;
        if (!editor_.adoptProductForRemainingRequests(reply.header)) {
            context_.log("Ignored Soft Row assignment without an active effect context");
            return true;
        }
        // An answer while a retry waits drops the retry.
        const bool afterRetry = lane_.attempt() > 1 || lane_.phase() == DeviceRequestLane::Phase::waitingToRetry;
        lane_.answered();
        lateRequests_.erase(slot);
        working_[size_t(slot)] = byte;
        received_.insert(slot);
        unconfirmed_.erase(slot);
        // Answers of earlier attempts may still be on their way: the next slot waits for quiet.
        if (afterRetry)
            requestFailed(token, slot);
        else
            advance(token, slot);
        return true;
    }
    const auto* late = lateRequests_.find(slot);
    if (!late || !lateRecordHolds(*late, reply.header.deviceID) || slot < 0 ||
        size_t(slot) >= editor_.presetAssignments().size())
        return false;
    if (!editor_.adoptLateReplyProduct(reply.header)) {
        context_.log("Ignored late Soft Row assignment without its preset metadata context");
        return true;
    }
    lateRequests_.erase(slot);
    unconfirmed_.erase(slot);
    if (size_t(slot) < working_.size()) {
        working_[size_t(slot)] = byte;
        received_.insert(slot);
    }
    editor_.confirmLateSlot(slot, byte);
    editor_.extendQuietWait(reply.header);
    editor_.showStatus(fmt::format("Accepted late Soft Row Assignment 0x12 slot {}", slot + 1));
    context_.log(fmt::format("Accepted late Soft Row Assignment 0x12 slot {} for the current preset", slot + 1));
    return true;
}

bool SoftRowAssignmentReads::takeRefusal(const PCMSysExHeader& header)
{
    if (!token_ || !expectedDeviceID_ || !deviceIDsAgree(*expectedDeviceID_, header.deviceID) || !expectedSlot_)
        return false;
    editor_.adoptProductForRemainingRequests(header);
    const int slot = *expectedSlot_;
    lane_.answered(); // refused: no retry
    lateRequests_.erase(slot);
    unconfirmed_.insert(slot);
    context_.log(fmt::format("PCM declined Soft Row Assignment 0x12 slot {}; the unconfirmed row is hidden in Simple",
                             slot + 1));
    requestFailed(*token_, slot);
    return true;
}

void SoftRowAssignmentReads::finish(const UUID& token)
{
    const auto& current = context_.effect();
    if (token_ != token || editor_.discoveryToken() != token || !current ||
        expectedAlgorithm_ != current->algorithmID || working_.size() != size_t(slotCount)) {
        reset(false);
        return;
    }
    const auto unresolved = unresolvedSlots(0, slotCount);
    unconfirmed_ = std::set<int>(unresolved.begin(), unresolved.end());
    const auto changes = editor_.applySlots(working_);
    if (!unconfirmed_.empty()) {
        std::vector<int> numbers;
        for (int slot : unconfirmed_)
            numbers.push_back(slot + 1);
        context_.log(
            fmt::format("PCM did not confirm Soft Row Assignment 0x12 slot(s) {}; unconfirmed rows are hidden in Simple",
                        fmt::join(numbers, ", ")));
        editor_.showStatus("Soft Row occupancy read continued; unconfirmed Simple rows are hidden");
    }
    if (changes.empty()) {
        if (!received_.empty())
            context_.log(fmt::format("Confirmed {} live Soft Row assignments", received_.size()));
    } else {
        context_.log(fmt::format("Corrected Soft Row from PCM 0x12: {}", fmt::join(changes, ", ")));
    }
    auto keys = specificationKeys_;
    reset(!lateRequests_.empty());
    editor_.readCustomControlNames(token, std::move(keys));
}

void SoftRowAssignmentReads::reset(bool ignoresLateReplies)
{
    token_.reset();
    lane_.close();
    expectedSlot_.reset();
    expectedProduct_.reset();
    expectedDeviceID_.reset();
    expectedAlgorithm_.reset();
    expectedPresetGeneration_.reset();
    working_.clear();
    received_.clear();
    specificationKeys_.clear();
    // Late records and unconfirmed slots outlive the pass.
    if (ignoresLateReplies) {
        const auto& timings = editor_.timings();
        ignoreUntil_ = context_.now() + timings.softRowAssignmentRequestTimeout + timings.softRowAssignmentRequestInterval;
    }
}

void SoftRowAssignmentReads::adoptProduct(PCMProductID product)
{
    if (token_)
        expectedProduct_ = product;
}

void SoftRowAssignmentReads::forgetPreset(bool ignoresLateReplies)
{
    ++presetGeneration_;
    unconfirmed_.clear();
    lateRequests_.clear();
    reset(ignoresLateReplies);
}

void SoftRowAssignmentReads::releaseLateReplies()
{
    lateRequests_.clear();
    ignoreUntil_ = -std::numeric_limits<Seconds>::infinity();
}

bool SoftRowAssignmentReads::mayStillBeAnswered(Seconds now) const
{
    return token_ || lane_.phase() == DeviceRequestLane::Phase::sending || !lateRequests_.empty() || now < ignoreUntil_;
}

} // namespace ostrel
