/*
 * Steps one metadata pass through its numbered requests, using a discovery token, a request count
 * and the index now expected. open asks the owner for request 0 through steps_.request, and send
 * puts the bytes on the pass's own lane. Once a request settles, moveOn clears the expected index
 * and schedules next, which sets the following index or finishes the pass. Delayed callbacks carry
 * the token and index they were made for, so one left from another token does nothing.
 */
#include "editor/session/metadata/MetadataPass.h"

#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataRequestPolicy.h"

#include <utility>

namespace ostrel {

MetadataPass::MetadataPass(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                           const MetadataDiscovery& discovery, Pacing pacing, Steps steps)
    : context_(context), link_(link), host_(host), discovery_(discovery), pacing_(pacing), steps_(std::move(steps)),
      lane_(queue, metadataSendThrough(link))
{
}

void MetadataPass::open(const UUID& token, Target target, int count, std::vector<PCMParameterKey> keys)
{
    token_ = token;
    target_ = target;
    count_ = count;
    keys_ = std::move(keys);
    // With nothing to ask, finish runs before open returns, with the token already set, so the
    // owner's callback sees an open pass.
    if (count_ <= 0) {
        steps_.finish(token);
        return;
    }
    expected_ = 0;
    steps_.request(token, 0);
}

void MetadataPass::close(bool ignoresLateReplies)
{
    token_.reset();
    lane_.close();
    count_ = 0;
    expected_.reset();
    target_ = {};
    keys_.clear();
    if (ignoresLateReplies) {
        // With a response timeout of 2 s and an interval of 0.5 s, a pass closed at 100 s refuses
        // late answers until 102.5 s.
        const auto& timings = context_.timings();
        ignoreLateUntil_ = context_.now() + timings.*pacing_.responseTimeout + timings.*pacing_.interval;
    }
}

bool MetadataPass::algorithmHolds() const
{
    const auto& current = context_.effect();
    // Without an edited effect the check holds just for a pass that was opened without an
    // algorithm.
    return current ? target_.algorithm == current->algorithmID : !target_.algorithm;
}

bool MetadataPass::requestIsCurrent(const UUID& token, int index, std::optional<uint64_t> presetGeneration)
{
    const auto discovery = discovery_.token();
    const bool current = token_ == token && discovery == token && expected_ == index && index >= 0 && index < count_ &&
                         target_.presetGeneration == presetGeneration && algorithmHolds();
    // A wrong index, preset or algorithm merely refuses this request. The reset is kept for a pass
    // that still carries this token while the discovery has moved to another.
    if (!current && token_ == token && discovery != token)
        steps_.reset(false);
    return current;
}

void MetadataPass::send(std::vector<uint8_t> request, DeviceRequestLane::Policy policy,
                        DeviceRequestLane::Handlers handlers)
{
    lane_.start(std::move(request), std::move(policy), std::move(handlers));
}

bool MetadataPass::awaits(const UUID& token, int index) const
{
    return token_ == token && discovery_.token() == token && expected_ == index;
}

bool MetadataPass::answerIsAwaited(uint8_t deviceID, int index, std::optional<uint64_t> presetGeneration) const
{
    // The index is checked against the count as well as the expected one, so an answer numbered
    // past the end is refused.
    if (!token_ || discovery_.token() != token_ || expected_ != index || index < 0 || index >= count_ ||
        !deviceIDsAgree(target_.deviceID, deviceID) || target_.presetGeneration != presetGeneration)
        return false;
    const auto route = discovery_.route();
    return route && link_.routeIsStillSelected(*route) && algorithmHolds();
}

void MetadataPass::moveOn(const UUID& token, int index, bool afterQuiet)
{
    if (token_ != token || expected_ != index)
        return;
    lane_.close();
    // An empty index marks the request as settled: a second moveOn for it returns early, and next
    // takes it as leave to go on.
    expected_.reset();
    const auto& timings = context_.timings();
    if (afterQuiet) {
        // The metadata quiet lane: a late answer or Failure restarts the wait.
        host_.waitForQuietReplies(token, timings.parameterSpecificationResponseDrainDelay,
                                  [this, token, index] { next(token, index); });
    } else if (pacing_.finishesAtLastAnswer && index + 1 >= count_) {
        steps_.finish(token);
    } else {
        context_.after(timings.*pacing_.interval, [this, token, index] { next(token, index); });
    }
}

void MetadataPass::next(const UUID& token, int index)
{
    // Another way on (a duplicate answer, a new pass) got there first.
    if (token_ != token || expected_)
        return;
    const int following = index + 1;
    if (following < count_) {
        expected_ = following;
        steps_.request(token, following);
    } else {
        steps_.finish(token);
    }
}

void MetadataPass::stopUnconfirmed(const UUID& token, int index, const std::string& status, const std::string& line)
{
    if (!awaits(token, index))
        return;
    steps_.reset(true);
    host_.stopForUnconfirmedSend(token, status, line);
}

void MetadataPass::adoptProduct(PCMProductID product)
{
    if (token_)
        target_.product = product;
}

bool MetadataPass::mayStillBeAnswered(Seconds now, bool lateRequestsOpen) const
{
    return token_ || lane_.phase() == DeviceRequestLane::Phase::sending || lateRequestsOpen || now < ignoreLateUntil_;
}

} // namespace ostrel
