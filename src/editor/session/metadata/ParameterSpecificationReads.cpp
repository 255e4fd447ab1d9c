/*
 * Reads parameter specifications (0x16) from the device one key at a time, as one pass within a
 * metadata discovery. A pass begins after a delay, skips what is already known, and sends the next
 * request once the current one is answered, refused or failed; an unconfirmed send stops it. At
 * the end it tells the discovery's waiter whether all was read and goes on to the display texts or
 * closes the discovery. The discovery's token ties each delayed step to its pass, so steps left
 * over from an earlier discovery do nothing. Results, failures and late keys outlive the pass, so
 * a late answer can still repair a failed key.
 */
#include "editor/session/metadata/ParameterSpecificationReads.h"

#include "editor/session/core/RawParameterValueText.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace ostrel {

namespace {

// Builds the status line for one failed key. The count covers the unresolved keys so far, this one
// included when the caller has recorded the failure first; it selects the singular or plural
// ending. Whether the discovery continues decides if the user is told to retry.
std::string failureText(const PCMParameterKey& key, size_t unresolvedCount, bool discoveryContinues,
                        const MetadataSpecificationRequestFailure& failure)
{
    const std::string label = parameterAddressText(key.type, key.offset);
    std::string tail;
    if (discoveryContinues)
        tail = unresolvedCount == 1
                   ? "This parameter remains read-only; metadata discovery will continue."
                   : fmt::format("{} parameters remain read-only; metadata discovery will continue.", unresolvedCount);
    else
        tail = unresolvedCount == 1 ? "This parameter remains read-only; no later metadata request was sent. Retry "
                                      "after MIDI output recovers."
                                    : fmt::format("{} parameters remain read-only; no later metadata request was sent. "
                                                  "Retry after MIDI output recovers.",
                                                  unresolvedCount);
    using Kind = MetadataSpecificationRequestFailure::Kind;
    switch (failure.kind) {
    case Kind::responseTimedOut:
        return fmt::format("PCM did not answer Parameter Specification 0x16 for {} within {:.2f} s. {}", label,
                           failure.wait, tail);
    case Kind::sendFailed:
        return "MIDI output rejected Parameter Specification 0x16 for " + label + " (" + failure.message +
               "); no PCM response timeout was claimed. " + tail;
    case Kind::sendConfirmationTimedOut:
        return fmt::format("MIDI output did not confirm Parameter Specification 0x16 for {} within {:.2f} s; no PCM "
                           "response timeout was claimed. {}",
                           label, failure.wait, tail);
    case Kind::encodingFailed:
        return "Could not encode Parameter Specification 0x16 for " + label + " (" + failure.message +
               "); the request was not sent and no PCM response timeout was claimed. " + tail;
    // Leaves the switch for the shared return below, which words an invalid answer.
    case Kind::invalidResponse: break;
    }
    return "PCM returned invalid Parameter Specification 0x16 for " + label + " (" + failure.message + "). " + tail;
}

} // namespace

// The bare reason without the parameter's address or advice, for callers that name the parameter
// themselves, such as the log line in requestFailed.
std::string MetadataSpecificationRequestFailure::reasonText() const
{
    switch (kind) {
    case Kind::responseTimedOut: return fmt::format("response did not arrive within {:.2f} s", wait);
    case Kind::sendFailed: return "request send failed: " + message;
    case Kind::sendConfirmationTimedOut: return fmt::format("send confirmation did not arrive within {:.2f} s", wait);
    case Kind::encodingFailed: return "request could not be encoded: " + message;
    case Kind::invalidResponse: break;
    }
    return "invalid response: " + message;
}

// Orders by type first, then offset: 1:0, 0:5, 0:2 becomes 0:2, 0:5, 1:0. The argument is a copy,
// so the caller's list keeps its order unless it is moved in.
std::vector<PCMParameterKey> sortedParameterKeys(std::vector<PCMParameterKey> keys)
{
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return std::tie(a.type, a.offset) < std::tie(b.type, b.offset); });
    return keys;
}

// The pass drives the work through these callbacks: it calls request for each index, finish after
// the last one and reset when it is closed. They capture this object, which therefore has to stay
// in place while the pass lives.
ParameterSpecificationReads::ParameterSpecificationReads(SessionContext& context, DeviceLink& link, MetadataHost& host,
                                                         MainQueue& queue, Around around)
    : context_(context), link_(link), host_(host), around_(around),
      pass_(context, link, host, queue, around.discovery,
            {.interval = &EditorSessionTimings::parameterSpecificationRequestInterval,
             .responseTimeout = &EditorSessionTimings::parameterMetadataResponseTimeout},
            {.request = [this](const UUID& token, int index) { request(token, index); },
             .finish = [this](const UUID& token) { finish(token); },
             .reset = [this](bool) { reset(); }})
{
}

// The discovery may close or be replaced during the delay, so the token is compared when the timer
// fires; the keys travel with the closure because the caller's list may be gone by then.
void ParameterSpecificationReads::schedule(const UUID& token, std::vector<PCMParameterKey> keys)
{
    context_.after(context_.timings().parameterSpecificationDiscoveryDelay, [this, token, keys = std::move(keys)] {
        if (around_.discovery.token() == token)
            begin(token, keys);
    });
}

void ParameterSpecificationReads::begin(const UUID& token, const std::vector<PCMParameterKey>& keys)
{
    if (around_.discovery.token() != token)
        return;
    // Has to come before the loop: when the slot context has changed, this call takes the old
    // context's refused slots out of resolved_, and the loop then asks for them again.
    const auto remembered = rememberedUnsupportedOptionalKeys();
    KeySet skipped;
    std::vector<PCMParameterKey> asked;
    for (const auto& key : keys) {
        if (remembered.count(key)) {
            // A slot refused earlier in this context is not asked for, yet counts as resolved;
            // otherwise hasRead could not report a complete pass.
            skipped.insert(key);
            resolved_.insert(key);
        } else if (!resolved_.count(key) || failures_.count(key)) {
            // Keys without a result are asked for, and so are keys with a recorded failure. A
            // resolved key without a failure is left out, so a repeated pass asks only for what is
            // open.
            asked.push_back(key);
        }
    }
    passRemembered_ = std::move(skipped);
    passNewRejections_.clear();
    active_ = true;
    // The context this pass asks in is kept for answers that come after their request has ended.
    // Without a route the earlier context stays as it is.
    if (const auto route = around_.discovery.route())
        lateContext_ = around_.metadataContext.forReply(route->product, route->deviceID);
    timedOut_.clear();
    // Counted before the list is moved into the call, since the order in which arguments are
    // evaluated is not fixed.
    const int count = int(asked.size());
    pass_.open(token, {}, count, std::move(asked));
}

// Sends the request for one index of the pass. A call for another token, for an index that is not
// the expected one, or without a route is dropped without a trace.
void ParameterSpecificationReads::request(const UUID& token, int index)
{
    const auto route = around_.discovery.route();
    if (!pass_.belongsTo(token) || around_.discovery.token() != token || pass_.expected() != index || !route)
        return;
    // Checked before each request, so a changed destination ends the discovery instead of sending
    // the remaining keys to another device.
    if (!link_.routeIsStillSelected(*route)) {
        routeChanged(token);
        return;
    }
    const PCMParameterKey key = pass_.keys().at(size_t(index));
    std::vector<uint8_t> bytes;
    try {
        const auto type = pcmParameterTypeFromRaw(key.type);
        if (!type)
            throw std::invalid_argument(fmt::format("parameter type {} is not a PCM parameter type", key.type));
        bytes = PCM91SysEx::requestParameterSpecification(route->deviceID, route->product, *type, key.offset);
    } catch (const std::exception& error) {
        // Failing to encode costs this key alone: the failure is recorded and the pass moves on.
        // Nothing was sent, so the key is not added to the late keys here.
        const auto failure = MetadataSpecificationRequestFailure::encodingFailed(error.what());
        // Recorded before the status text is built, because that text counts timedOut_ and has to
        // include this key.
        recordFailure(key, failure);
        host_.publishStatus(failureText(key, timedOut_.size(), true, failure));
        context_.log(fmt::format("Parameter metadata request was not encoded for {}:{}: {}", key.type, key.offset,
                                 error.what()));
        pass_.moveOn(token, index);
        return;
    }
    // Entered before the send and kept when the request fails, which is what lets acceptsLateReply
    // recognise the answer after the pass has gone on.
    lateKeys_.insert(key);
    const auto& timings = context_.timings();
    DeviceRequestLane::Handlers on;
    // The wait is copied into the handler, so the failure text names the limit this request was
    // given.
    on.failed = [this, token, index, wait = timings.parameterMetadataResponseTimeout](
                    int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (failure == DeviceRequestLane::Failure::sendFailed) {
            context_.log("Parameter metadata request failed: " + detail);
            requestFailed(token, index, MetadataSpecificationRequestFailure::sendFailed(detail));
        } else {
            requestFailed(token, index, MetadataSpecificationRequestFailure::responseTimedOut(wait));
        }
    };
    // Kept apart from the failures above, because an unconfirmed send stops the pass while a
    // failed one goes on to the next key.
    on.unconfirmed = [this, token, index](int) { sendUnconfirmed(token, index); };
    // The wait for the answer starts when the bytes are on the wire, never before.
    pass_.send(std::move(bytes), metadataRequestPolicy(timings, timings.parameterMetadataResponseTimeout, 1),
               std::move(on));
}

// Ends the asking part of the pass: the log and the catalogue are brought up to date at once, but
// the conclusion waits for the drain delay.
void ParameterSpecificationReads::finish(const UUID& token)
{
    const auto route = around_.discovery.route();
    if (!pass_.belongsTo(token) || around_.discovery.token() != token || !route)
        return;
    if (!link_.routeIsStillSelected(*route)) {
        routeChanged(token);
        return;
    }
    logSkippedOptionalSlots();
    // Precedes conclude, which judges the pass by the specifications the catalogue holds.
    around_.catalog.rebuild();
    // The specification pass covers progress from 0 to 0.58; settle scales its steps to the same
    // share, so the bar does not jump back here.
    host_.setProgress(0.58);
    context_.after(context_.timings().parameterSpecificationResponseDrainDelay, [this, token] {
        // The discovery may have ended during the drain; active_ is then left alone, since it may
        // already belong to a newer pass.
        if (around_.discovery.token() != token)
            return;
        active_ = false;
        conclude(token);
    });
}

void ParameterSpecificationReads::routeChanged(const UUID& token)
{
    around_.discovery.close(token);
    host_.publishStatus("Offline catalog · MIDI destination changed");
}

// Judges the finished pass, reports the verdict to the waiter and continues.
void ParameterSpecificationReads::conclude(const UUID& token)
{
    if (around_.discovery.token() != token)
        return;
    const auto stale = host_.staleContext();
    if (stale)
        context_.log("Parameter metadata context is not current after 0x16 pass · " + *stale);
    // One recorded failure, one key without a result, an empty catalogue or a stale context is
    // enough to make the pass incomplete. Such a pass still goes on from whatever ranges it has.
    const bool complete = !stale && !around_.catalog.specifications().empty() && hasRead(host_.allParameterKeys());
    around_.discovery.resolveWaiter(token, complete);
    // Looked at again because the waiter has been told in between; the token may no longer own the
    // discovery.
    if (around_.discovery.token() == token)
        goOnFromRanges(token);
}

// Chooses the next stage. With the device's own values the display texts are read and the
// discovery stays open for that. With local values the ranges alone complete the metadata, because
// a 0x17 text belongs to an exact value. Without usable ranges the discovery closes on the offline
// catalogue.
void ParameterSpecificationReads::goOnFromRanges(const UUID& token)
{
    if (around_.discovery.token() != token)
        return;
    const std::string unanswered = "Using offline catalog · PCM did not answer metadata requests";
    if (around_.displayTexts.valuesAreTheDevicesOwn()) {
        // No active key with a specification means there is nothing to ask a text for, so this
        // case falls through to the offline message below.
        if (auto keys = around_.catalog.activeSpecifiedKeys(); !keys.empty()) {
            host_.publishStatus("Reading the PCM display values…");
            host_.readDisplayTexts(token, sortedParameterKeys(std::move(keys)));
            return;
        }
        const std::string text = withIncompleteReads(unanswered);
        around_.discovery.close(token);
        host_.setProgress(0);
        host_.publishStatus(text);
        return;
    }
    // Local values and no specification at all: progress returns to 0 and the context is not
    // marked completed.
    if (around_.catalog.specifications().empty()) {
        around_.discovery.close(token);
        host_.setProgress(0);
        host_.publishStatus(unanswered);
        return;
    }
    const auto unavailable = host_.softRowDisplaysUnavailable();
    const std::string base =
        unavailable ? "Parameter ranges loaded; " + *unavailable + " · display values wait for synchronization"
                    : "Parameter ranges loaded; display values wait for PCM synchronization";
    around_.metadataContext.markCompleted();
    around_.discovery.close(token);
    host_.setProgress(1.0);
    around_.displayTexts.schedulePublication();
    host_.publishStatus(withIncompleteReads(base));
    context_.log(
        "Loaded 0x16/0x24 metadata without querying value-dependent 0x17 labels for an unsynchronized local effect");
}

// Appends what is still missing to a status text, joined by dots: first the unconfirmed Soft Row
// slots, then the failed specifications. With nothing missing the text comes back unchanged.
std::string ParameterSpecificationReads::withIncompleteReads(const std::string& text) const
{
    std::vector<std::string> parts{text};
    if (const auto unconfirmed = host_.unconfirmedSoftRowSlots(); !unconfirmed.empty()) {
        std::vector<int> numbers;
        // Slots count from 0 inside and from 1 for the user: slots 0 and 3 are shown as 1 and 4.
        for (int slot : unconfirmed)
            numbers.push_back(slot + 1);
        parts.push_back(
            fmt::format("0x12 incomplete · unconfirmed Simple slot(s) {} hidden", fmt::join(numbers, ", ")));
    }
    if (auto summary = failureSummary())
        parts.push_back(*summary);
    return fmt::format("{}", fmt::join(parts, " · "));
}

// The key whose answer the pass is waiting for. It is empty between requests as well, because an
// expected index alone does not count without an open lane; the range check keeps the lookup below
// within the list.
std::optional<PCMParameterKey> ParameterSpecificationReads::awaitedKey() const
{
    const auto& index = pass_.expected();
    if (!index || !pass_.lane().isOpen() || size_t(*index) >= pass_.keys().size())
        return std::nullopt;
    return pass_.keys()[size_t(*index)];
}

// True for the answer to the open request, and only while the pass is active and its route is
// still selected.
bool ParameterSpecificationReads::awaits(const PCMParameterKey& key, uint8_t deviceID) const
{
    const auto route = around_.discovery.route();
    return active_ && around_.discovery.token() && awaitedKey() == key && route && link_.routeIsStillSelected(*route) &&
           deviceIDsAgree(route->deviceID, deviceID);
}

// Needs no running pass: the key must have been asked for without an answer so far, and the
// context it was asked in must still be current. An answer from another device or for an earlier
// sound fails here.
bool ParameterSpecificationReads::acceptsLateReply(const PCMParameterKey& key, uint8_t deviceID) const
{
    return lateContext_ && lateKeys_.count(key) && around_.metadataContext.isCurrent(*lateContext_) &&
           deviceIDsAgree(lateContext_->deviceID, deviceID);
}

// Takes an answer either for the awaited key or as a late one; both update the results and the
// catalogue, but only the first moves the pass on.
void ParameterSpecificationReads::handleReply(const PCMParameterSpecification& reply)
{
    const PCMParameterKey key{rawValue(reply.type), reply.offset};
    const auto route = around_.discovery.route();
    const bool inPass = around_.discovery.token() && around_.discovery.expectsCurrentAlgorithm() && route &&
                        link_.routeIsStillSelected(*route) && awaitedKey() == key &&
                        deviceIDsAgree(route->deviceID, reply.header.deviceID);
    if (!inPass && !acceptsLateReply(key, reply.header.deviceID)) {
        context_.log("Ignored Parameter Specification 0x16 outside its algorithm/device/route request context");
        return;
    }
    if (!around_.metadataContext.adoptProductForRemainingRequests(reply.header)) {
        context_.log("Ignored parameter specification without an active effect context");
        return;
    }
    // An answer overrides an earlier timeout or refusal, so a late one can remove the last failure
    // and let hasRead succeed.
    resolved_.insert(key);
    timedOut_.erase(key);
    failures_.erase(key);
    // The refused slots belong to the context they were collected in; under another context they
    // say nothing about this key and are left alone.
    if (around_.metadataContext.optionalSlotContext() == unsupportedContext_) {
        unsupportedOptional_.erase(key);
        passRemembered_.erase(key);
        passNewRejections_.erase(key);
    }
    // One answer per request: a duplicate arriving after this is ignored unless the key is asked
    // for again.
    lateKeys_.erase(key);
    // Applied before settle, which moves the pass on and may bring it to its end.
    around_.catalog.apply(reply);
    if (inPass) {
        settle(key, false);
        return;
    }
    host_.publishStatus(withIncompleteReads("Accepted a late Parameter Specification 0x16 · live range updated"));
    context_.log(fmt::format("Accepted late Parameter Specification 0x16 for {}:{}", key.type, key.offset));
}

// A refusal is matched to whatever key is awaited at the moment, as no key is passed along. True
// means it was an optional slot that may be unknown to the device; false covers both a refused
// required slot and a refusal nobody awaited here.
bool ParameterSpecificationReads::takeRefusal()
{
    return settle(std::nullopt, true);
}

// Closes the awaited request with an answer or a refusal, records the outcome and moves on. An
// answer for a key other than the awaited one changes nothing. The result is true only for a
// refused optional slot.
bool ParameterSpecificationReads::settle(const std::optional<PCMParameterKey>& answered, bool declined)
{
    const auto awaited = awaitedKey();
    const auto& token = pass_.token();
    if (!active_ || !token || around_.discovery.token() != token || !awaited || (answered && *answered != *awaited))
        return false;
    // Token, index and key are taken as copies before the lane is ended and the pass moves on,
    // since both change what the pass reports as awaited.
    const UUID owner = *token;
    const int index = *pass_.expected();
    const PCMParameterKey key = *awaited;
    pass_.lane().answered();
    bool claimed = false;
    const auto resolve = [&] {
        resolved_.insert(key);
        timedOut_.erase(key);
        failures_.erase(key);
    };
    if (!declined) {
        resolve();
    } else {
        std::optional<uint8_t> algorithm = around_.discovery.expectedAlgorithm();
        // The edited effect stands in when the discovery expects no particular algorithm; with
        // neither, the slot cannot be looked up and the refusal counts as a failure.
        if (!algorithm && context_.effect())
            algorithm = context_.effect()->algorithmID;
        const auto type = pcmParameterTypeFromRaw(key.type);
        if (algorithm && type && host_.isPlaceholder(*algorithm, *type, key.offset)) {
            // A slot the device map lists as unused: the PCM may well not know it.
            if (around_.metadataContext.optionalSlotContext()) {
                // Called for its effect, not its result: it empties the set if that belongs to
                // another context, so the key inserted next is remembered for the current one.
                rememberedUnsupportedOptionalKeys();
                if (unsupportedOptional_.insert(key).second)
                    passNewRejections_.insert(key);
            }
            // Has to follow the call above, which may remove this very key from resolved_ when the
            // context has changed.
            resolve();
            host_.publishStatus("Reading PCM metadata · unsupported optional slots are being remembered");
            claimed = true;
        } else {
            const auto failure =
                MetadataSpecificationRequestFailure::invalidResponse("PCM declined a required mapped parameter slot");
            // An earlier result for a required slot no longer counts once the device refuses it;
            // together with the recorded failure this makes a later pass ask again.
            resolved_.erase(key);
            recordFailure(key, failure);
            host_.publishStatus(failureText(key, timedOut_.size(), true, failure));
            context_.log(
                fmt::format("PCM declined required Parameter Specification 0x16 {}:{}; it was not cached or skipped",
                            key.type, key.offset));
        }
    }
    const size_t count = pass_.keys().size();
    // Progress is reported after every eighth key and after the last. With 20 keys that is at
    // indexes 7, 15 and 19; index 7 gives 8 / 20 * 0.58 = 0.232.
    if (count > 0 && (index % 8 == 7 || size_t(index) + 1 == count))
        host_.setProgress(double(index + 1) / double(count) * 0.58);
    // A refusal may have followed earlier attempts' answers: the next key waits for the quiet lane.
    pass_.moveOn(owner, index, !answered);
    return claimed;
}

// For failures noticed outside the lane, which know no index: they are charged to the awaited key,
// and nothing happens when none is awaited.
void ParameterSpecificationReads::awaitedRequestFailed(const MetadataSpecificationRequestFailure& failure)
{
    if (const auto token = pass_.token(); token && pass_.expected() && awaitedKey())
        requestFailed(*token, *pass_.expected(), failure);
}

void ParameterSpecificationReads::requestFailed(const UUID& token, int index,
                                                const MetadataSpecificationRequestFailure& failure)
{
    // A failure reported twice, or after the pass has moved on, stops here and cannot skip a key.
    if (!pass_.awaits(token, index))
        return;
    pass_.lane().answered(); // a Failure reply ends the request as an answer would
    const PCMParameterKey key = pass_.keys().at(size_t(index));
    recordFailure(key, failure);
    host_.publishStatus(failureText(key, timedOut_.size(), true, failure));
    context_.log(
        fmt::format("Parameter Specification 0x16 {}:{} unavailable: {}", key.type, key.offset, failure.reasonText()));
    // The key stays among the late keys: its answer is still taken while the context holds.
    pass_.moveOn(token, index, true);
}

// Ends the whole pass, unlike requestFailed: it is not known whether the bytes went out, so the
// next request must not follow them.
void ParameterSpecificationReads::sendUnconfirmed(const UUID& token, int index)
{
    if (!pass_.awaits(token, index))
        return;
    // From here on awaits and settle no longer take an answer for this pass; the key stays among
    // the late keys.
    active_ = false;
    const auto failure =
        MetadataSpecificationRequestFailure::sendConfirmationTimedOut(context_.timings().verboseModeCommandTimeout);
    const PCMParameterKey key = pass_.keys().at(size_t(index));
    recordFailure(key, failure);
    // Ranges read before the stop are brought into the catalogue here, because finish will not run
    // for this pass.
    around_.catalog.rebuild();
    pass_.stopUnconfirmed(
        token, index, failureText(key, timedOut_.size(), false, failure),
        "Parameter Specification send completion timed out; stopped before the next ambiguous metadata lane");
}

// Despite its name, timedOut_ takes every kind of failure. It serves as the count for the status
// texts and is cleared with the pass, while failures_ keeps the reasons beyond it.
void ParameterSpecificationReads::recordFailure(const PCMParameterKey& key,
                                                const MetadataSpecificationRequestFailure& failure)
{
    timedOut_.insert(key);
    failures_[key] = failure;
}

// Leaves resolved_, failures_ and the late keys in place, so the summary can still be built and
// late answers taken after the pass has closed.
void ParameterSpecificationReads::reset()
{
    pass_.close(false);
    active_ = false;
    timedOut_.clear();
}

// The refused optional slots are kept: in the same context the next begin skips them and marks
// them as resolved again.
void ParameterSpecificationReads::forgetResults()
{
    forgetLateReplies();
    failures_.clear();
    resolved_.clear();
}

void ParameterSpecificationReads::forgetLateReplies()
{
    lateContext_.reset();
    lateKeys_.clear();
}

// Carries the late keys over to the new context instead of dropping them. A late context other
// than the given one, or none, stays as it is.
void ParameterSpecificationReads::renameLateContext(const LiveParameterMetadataContext& from,
                                                    const LiveParameterMetadataContext& to)
{
    if (lateContext_ == from)
        lateContext_ = to;
}

// Any recorded failure makes this false, even for a key outside the given list. An empty list
// counts as read when there is no failure.
bool ParameterSpecificationReads::hasRead(const std::vector<PCMParameterKey>& keys) const
{
    return failures_.empty() &&
           std::all_of(keys.begin(), keys.end(), [this](const auto& key) { return resolved_.count(key) > 0; });
}

// Returns the refused slots only while the context they were collected in still holds; otherwise
// it starts an empty set for the current context.
ParameterSpecificationReads::KeySet ParameterSpecificationReads::rememberedUnsupportedOptionalKeys()
{
    const auto now = around_.metadataContext.optionalSlotContext();
    if (now == unsupportedContext_)
        return unsupportedOptional_;
    // These keys counted as resolved because of a refusal, not a specification, so another context
    // has to ask for them afresh.
    for (const auto& key : unsupportedOptional_)
        resolved_.erase(key);
    unsupportedContext_ = now;
    unsupportedOptional_.clear();
    return {};
}

// Separates slots known before the pass from those refused during it: 3 remembered and 2 new are
// logged as 5 skipped. With neither, nothing is logged.
void ParameterSpecificationReads::logSkippedOptionalSlots()
{
    const size_t remembered = passRemembered_.size();
    const size_t declined = passNewRejections_.size();
    const auto& effect = context_.effect();
    const std::string algorithm = effect ? std::to_string(effect->algorithmID) : "unknown";
    if (remembered == 0 && declined > 0)
        context_.log(fmt::format("PCM declined {} unsupported optional Parameter Specification slot(s) for algorithm "
                                 "{}; they will be skipped on this route",
                                 declined, algorithm));
    else if (remembered > 0 && declined > 0)
        context_.log(fmt::format("Skipped {} unsupported optional Parameter Specification slot(s) for algorithm {} "
                                 "({} remembered, {} newly declined)",
                                 remembered + declined, algorithm, remembered, declined));
    else if (remembered > 0)
        context_.log(
            fmt::format("Skipped {} remembered unsupported optional Parameter Specification slot(s) for algorithm {}",
                        remembered, algorithm));
    // Emptied after logging, so the same slots are not reported a second time.
    passRemembered_.clear();
    passNewRejections_.clear();
}

// Condenses all failures into one status part, or none when there are no failures. Keys are sorted
// first, since the wording should not depend on the order of the map.
std::optional<std::string> ParameterSpecificationReads::summarize(const Failures& failures)
{
    if (failures.empty())
        return std::nullopt;
    std::vector<PCMParameterKey> keys;
    for (const auto& [key, failure] : failures)
        keys.push_back(key);
    keys = sortedParameterKeys(std::move(keys));
    std::vector<std::string> labels;
    // At most four keys are named: six failures give four labels and "+2 more".
    for (size_t i = 0; i < keys.size() && i < 4; ++i)
        labels.push_back(fmt::format("Type {}:{}", keys[i].type, keys[i].offset));
    std::string list = fmt::format("{}", fmt::join(labels, ", "));
    if (keys.size() > 4)
        list += fmt::format(", +{} more", keys.size() - 4);

    using Kind = MetadataSpecificationRequestFailure::Kind;
    std::optional<double> responseWait, confirmationWait;
    bool rejected = false, unencoded = false;
    for (const auto& [key, failure] : failures) {
        // Only the longest wait of each kind is reported: timeouts after 0.50 and 0.80 s appear as
        // 0.80 s.
        if (failure.kind == Kind::responseTimedOut)
            responseWait = std::max(responseWait.value_or(failure.wait), failure.wait);
        else if (failure.kind == Kind::sendConfirmationTimedOut)
            confirmationWait = std::max(confirmationWait.value_or(failure.wait), failure.wait);
        rejected = rejected || failure.kind == Kind::sendFailed;
        unencoded = unencoded || failure.kind == Kind::encodingFailed;
    }
    std::vector<std::string> reasons;
    if (responseWait)
        reasons.push_back(fmt::format("PCM response wait {:.2f} s", *responseWait));
    if (confirmationWait)
        reasons.push_back(fmt::format("MIDI confirmation wait {:.2f} s", *confirmationWait));
    if (rejected)
        reasons.push_back("MIDI output rejection");
    if (unencoded)
        reasons.push_back("request encoding failure");
    // Reached when every failure is an invalid response, the one kind that sets none of the
    // reasons above.
    if (reasons.empty())
        reasons.push_back("request unavailable");
    return fmt::format("0x16 incomplete · {} read-only parameter(s): {} · {} · metadata discovery continued; late "
                       "replies remain accepted",
                       failures.size(), list, fmt::join(reasons, ", "));
}

} // namespace ostrel
