/*
 * Asks the device, one at a time, for the names of the custom controls that the preset's soft row
 * slots use, and gives them to the host for display. begin collects the controls and opens a pass,
 * which calls back into request for an index and into finish at the end; replies, refusals and
 * failures move it on. The parameter keys given to begin travel with the pass, and finish hands
 * them to the host's next stage even if names are missing. Request records outlive the pass, so a
 * late answer can still be applied while its preset is current.
 */
#include "editor/session/metadata/CustomControlNameReads.h"

#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/presentation/EditorSoftRowPresentationState.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <set>

namespace ostrel {

namespace {

constexpr uint8_t firstCustomControlCode = 0xE0;
constexpr uint8_t lastCustomControlCode = 0xE3;

} // namespace

// The pass's callbacks hold this object, so it has to stay at its address while the pass can call
// them.
CustomControlNameReads::CustomControlNameReads(SessionContext& context, DeviceLink& link, MetadataHost& host,
                                               MainQueue& queue, const SoftRowAssignmentReads& softRows,
                                               const MetadataDiscovery& discovery, MetadataContext& metadataContext)
    : context_(context), link_(link), host_(host), discovery_(discovery), metadataContext_(metadataContext),
      softRows_(softRows), pass_(context, link, host, queue, discovery,
                                 {.interval = &EditorSessionTimings::softRowAssignmentRequestInterval,
                                  .responseTimeout = &EditorSessionTimings::parameterMetadataResponseTimeout},
                                 {.request = [this](const UUID& token, int index) { request(token, index); },
                                  .finish = [this](const UUID& token) { finish(token); },
                                  .reset = [this](bool ignoresLateReplies) { reset(ignoresLateReplies); }})
{
}

void CustomControlNameReads::begin(const UUID& token, std::vector<PCMParameterKey> keys)
{
    const auto route = discovery_.route();
    const auto& effect = context_.effect();
    // An outdated token, a missing sound or a changed route ends here without finishSoftRowStage,
    // so the keys go no further.
    if (discovery_.token() != token || !effect || !route || !link_.routeIsStillSelected(*route))
        return;
    // The set asks once for a control used in several slots, in ascending order: slots holding
    // 0xE2, 0xE0 and 0xE2 give controls 0 and 2. Empty slots and codes outside the range are
    // skipped.
    std::set<uint8_t> ids;
    const auto& assignments = host_.presetAssignments();
    for (size_t slot = 0; slot < assignments.size() && slot < size_t(EditorSoftRowPresentationState::slotCount); ++slot)
        if (const auto& byte = assignments[slot];
            byte && *byte >= firstCustomControlCode && *byte <= lastCustomControlCode)
            ids.insert(uint8_t(*byte - firstCustomControlCode));
    if (ids.empty()) {
        host_.finishSoftRowStage(token, std::move(keys));
        return;
    }
    // Filled before the pass opens, because request looks its index up here. The index is a
    // position, not a control ID: with controls 0 and 2, index 1 asks for control 2.
    controlIDs_.assign(ids.begin(), ids.end());
    pass_.open(token,
               {.product = route->product,
                .deviceID = route->deviceID,
                .algorithm = effect->algorithmID,
                .presetGeneration = softRows_.presetGeneration()},
               int(controlIDs_.size()), std::move(keys));
}

void CustomControlNameReads::request(const UUID& token, int index)
{
    // Has to come before the lookup: reset empties controlIDs_, so an outdated index could point
    // past its end.
    if (!pass_.requestIsCurrent(token, index, softRows_.presetGeneration()))
        return;
    const uint8_t controlID = controlIDs_[size_t(index)];
    const PCMProductID product = pass_.target().product;
    const uint8_t device = pass_.target().deviceID;
    std::vector<uint8_t> bytes;
    try {
        bytes = PCM91SysEx::requestCustomControlName(device, product, controlID);
    } catch (const std::exception& error) {
        // Nothing was sent, so no record is kept, and the pass goes on to the next control.
        lateRequests_.erase(controlID);
        context_.log(fmt::format("Could not encode Custom Control Name 0x1C {}; retaining the 0x24 name: {}", controlID,
                                 error.what()));
        pass_.moveOn(token, index);
        return;
    }
    // Recorded before the send, so the record is there when an answer or a timeout comes. The
    // preset generation ties it to this preset, since another preset can name the same control
    // differently.
    if (const auto context = metadataContext_.forReply(product, device))
        lateRequests_.remember(controlID, LateCustomControlNameRequest{*context, softRows_.presetGeneration()});
    DeviceRequestLane::Handlers on;
    on.failed = [this, token, index, controlID](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        // A failure of a request the pass has already left must not advance it a second time.
        if (!pass_.awaits(token, index))
            return;
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            // The late record stays: a late answer still names the control.
            context_.log(fmt::format("Custom Control Name 0x1C {} timed out; retaining the 0x24 name", controlID));
            pass_.moveOn(token, index, true);
            return;
        }
        // A request that was not sent leaves no answer to wait for. A record from another preset
        // generation is left alone.
        if (const auto* late = lateRequests_.find(controlID);
            late && late->presetGeneration == softRows_.presetGeneration())
            lateRequests_.erase(controlID);
        context_.log(
            fmt::format("Custom Control Name 0x1C {} send failed; retaining the 0x24 name: {}", controlID, detail));
        pass_.moveOn(token, index);
    };
    // Unlike a timeout or a failed send, this stops the pass instead of moving on, because it is
    // unknown whether the output has finished with the message.
    on.unconfirmed = [this, token, index](int) {
        pass_.stopUnconfirmed(token, index,
                              "MIDI output did not confirm Custom Control Name 0x1C; no later metadata request was "
                              "sent. Retry after MIDI output recovers.",
                              "Custom Control Name 0x1C send completion timed out; stopped before the next metadata "
                              "lane");
    };
    const auto& timings = context_.timings();
    pass_.send(std::move(bytes), metadataRequestPolicy(timings, timings.parameterMetadataResponseTimeout, 1),
               std::move(on));
}

void CustomControlNameReads::handleReply(const PCMCustomControlName& reply)
{
    // An answer counts as the awaited one when control, device and preset generation match;
    // otherwise it may still belong to an earlier request. If control 0 timed out and the pass now
    // waits for control 2, a name for 0 is applied through its record below, and the wait for 2
    // goes on.
    const auto& index = pass_.expected();
    if (index && size_t(*index) < controlIDs_.size() && controlIDs_[size_t(*index)] == reply.controlID &&
        pass_.answerIsAwaited(reply.header.deviceID, *index, softRows_.presetGeneration())) {
        // Token and index are copied out before the calls below change the state of the pass.
        const UUID token = *pass_.token();
        const int answered = *index;
        // Without a context the lane stays unanswered and the pass keeps its place.
        if (!metadataContext_.adoptProductForRemainingRequests(reply.header)) {
            context_.log("Ignored Custom Control Name without an active effect context");
            return;
        }
        pass_.lane().answered();
        // With the record gone, a repeated copy of this answer is not taken for a late one.
        lateRequests_.erase(reply.controlID);
        apply(reply);
        pass_.moveOn(token, answered);
        return;
    }
    const auto* late = lateRequests_.find(reply.controlID);
    if (!late || !softRows_.lateRecordHolds(*late, reply.header.deviceID)) {
        context_.log("Ignored stale or out-of-order Custom Control Name 0x1C");
        return;
    }
    if (!metadataContext_.adoptReplyProduct(reply.header)) {
        context_.log("Ignored late Custom Control Name without its preset metadata context");
        return;
    }
    lateRequests_.erase(reply.controlID);
    apply(reply);
    if (host_.extendQuietWait(reply.header))
        context_.log("Accepted late Custom Control Name 0x1C and extended its response drain");
    else
        context_.log("Accepted late Custom Control Name 0x1C for the current preset");
}

// A refusal carries no control ID, so it is credited to the control the pass is waiting for. False
// means that it does not belong to this pass, and nothing has changed.
bool CustomControlNameReads::takeRefusal(const PCMSysExHeader& header)
{
    const auto& expected = pass_.expected();
    if (!pass_.isOpen() || !deviceIDsAgree(pass_.target().deviceID, header.deviceID) || !expected || *expected < 0 ||
        size_t(*expected) >= controlIDs_.size())
        return false;
    metadataContext_.adoptProductForRemainingRequests(header);
    const int index = *expected;
    const uint8_t id = controlIDs_[size_t(index)];
    // The refusal is the device's answer, so no late name is expected for this request.
    lateRequests_.erase(id);
    pass_.lane().answered();
    context_.log(fmt::format("PCM declined Custom Control Name 0x1C {}; retaining the 0x24 name", id));
    pass_.moveOn(*pass_.token(), index, true);
    return true;
}

void CustomControlNameReads::apply(const PCMCustomControlName& reply)
{
    // The name already shown stays when the reply has none or its ID is outside 0 to 3. The
    // callers go on as after a usable name.
    if (reply.controlID >= 4 || reply.name.empty()) {
        context_.log("Custom Control Name 0x1C was empty; retaining the 0x24 name");
        return;
    }
    host_.showName(reply.controlID, reply.name);
    context_.log(fmt::format("Loaded Custom Control {} name \"{}\"", reply.controlID + 1, reply.name));
}

void CustomControlNameReads::finish(const UUID& token)
{
    if (!pass_.belongsTo(token) || discovery_.token() != token) {
        reset(false);
        return;
    }
    // Keys and late state are gathered before reset, which closes the pass and empties
    // controlIDs_. One control with a record for the current preset, such as one that timed out,
    // is enough to report late replies as possible.
    auto keys = pass_.keys();
    bool lateStillPossible = false;
    for (uint8_t id : controlIDs_)
        if (const auto* late = lateRequests_.find(id); late && late->presetGeneration == softRows_.presetGeneration())
            lateStillPossible = true;
    reset(lateStillPossible);
    // Called after the reset, so the host starts its next stage with this pass already closed.
    host_.finishSoftRowStage(token, std::move(keys));
}

void CustomControlNameReads::reset(bool ignoresLateReplies)
{
    pass_.close(ignoresLateReplies);
    controlIDs_.clear();
    // Late records outlive the pass.
}

void CustomControlNameReads::adoptProduct(PCMProductID product)
{
    pass_.adoptProduct(product);
}

void CustomControlNameReads::releaseLateReplies()
{
    // Without its record, a late name is logged as stale by handleReply and changes nothing.
    lateRequests_.clear();
    pass_.releaseLateReplies();
}

} // namespace ostrel
