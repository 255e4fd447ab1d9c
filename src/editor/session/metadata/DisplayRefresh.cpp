/*
 * Asks the device for the display texts of parameter values, either for one key after a change or
 * for a list of keys in turn. Single keys go through refreshLater, which keeps the newest value
 * per key and arms one timer; when it fires, deferDuringRead calls refresh or postpones again.
 * Lists run as a batch through continueBatch, which sends one request and is resumed by
 * batchSendSettled after the send settles and a gap has passed. Timers and batches are not
 * cancelled directly: each carries a token or route callback, and one that no longer matches makes
 * the late call do nothing.
 */
#include "editor/session/metadata/DisplayRefresh.h"

#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "protocol/PCM91SysEx.h"

#include <algorithm>
#include <stdexcept>

namespace ostrel {

namespace {

VerboseSuppressionRoute routeOf(const ParameterDisplayTarget& target)
{
    return {target.product, target.deviceID, target.sourceID, target.destinationID};
}

} // namespace

DisplayRefresh::DisplayRefresh(SessionContext& context, DeviceLink& link, MetadataHost& host,
                               ParameterDisplayReads& displays, const ParameterDisplayTexts& texts,
                               const MetadataDiscovery& discovery)
    : context_(context), link_(link), host_(host), discovery_(discovery), displays_(displays), texts_(texts)
{
}

// The result tells the caller what to do with the value. True means not now, so it is still to be
// asked for; false means nothing is left to schedule, as when the map has the text or a request
// was handed on; none means it cannot be asked for at all, for instance without a sound or a
// destination.
std::optional<bool> DisplayRefresh::refresh(uint8_t type, int offset, const PCMParameterValue& value)
{
    const auto parameterType = pcmParameterTypeFromRaw(type);
    const auto& current = context_.effect();
    if (!current)
        return std::nullopt;
    if (host_.hasOfflineText(type, offset, value))
        return false; // the device map's text stands: nothing is asked of the device
    if (!parameterType || !texts_.valuesAreTheDevicesOwn())
        return std::nullopt;
    const PCMParameterKey key{type, offset};
    // Nothing is stored on this path, unlike the settle case below. It is the caller that must
    // keep the value, as deferDuringRead does when it gets true.
    if (host_.wireIsBusy() || displays_.isDraining(key))
        return true;
    if (host_.remainingPostWriteSettle(key) > 0) {
        // This arms the timer itself. When deferDuringRead is the caller, its own schedule call
        // afterwards finds the new token and returns.
        refreshLater(key, value);
        return true;
    }
    const auto address = host_.displayAddress();
    if (!address || !link_.hasDestination())
        return std::nullopt;
    if (const auto pending = displays_.memory().expectsAnyLabel(current->algorithmID, key)) {
        // An outstanding request covers this one only if all three parts agree: one for low byte
        // 10 does not serve a value with low byte 11, even with the same tempo mode and high byte.
        if (pending->tempoMode == value.tempoMode && pending->lowByte == value.lowByte &&
            pending->highByte == value.highByte)
            return false;
        displays_.retire(*pending, key);
        return false;
    }
    std::vector<uint8_t> request;
    try {
        // The request is encoded before `prepare` is called, so one that cannot be encoded leaves
        // no prepared read behind.
        request = PCM91SysEx::requestParameterDisplay(address->second, address->first, *parameterType, offset);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto prepared = displays_.prepare(*parameterType, offset, value);
    if (!prepared)
        return false;
    displays_.send(std::move(request), *prepared, [this](const MIDISendResult& result) {
        if (result.failed())
            context_.log("Parameter Display request failed: " + result.errorDescription());
    });
    return false;
}

void DisplayRefresh::refreshLater(const PCMParameterKey& key, const PCMParameterValue& value)
{
    // Only the newest value is kept. If 10, 11 and 12 arrive before the timer fires, a single
    // attempt is made, for 12.
    pending_[key] = value;
    schedule(key);
}

void DisplayRefresh::schedule(const PCMParameterKey& key)
{
    if (!pending_.count(key) || tokens_.count(key))
        return; // nothing to ask for, or the armed timer takes the newest value
    const double throttle = std::max(context_.timings().parameterDisplayRefreshThrottleInterval,
                                     EditorSessionPacing::displayRefreshThrottleFloor);
    double delay = throttle;
    // Time since the last attempt counts towards the throttle: with a throttle of 0.2 s and an
    // attempt 0.05 s ago, 0.15 s remain. A key without an earlier attempt waits the full throttle,
    // and a longer post-write settle extends either delay.
    if (auto last = lastAttemptAt_.find(key); last != lastAttemptAt_.end())
        delay = std::max(0.0, throttle - (context_.now() - last->second));
    const UUID token = context_.makeToken();
    tokens_[key] = token;
    delay = std::max(delay, host_.remainingPostWriteSettle(key));
    context_.after(delay, [this, key, token] { deferDuringRead(key, token); });
}

// Runs when a key's timer fires. A timer whose token was cleared by stop, or replaced since, ends
// here without touching the pending value.
void DisplayRefresh::deferDuringRead(const PCMParameterKey& key, const UUID& token)
{
    const auto it = tokens_.find(key);
    if (it == tokens_.end() || it->second != token)
        return;
    // The token has to go before any of the schedule calls below, since schedule takes a present
    // token for an armed timer and would not arm another.
    tokens_.erase(it);
    const auto pending = pending_.find(key);
    if (pending == pending_.end())
        return;
    if (host_.replyHeavyReadRuns()) {
        context_.log("Deferred parameter-display refresh during a reply-heavy PCM read");
        schedule(key);
        return;
    }
    // The attempt is noted before refresh runs, so that a result of true re-arms the timer with a
    // fresh throttle interval.
    lastAttemptAt_[key] = context_.now();
    // A copy is needed because refresh may write this key's entry in `pending_` through
    // refreshLater.
    const PCMParameterValue value = pending->second;
    // Only true keeps the value pending. False and none both compare unequal to true, so the entry
    // is dropped in either case.
    if (refresh(key.type, key.offset, value) == true)
        schedule(key);
    else
        pending_.erase(key);
}

// Asks for the texts of the keys the Soft Row shows. It does nothing while a discovery runs, and a
// route passed in takes precedence over the selected target.
void DisplayRefresh::requestPriority(std::optional<VerboseSuppressionRoute> route)
{
    if (!texts_.valuesAreTheDevicesOwn() || discovery_.isRunning() || !context_.effect() || !link_.hasDestination())
        return;
    auto keys = host_.softRowKeys();
    if (keys.empty())
        return;
    requestPriority(std::move(keys), route ? ParameterDisplayTarget{route->product, route->deviceID, route->sourceID,
                                                                    route->destinationID}
                                           : host_.selectedTarget());
}

void DisplayRefresh::requestPriority(std::vector<PCMParameterKey> keys, const ParameterDisplayTarget& target)
{
    // A newer batch replaces this one; the route it was asked on must stay selected.
    const UUID token = context_.makeToken();
    // Storing the new token is what ends an older batch: its route callback then gives none at its
    // next check.
    priorityToken_ = token;
    auto batch = std::make_shared<ParameterDisplayBatch>();
    batch->keys = std::move(keys);
    batch->gap = EditorSessionPacing::displayRefreshPriorityBatchGap;
    batch->route = [this, token, route = routeOf(target)] {
        return priorityToken_ == token ? std::optional(route) : std::nullopt;
    };
    // The token is cleared only if it is still this batch's own, so an older batch that ends late
    // cannot stop a newer one.
    const auto end = [this, token] {
        if (priorityToken_ == token)
            priorityToken_.reset();
    };
    // No `sendFailed` is set for these batches, so after a failed send they carry on with the next
    // key.
    batch->finished = end;
    batch->unencodable = [end](const PCMParameterKey&) { end(); };
    continueBatch(std::move(batch), 0);
}

void DisplayRefresh::refreshAfterFade(const std::vector<PCMParameterKey>& keys)
{
    // Repeated keys are dropped and the order of first appearance is kept: A, B, A becomes A, B.
    std::vector<PCMParameterKey> unique;
    for (const auto& key : keys)
        if (std::find(unique.begin(), unique.end(), key) == unique.end())
            unique.push_back(key);
    if (unique.empty())
        return;
    const UUID token = context_.makeToken();
    fadeToken_ = token;
    // Algorithm and target are recorded now and compared after the delay, so that keys of one
    // sound are not asked for once another algorithm or route is in use.
    const auto& effect = context_.effect();
    const std::optional<uint8_t> algorithm = effect ? std::optional<uint8_t>(effect->algorithmID) : std::nullopt;
    const auto target = host_.selectedTarget();
    context_.after(std::max(context_.timings().parameterDisplayPostWriteSettleDelay, 0.0),
                   [this, token, algorithm, target, unique] { requestAfterFade(token, algorithm, target, unique); });
}

void DisplayRefresh::requestAfterFade(const UUID& token, std::optional<uint8_t> expectedAlgorithm,
                                      const ParameterDisplayTarget& target, const std::vector<PCMParameterKey>& keys)
{
    if (fadeToken_ != token)
        return;
    const auto& effect = context_.effect();
    const std::optional<uint8_t> algorithm = effect ? std::optional<uint8_t>(effect->algorithmID) : std::nullopt;
    if (algorithm != expectedAlgorithm || !link_.routeIsStillSelected(routeOf(target)))
        return;
    fadeToken_.reset();
    requestPriority(keys, target);
}

void DisplayRefresh::run(std::shared_ptr<const ParameterDisplayBatch> batch)
{
    continueBatch(std::move(batch), 0);
}

void DisplayRefresh::continueBatch(std::shared_ptr<const ParameterDisplayBatch> batch, size_t index)
{
    // Keys whose text needs no request are passed over at once.
    for (; index <= batch->keys.size(); ++index) {
        // The route is checked before each key and once more before `finished`, which is why the
        // loop also runs with index equal to the key count. An empty list therefore goes straight
        // to `finished` if its route holds.
        const auto route = batch->route();
        if (!route)
            return;
        if (!link_.routeIsStillSelected(*route)) {
            if (batch->routeChanged)
                batch->routeChanged();
            return;
        }
        if (index == batch->keys.size()) {
            batch->finished();
            return;
        }
        const PCMParameterKey& key = batch->keys[index];
        const auto type = pcmParameterTypeFromRaw(key.type);
        std::vector<uint8_t> request;
        try {
            // Throwing here sends an unknown type down the same path as an encoding failure:
            // `unencodable` is called and the batch ends.
            if (!type)
                throw std::invalid_argument("parameter type");
            request = PCM91SysEx::requestParameterDisplay(route->deviceID, route->product, *type, key.offset);
        } catch (const std::exception&) {
            batch->unencodable(key);
            return;
        }
        const auto prepared = displays_.prepare(*type, key.offset, std::nullopt);
        // A key that needs no request still counts as a step, so progress goes on, but it costs no
        // gap.
        if (!prepared) {
            if (batch->stepped)
                batch->stepped(index);
            continue;
        }
        // One call sends at most one request and then returns. The callback holds the batch, which
        // keeps it alive until the send settles and the next key is due.
        displays_.send(std::move(request), *prepared,
                       [this, batch, index](const MIDISendResult& result) { batchSendSettled(batch, index, result); });
        return;
    }
}

void DisplayRefresh::batchSendSettled(std::shared_ptr<const ParameterDisplayBatch> batch, size_t index,
                                      const MIDISendResult& result)
{
    // The send settles later, so ownership is tested again before any of the batch's callbacks may
    // run.
    if (!batch->route())
        return; // the batch was replaced or its discovery ended meanwhile
    if (result.failed() && batch->sendFailed) {
        batch->sendFailed(result);
        return;
    }
    if (batch->stepped)
        batch->stepped(index);
    context_.after(batch->gap, [this, batch, index] { continueBatch(batch, index + 1); });
}

// Armed timers still fire but find no token. A request waiting after a fade is left standing, as
// only reset clears its token, and a batch started through `run` goes on until its own route
// callback gives none.
void DisplayRefresh::stop()
{
    priorityToken_.reset();
    tokens_.clear();
    pending_.clear();
    lastAttemptAt_.clear();
}

void DisplayRefresh::reset()
{
    stop();
    fadeToken_.reset();
}

} // namespace ostrel
