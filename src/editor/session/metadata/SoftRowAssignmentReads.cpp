/*
 * Reads the Soft Row assignments of the current effect slot by slot, then hands the discovery on
 * to the custom control name reads. begin opens a pass, request sends for one slot, and
 * handleReply, takeRefusal or attemptFailed settles that slot and moves the pass on until finish
 * applies what was gathered. Answers collect in working_, where an empty entry means the slot is
 * still unknown. A record kept per request lets an answer that comes after its slot was given up
 * still count, as long as the preset generation and metadata context are unchanged.
 */
#include "editor/session/metadata/SoftRowAssignmentReads.h"

#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <map>

namespace ostrel {

namespace {

// Counts the first send too, so a slot is asked for at most four times. The request policy and the
// log texts both use it.
constexpr int attempts = 4;

} // namespace

// The pass drives this object through the three callbacks, which capture this. The pass decides
// when a slot is requested, while the code here decides what is sent and what an outcome means.
SoftRowAssignmentReads::SoftRowAssignmentReads(SessionContext& context, DeviceLink& link, MetadataHost& host,
                                               MainQueue& queue, CustomControlNameReads& names,
                                               const MetadataDiscovery& discovery, MetadataContext& metadataContext)
    : context_(context), link_(link), host_(host), discovery_(discovery), metadataContext_(metadataContext),
      names_(names), pass_(context, link, host, queue, discovery,
                           {.interval = &EditorSessionTimings::softRowAssignmentRequestInterval,
                            .responseTimeout = &EditorSessionTimings::softRowAssignmentRequestTimeout,
                            .finishesAtLastAnswer = true},
                           {.request = [this](const UUID& token, int slot) { request(token, slot); },
                            .finish = [this](const UUID& token) { finish(token); },
                            .reset = [this](bool ignoresLateReplies) { reset(ignoresLateReplies); }})
{
}

// Starts the stage for the discovery that holds the token; a call with an outdated token changes
// nothing. The keys are not used here, only carried through the pass to the next stage.
void SoftRowAssignmentReads::begin(const UUID& token, std::vector<PCMParameterKey> keys)
{
    if (discovery_.token() != token)
        return;
    host_.clearCustomControlNames();
    const auto& current = context_.effect();
    // Without an effect, or with an assignment list of another length, slots could not be matched
    // by index. The stage is then skipped and the keys go straight back to the host, so the
    // discovery does not stall.
    if (!current || current->softRowAssignments.size() != size_t(slotCount)) {
        host_.finishSoftRowStage(token, std::move(keys));
        return;
    }
    working_.assign(size_t(slotCount), std::nullopt);
    received_.clear();
    unconfirmed_.clear();
    // The discovery's route decides whom to ask; the link and session values stand in only when
    // there is none. The clamp keeps the narrowing to a byte from wrapping: 300 becomes 255 rather
    // than 44. The generation stored with the target ties the pass to the preset it was opened
    // for.
    const auto route = discovery_.route();
    pass_.open(token,
               {.product = route ? route->product : link_.wireProduct(),
                .deviceID = route ? route->deviceID : uint8_t(std::clamp(context_.deviceID(), 0, 255)),
                .algorithm = current->algorithmID,
                .presetGeneration = presetGeneration_},
               slotCount, std::move(keys));
}

// Offers the message to the pass and the late records first. Only a reply that neither claims can
// count as a front panel change, otherwise answers to our own requests would be taken for edits.
void SoftRowAssignmentReads::replyArrived(const PCMSoftRowAssignment& reply)
{
    if (handleReply(reply))
        return;
    // A change made on the front panel: only from exactly this device, and not an echo of our own.
    const int slot = reply.slot;
    // The slot must fit both the effect's assignments and the host's preset assignments, as it
    // comes from the device and is used as an index.
    const auto& current = context_.effect();
    if (!host_.followsFrontPanel() || context_.now() < ignoresRepliesUntil() ||
        reply.header.product != link_.wireProduct() || reply.header.deviceID != context_.deviceID() || !current ||
        slot < 0 || size_t(slot) >= current->softRowAssignments.size() ||
        size_t(slot) >= host_.presetAssignments().size())
        return;
    host_.takeFrontPanelSlot(slot, reply.packed());
    context_.log(fmt::format("Follow PCM · Soft {} assignment", slot + 1));
}

// Compares up to the shorter list and skips slots that were not reported. Stored 12, 34 against
// reported 12, 56 (hex) gives the single text "Soft 2 34→56".
std::vector<std::string> SoftRowAssignmentReads::changeTexts(const std::vector<uint8_t>& stored,
                                                             const std::vector<std::optional<uint8_t>>& reported)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < stored.size() && i < reported.size(); ++i)
        if (reported[i] && *reported[i] != stored[i])
            texts.push_back(fmt::format("Soft {} {:02X}→{:02X}", i + 1, stored[i], *reported[i]));
    return texts;
}

// Lists the slots in the half-open range from lower to upper that have no answer yet, with the
// range clamped to working_. With answers for slots 0 and 2 of four, the range 0 to 4 gives 1 and
// 3; after a reset the list is empty.
std::vector<int> SoftRowAssignmentReads::unresolvedSlots(int lower, int upper) const
{
    std::vector<int> slots;
    for (int slot = std::max(lower, 0); slot < std::min(upper, int(working_.size())); ++slot)
        if (!working_[size_t(slot)])
            slots.push_back(slot);
    return slots;
}

// Slot numbers repeat from preset to preset, so the slot alone does not prove that an answer
// belongs here. The generation, the metadata context and the device ID must all still match the
// request.
bool SoftRowAssignmentReads::lateRecordHolds(const LateSoftRowAssignmentRequest& record, uint8_t replyDeviceID) const
{
    return record.presetGeneration == presetGeneration_ && metadataContext_.isCurrent(record.context) &&
           deviceIDsAgree(record.context.deviceID, replyDeviceID);
}

// Sends the request for one slot. The handlers run later, so each carries the token and slot it
// was made for, and those are checked again before acting.
void SoftRowAssignmentReads::request(const UUID& token, int slot)
{
    if (!pass_.requestIsCurrent(token, slot, presetGeneration_))
        return;
    const PCMProductID product = pass_.target().product;
    const uint8_t device = pass_.target().deviceID;
    std::vector<uint8_t> bytes;
    try {
        bytes = PCM91SysEx::requestSoftRowAssignment(device, product, slot);
    } catch (const std::exception&) {
        // Nothing was sent, so no answer can come: an older record for the slot is dropped and the
        // pass goes on without a retry.
        lateRequests_.erase(slot);
        unconfirmed_.insert(slot);
        context_.log(fmt::format(
            "Could not encode Soft Row Assignment 0x12 slot {}; the unconfirmed slot is hidden in Simple", slot + 1));
        pass_.moveOn(token, slot);
        return;
    }
    // Remembered before sending, so the record is already there if the answer comes after the last
    // attempt has timed out.
    if (const auto context = metadataContext_.forReply(product, device))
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
    // It is unknown whether the message went out, so the pass stops here instead of moving to the
    // next slot, where a further request could mix with this one.
    on.unconfirmed = [this, token, slot](int) {
        pass_.stopUnconfirmed(token, slot,
                              fmt::format("MIDI output did not confirm Soft Row Assignment 0x12 slot {} within {:.2f} "
                                          "s; no later metadata request was sent, and parameters remain read-only. "
                                          "Retry after MIDI output recovers.",
                                          slot + 1, context_.timings().verboseModeCommandTimeout),
                              "Soft Row Assignment send completion timed out; stopped before the next ambiguous "
                              "metadata lane");
    };
    // Asked by the lane while the request is under way: a changed route, another pass or slot, or
    // a new preset generation makes it obsolete.
    on.stillWanted = [this, token, slot] {
        const auto route = discovery_.route();
        return route && link_.routeIsStillSelected(*route) && pass_.requestIsCurrent(token, slot, presetGeneration_);
    };
    const auto& timings = context_.timings();
    auto policy = metadataRequestPolicy(timings, timings.softRowAssignmentRequestTimeout, attempts);
    // A retry waits for the metadata quiet lane, which a late answer restarts.
    policy.waitForQuiet = [this, token](Seconds quiet, std::function<void()> due) {
        host_.waitForQuietReplies(token, quiet, std::move(due));
    };
    pass_.send(std::move(bytes), std::move(policy), std::move(on));
}

// Handles both a failed attempt that will be repeated and the last one. Only the last marks the
// slot unconfirmed and moves the pass on; otherwise the lane itself sends again.
void SoftRowAssignmentReads::attemptFailed(const UUID& token, int slot, int attempt, bool retries,
                                           DeviceRequestLane::Failure failure, const std::string& detail)
{
    if (!pass_.awaits(token, slot)) {
        pass_.lane().close(); // the pass moved on while this attempt was out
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
    // The late record is deliberately left in place here, unlike after a refusal, so an answer
    // that is merely slow can still fill the slot.
    unconfirmed_.insert(slot);
    context_.log(fmt::format("Soft Row Assignment 0x12 slot {} remained unanswered after {} attempts ({}); the "
                             "unconfirmed slot is hidden in Simple",
                             slot + 1, attempts, reason));
    pass_.moveOn(token, slot, true);
}

// Returns true when the reply was consumed, even if it was only logged and ignored, and false when
// it belongs to no request. The awaited slot is tried first, then the late records.
bool SoftRowAssignmentReads::handleReply(const PCMSoftRowAssignment& reply)
{
    const int slot = reply.slot;
    const uint8_t byte = reply.packed();
    if (pass_.answerIsAwaited(reply.header.deviceID, slot, presetGeneration_)) {
        const UUID token = *pass_.token();
        if (!metadataContext_.adoptProductForRemainingRequests(reply.header)) {
            context_.log("Ignored Soft Row assignment without an active effect context");
            return true;
        }
        // An answer while a retry waits drops the retry.
        auto& lane = pass_.lane();
        // Read before the lane is told of the answer, as that call may change its state. An answer
        // during attempt 2, or while attempt 1 waits to be repeated, gives true; a direct answer
        // to attempt 1 gives false.
        const bool afterRetry = lane.attempt() > 1 || lane.phase() == DeviceRequestLane::Phase::waitingToRetry;
        lane.answered();
        lateRequests_.erase(slot);
        working_[size_t(slot)] = byte;
        received_.insert(slot);
        unconfirmed_.erase(slot);
        // Answers of earlier attempts may still be on their way: the next slot waits for quiet.
        pass_.moveOn(token, slot, afterRetry);
        return true;
    }
    // From here the reply is not the awaited one. It counts only if a record for its slot still
    // holds; false lets the caller treat it as a possible front panel change.
    const auto* late = lateRequests_.find(slot);
    if (!late || !lateRecordHolds(*late, reply.header.deviceID) || slot < 0 ||
        size_t(slot) >= host_.presetAssignments().size())
        return false;
    if (!metadataContext_.adoptReplyProduct(reply.header)) {
        context_.log("Ignored late Soft Row assignment without its preset metadata context");
        return true;
    }
    lateRequests_.erase(slot);
    unconfirmed_.erase(slot);
    // After the pass has been reset working_ is empty, so the value then goes to the host alone.
    // While a pass is open it is stored here too, so that finish does not report the slot as
    // unresolved.
    if (size_t(slot) < working_.size()) {
        working_[size_t(slot)] = byte;
        received_.insert(slot);
    }
    host_.confirmLateSlot(slot, byte);
    host_.extendQuietWait(reply.header);
    host_.showStatus(fmt::format("Accepted late Soft Row Assignment 0x12 slot {}", slot + 1));
    context_.log(fmt::format("Accepted late Soft Row Assignment 0x12 slot {} for the current preset", slot + 1));
    return true;
}

// A refusal carries no slot here, so it is charged to the slot currently expected. Returns false
// when no pass is open, no slot is expected or the device ID does not agree, leaving the message
// to others.
bool SoftRowAssignmentReads::takeRefusal(const PCMSysExHeader& header)
{
    if (!pass_.isOpen() || !deviceIDsAgree(pass_.target().deviceID, header.deviceID) || !pass_.expected())
        return false;
    metadataContext_.adoptProductForRemainingRequests(header);
    const int slot = *pass_.expected();
    pass_.lane().answered(); // refused: no retry
    lateRequests_.erase(slot);
    unconfirmed_.insert(slot);
    context_.log(fmt::format("PCM declined Soft Row Assignment 0x12 slot {}; the unconfirmed row is hidden in Simple",
                             slot + 1));
    pass_.moveOn(*pass_.token(), slot, true);
    return true;
}

// Applies the result only if the pass, the discovery and the algorithm still match what was asked
// for. Otherwise the values could land on another effect, so they are dropped and the name reads
// are not started.
void SoftRowAssignmentReads::finish(const UUID& token)
{
    const auto& current = context_.effect();
    if (!pass_.belongsTo(token) || discovery_.token() != token || !current ||
        pass_.target().algorithm != current->algorithmID || working_.size() != size_t(slotCount)) {
        reset(false);
        return;
    }
    // Rebuilt from working_ rather than trusted as gathered, so a slot that a late answer filled
    // in the meantime is not listed.
    const auto unresolved = unresolvedSlots(0, slotCount);
    unconfirmed_ = std::set<int>(unresolved.begin(), unresolved.end());
    const auto changes = host_.applySlots(working_);
    if (!unconfirmed_.empty()) {
        std::vector<int> numbers;
        for (int slot : unconfirmed_)
            numbers.push_back(slot + 1);
        context_.log(fmt::format(
            "PCM did not confirm Soft Row Assignment 0x12 slot(s) {}; unconfirmed rows are hidden in Simple",
            fmt::join(numbers, ", ")));
        host_.showStatus("Soft Row occupancy read continued; unconfirmed Simple rows are hidden");
    }
    if (changes.empty()) {
        if (!received_.empty())
            context_.log(fmt::format("Confirmed {} live Soft Row assignments", received_.size()));
    } else {
        context_.log(fmt::format("Corrected Soft Row from PCM 0x12: {}", fmt::join(changes, ", ")));
    }
    // Keys are taken out before the reset closes the pass, and the name reads begin only after it,
    // so this stage is already closed when the next one starts.
    auto keys = pass_.keys();
    reset(!lateRequests_.empty());
    names_.begin(token, std::move(keys));
}

// Ends the pass and drops its gathered values; safe to reach from finish as well as from the
// pass's own callback.
void SoftRowAssignmentReads::reset(bool ignoresLateReplies)
{
    pass_.close(ignoresLateReplies);
    working_.clear();
    received_.clear();
    // Late records and unconfirmed slots outlive the pass.
}

void SoftRowAssignmentReads::adoptProduct(PCMProductID product)
{
    pass_.adoptProduct(product);
}

// Raising the generation makes requests still under way fail their currency checks, so an answer
// for the previous preset cannot be stored for the new one.
void SoftRowAssignmentReads::forgetPreset(bool ignoresLateReplies)
{
    ++presetGeneration_;
    unconfirmed_.clear();
    lateRequests_.clear();
    reset(ignoresLateReplies);
}

// Gives up all late answers without touching the values already gathered or the preset generation.
void SoftRowAssignmentReads::releaseLateReplies()
{
    lateRequests_.clear();
    pass_.releaseLateReplies();
}

} // namespace ostrel
