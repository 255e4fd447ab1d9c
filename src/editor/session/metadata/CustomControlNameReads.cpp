#include "editor/session/metadata/CustomControlNameReads.h"

#include "editor/session/EditorSoftRowPresentationState.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <set>

namespace ostrel {

namespace {

constexpr uint8_t firstCustomControlCode = 0xE0;
constexpr uint8_t lastCustomControlCode = 0xE3;

} // namespace

CustomControlNameReads::CustomControlNameReads(SessionContext& context, Editor& editor, MainQueue& queue)
    : context_(context), editor_(editor), lane_(queue, editor.requestSend())
{
}

void CustomControlNameReads::begin(const UUID& token, std::vector<PCMParameterKey> keys)
{
    const auto route = editor_.readRoute();
    const auto& effect = context_.effect();
    if (editor_.discoveryToken() != token || !effect || !route || !editor_.routeIsStillSelected(*route))
        return;
    std::set<uint8_t> ids;
    const auto& assignments = editor_.presetAssignments();
    for (size_t slot = 0; slot < assignments.size() && slot < size_t(EditorSoftRowPresentationState::slotCount); ++slot)
        if (const auto& byte = assignments[slot];
            byte && *byte >= firstCustomControlCode && *byte <= lastCustomControlCode)
            ids.insert(uint8_t(*byte - firstCustomControlCode));
    if (ids.empty()) {
        editor_.finishSoftRowStage(token, std::move(keys));
        return;
    }
    token_ = token;
    controlIDs_.assign(ids.begin(), ids.end());
    expectedIndex_ = 0;
    expectedProduct_ = route->product;
    expectedDeviceID_ = route->deviceID;
    expectedAlgorithm_ = effect->algorithmID;
    expectedPresetGeneration_ = editor_.presetGeneration();
    specificationKeys_ = std::move(keys);
    request(token, 0);
}

bool CustomControlNameReads::algorithmHolds() const
{
    const auto& current = context_.effect();
    return current ? expectedAlgorithm_ == current->algorithmID : !expectedAlgorithm_;
}

bool CustomControlNameReads::requestIsCurrent(const UUID& token, int index)
{
    const auto discovery = editor_.discoveryToken();
    const bool current = token_ == token && discovery == token && expectedIndex_ == index && index >= 0 &&
                         size_t(index) < controlIDs_.size() && expectedProduct_ && expectedDeviceID_ &&
                         expectedPresetGeneration_ == editor_.presetGeneration() && algorithmHolds();
    if (!current && token_ == token && discovery != token)
        reset(false);
    return current;
}

void CustomControlNameReads::request(const UUID& token, int index)
{
    if (!requestIsCurrent(token, index))
        return;
    const uint8_t controlID = controlIDs_[size_t(index)];
    const PCMProductID product = *expectedProduct_;
    const uint8_t device = *expectedDeviceID_;
    std::vector<uint8_t> bytes;
    try {
        bytes = PCM91SysEx::requestCustomControlName(device, product, controlID);
    } catch (const std::exception& error) {
        lateRequests_.erase(controlID);
        context_.log(fmt::format("Could not encode Custom Control Name 0x1C {}; retaining the 0x24 name: {}",
                                 controlID, error.what()));
        advance(token, index);
        return;
    }
    if (const auto context = editor_.contextForReply(product, device))
        lateRequests_.remember(controlID, LateCustomControlNameRequest{*context, editor_.presetGeneration()});
    DeviceRequestLane::Handlers on;
    on.failed = [this, token, index, controlID](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (token_ != token || editor_.discoveryToken() != token || expectedIndex_ != index)
            return;
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            // The late record stays: a late answer still names the control.
            context_.log(fmt::format("Custom Control Name 0x1C {} timed out; retaining the 0x24 name", controlID));
            requestFailed(token, index);
            return;
        }
        if (const auto* late = lateRequests_.find(controlID);
            late && late->presetGeneration == editor_.presetGeneration())
            lateRequests_.erase(controlID);
        context_.log(
            fmt::format("Custom Control Name 0x1C {} send failed; retaining the 0x24 name: {}", controlID, detail));
        advance(token, index);
    };
    on.unconfirmed = [this, token, index](int) { sendUnconfirmed(token, index); };
    const auto& timings = editor_.timings();
    lane_.start(std::move(bytes), metadataRequestPolicy(timings, timings.parameterMetadataResponseTimeout, 1),
                std::move(on));
}

void CustomControlNameReads::advance(const UUID& token, int index)
{
    if (token_ != token || expectedIndex_ != index)
        return;
    lane_.close();
    context_.after(editor_.timings().softRowAssignmentRequestInterval,
                   [this, token, index] { requestNext(token, index); });
}

void CustomControlNameReads::requestFailed(const UUID& token, int index)
{
    if (token_ != token || expectedIndex_ != index)
        return;
    lane_.close();
    expectedIndex_.reset();
    // The metadata quiet lane: a late answer or Failure restarts the wait before the next control.
    editor_.waitForQuietReplies(token, editor_.timings().parameterSpecificationResponseDrainDelay,
                                [this, token, index] {
                                    if (token_ == token)
                                        requestNext(token, index);
                                });
}

void CustomControlNameReads::requestNext(const UUID& token, int index)
{
    // A duplicate answer inside the request interval schedules this twice; the second finds the
    // expected index moved on and sends nothing.
    if (token_ != token || (expectedIndex_ && *expectedIndex_ != index))
        return;
    const int next = index + 1;
    if (next >= 0 && size_t(next) < controlIDs_.size()) {
        expectedIndex_ = next;
        request(token, next);
    } else {
        finish(token);
    }
}

void CustomControlNameReads::sendUnconfirmed(const UUID& token, int index)
{
    if (token_ != token || editor_.discoveryToken() != token || expectedIndex_ != index)
        return;
    reset(true);
    editor_.stopForUnconfirmedSend(
        token,
        "MIDI output did not confirm Custom Control Name 0x1C; no later metadata request was sent. Retry after MIDI "
        "output recovers.",
        "Custom Control Name 0x1C send completion timed out; stopped before the next metadata lane");
}

std::optional<std::pair<UUID, int>> CustomControlNameReads::activeOwner(const PCMCustomControlName& reply) const
{
    if (!token_ || editor_.discoveryToken() != token_ || !expectedIndex_)
        return std::nullopt;
    const int index = *expectedIndex_;
    const auto route = editor_.readRoute();
    if (index < 0 || size_t(index) >= controlIDs_.size() || controlIDs_[size_t(index)] != reply.controlID ||
        !expectedDeviceID_ || !deviceIDsAgree(*expectedDeviceID_, reply.header.deviceID) ||
        expectedPresetGeneration_ != editor_.presetGeneration() || !route || !editor_.routeIsStillSelected(*route) ||
        !algorithmHolds())
        return std::nullopt;
    return std::pair{*token_, index};
}

void CustomControlNameReads::handleReply(const PCMCustomControlName& reply)
{
    if (const auto owner = activeOwner(reply)) {
        if (!editor_.adoptProductForRemainingRequests(reply.header)) {
            context_.log("Ignored Custom Control Name without an active effect context");
            return;
        }
        lane_.answered();
        lateRequests_.erase(reply.controlID);
        apply(reply);
        advance(owner->first, owner->second);
        return;
    }
    const auto* late = lateRequests_.find(reply.controlID);
    if (!late || !editor_.lateRecordHolds(*late, reply.header.deviceID)) {
        context_.log("Ignored stale or out-of-order Custom Control Name 0x1C");
        return;
    }
    if (!editor_.adoptLateReplyProduct(reply.header)) {
        context_.log("Ignored late Custom Control Name without its preset metadata context");
        return;
    }
    lateRequests_.erase(reply.controlID);
    apply(reply);
    if (editor_.extendQuietWait(reply.header))
        context_.log("Accepted late Custom Control Name 0x1C and extended its response drain");
    else
        context_.log("Accepted late Custom Control Name 0x1C for the current preset");
}

bool CustomControlNameReads::takeRefusal(const PCMSysExHeader& header)
{
    if (!token_ || !expectedDeviceID_ || !deviceIDsAgree(*expectedDeviceID_, header.deviceID) || !expectedIndex_ ||
        *expectedIndex_ < 0 || size_t(*expectedIndex_) >= controlIDs_.size())
        return false;
    editor_.adoptProductForRemainingRequests(header);
    const int index = *expectedIndex_;
    const uint8_t id = controlIDs_[size_t(index)];
    lateRequests_.erase(id);
    lane_.answered();
    context_.log(fmt::format("PCM declined Custom Control Name 0x1C {}; retaining the 0x24 name", id));
    requestFailed(*token_, index);
    return true;
}

void CustomControlNameReads::apply(const PCMCustomControlName& reply)
{
    if (reply.controlID >= 4 || reply.name.empty()) {
        context_.log("Custom Control Name 0x1C was empty; retaining the 0x24 name");
        return;
    }
    editor_.showName(reply.controlID, reply.name);
    context_.log(fmt::format("Loaded Custom Control {} name \"{}\"", reply.controlID + 1, reply.name));
}

void CustomControlNameReads::finish(const UUID& token)
{
    if (token_ != token || editor_.discoveryToken() != token) {
        reset(false);
        return;
    }
    auto keys = specificationKeys_;
    bool lateStillPossible = false;
    for (uint8_t id : controlIDs_)
        if (const auto* late = lateRequests_.find(id); late && late->presetGeneration == editor_.presetGeneration())
            lateStillPossible = true;
    reset(lateStillPossible);
    editor_.finishSoftRowStage(token, std::move(keys));
}

void CustomControlNameReads::reset(bool ignoresLateReplies)
{
    token_.reset();
    lane_.close();
    controlIDs_.clear();
    expectedIndex_.reset();
    expectedProduct_.reset();
    expectedDeviceID_.reset();
    expectedAlgorithm_.reset();
    expectedPresetGeneration_.reset();
    specificationKeys_.clear();
    // Late records outlive the pass.
    if (ignoresLateReplies) {
        const auto& timings = editor_.timings();
        ignoreLateUntil_ =
            context_.now() + timings.parameterMetadataResponseTimeout + timings.softRowAssignmentRequestInterval;
    }
}

void CustomControlNameReads::adoptProduct(PCMProductID product)
{
    if (token_)
        expectedProduct_ = product;
}

void CustomControlNameReads::releaseLateReplies()
{
    lateRequests_.clear();
    ignoreLateUntil_ = -std::numeric_limits<Seconds>::infinity();
}

bool CustomControlNameReads::mayStillBeAnswered(Seconds now) const
{
    return token_ || isSending() || !lateRequests_.empty() || now < ignoreLateUntil_;
}

} // namespace ostrel
