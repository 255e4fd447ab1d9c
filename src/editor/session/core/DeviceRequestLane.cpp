/*
 * Runs each request as a small state machine on a shared core. `start` stores the request and
 * makes the first attempt; the outcome of the send then leads to the wait for an answer, to a
 * retry or to the end. A retry passes through the quiet wait and `retryIsDue` back into
 * `sendAttempt`. Handlers may close the lane or start another request while the code that called
 * them is still on the stack, so that code compares the generation it noted before the call with
 * the current one before it goes on.
 */
#include "editor/session/core/DeviceRequestLane.h"

#include "editor/session/core/WatchedSend.h"

#include <functional>
#include <utility>

namespace ostrel {

struct DeviceRequestLane::Core : std::enable_shared_from_this<Core> {
    Core(MainQueue& q, Send s) : queue(q), send(std::move(s)) {}

    MainQueue& queue;
    Send send;
    // Raised by every start and close: the timers of an older request find it moved on.
    uint64_t generation = 0;
    // Counted apart from `generation`, so ending a request through `answered` leaves a pending
    // `afterQuiet` in place.
    uint64_t quietGeneration = 0;
    Phase phase = Phase::idle;
    int attempt = 0;
    Seconds sentAt = 0;
    // Kept for the whole request, because each attempt sends a copy of the same bytes.
    std::vector<uint8_t> request;
    Policy policy;
    Handlers handlers;
    // The attempt on the wire; once `unconfirmed` gave up on it, it waits for a late confirmation
    // until the next request starts or the lane is closed.
    WatchedSend attemptSend;
    WorkItem responseWait;
    WorkItem retryWait;
    WorkItem quietWait;

    void cancelTimers()
    {
        // Only an open send is forgotten here: one already given up as unconfirmed goes on waiting
        // for its late confirmation.
        if (attemptSend.isOpen())
            attemptSend.forget();
        responseWait.cancel();
        retryWait.cancel();
    }

    void drop()
    {
        ++generation;
        cancelTimers();
        phase = Phase::idle;
    }

    void sendAttempt()
    {
        // On a first attempt the phase is still idle while `sending` runs, so the generation is
        // what shows that the handler closed the lane or started anew.
        const uint64_t mine = generation;
        const int thisAttempt = attempt;
        if (handlers.sending)
            handlers.sending(thisAttempt);
        if (generation != mine)
            return; // the handler dropped or replaced the request
        phase = Phase::sending;
        sentAt = queue.now();
        std::weak_ptr<Core> weak = weak_from_this();
        WatchedSend::Handlers on;
        on.answered = [weak](const MIDISendResult& result) {
            if (auto self = weak.lock())
                self->sendCompleted(result);
        };
        on.unconfirmed = [weak] {
            if (auto self = weak.lock())
                self->sendWasNotConfirmed();
        };
        // Captures the handler and the attempt number by value, so a late confirmation is reported
        // with the attempt it belongs to, whatever the core holds by then.
        if (handlers.confirmedLate)
            on.late = [late = handlers.confirmedLate, thisAttempt](const MIDISendResult& result) {
                late(thisAttempt, result);
            };
        auto done = attemptSend.watch(
            [&queue = queue](Seconds delay, std::function<void()> work) { queue.asyncAfter(delay, std::move(work)); },
            policy.sendConfirmationTimeout, std::move(on));
        if (policy.answerWait == AnswerWait::fromSend)
            waitForAnswer();
        // The output may confirm at once, on another thread or from inside this call: the answer
        // is always taken on the main queue, after this request is fully set up.
        send(request, [done = std::move(done), &queue = queue](const MIDISendResult& result) {
            queue.async([done, result] { done(result); });
        });
    }

    void sendCompleted(const MIDISendResult& result)
    {
        if (result.failed()) {
            attemptFailed(Failure::sendFailed, result.errorDescription());
            return;
        }
        if (policy.answerWait == AnswerWait::none) {
            // Copied out before the call, because the handler may start the next request, which
            // replaces `handlers` while this one is still running.
            const auto sent = handlers.sent;
            const int sentAttempt = attempt;
            drop();
            if (sent)
                sent(sentAttempt);
            return;
        }
        // With `fromSend` the answer timer has been running since the send and is not armed again
        // here.
        phase = Phase::awaitingAnswer;
        if (policy.answerWait == AnswerWait::fromConfirmedSend)
            waitForAnswer();
        if (handlers.sent)
            handlers.sent(attempt);
    }

    void waitForAnswer()
    {
        const uint64_t mine = generation;
        std::weak_ptr<Core> weak = weak_from_this();
        // Retries keep the same generation, so an earlier attempt's timer is stopped by
        // `cancelTimers`, not by the generation check. `sending` counts as waiting too, since with
        // `fromSend` the deadline can pass before the output confirms.
        responseWait = queue.asyncAfter(policy.responseTimeout, [weak, mine] {
            if (auto self = weak.lock(); self && self->generation == mine &&
                                         (self->phase == Phase::awaitingAnswer || self->phase == Phase::sending))
                self->attemptFailed(Failure::responseTimedOut, "response timed out");
        });
    }

    void sendWasNotConfirmed()
    {
        const auto unconfirmed = handlers.unconfirmed;
        const int failedAttempt = attempt;
        drop();
        if (unconfirmed)
            unconfirmed(failedAttempt);
    }

    void attemptFailed(Failure failure, const std::string& reason)
    {
        // With `attempts` at 3, failures of attempts 1 and 2 lead to a retry and the failure of
        // attempt 3 ends the request. `retriesFailedSends` affects refused sends only; time-outs
        // are still retried.
        const bool retry =
            attempt < policy.attempts && (failure != Failure::sendFailed || policy.retriesFailedSends);
        const int failedAttempt = attempt;
        if (!retry) {
            const auto failed = handlers.failed;
            drop();
            if (failed)
                failed(failedAttempt, failure, reason);
            return;
        }
        cancelTimers();
        phase = Phase::waitingToRetry;
        const uint64_t mine = generation;
        std::weak_ptr<Core> weak = weak_from_this();
        auto due = [weak, mine] {
            if (auto self = weak.lock())
                self->retryIsDue(mine);
        };
        if (handlers.retrying)
            handlers.retrying(failedAttempt, failure, reason);
        if (mine != generation || phase != Phase::waitingToRetry)
            return; // the handler ended or replaced the request
        if (policy.waitForQuiet)
            policy.waitForQuiet(policy.quietBeforeRetry, std::move(due));
        else
            retryWait = queue.asyncAfter(policy.quietBeforeRetry, std::move(due));
    }

    void retryIsDue(uint64_t mine)
    {
        // An owner keeping the quiet wait may call `due` after the request ended, or again once
        // the next attempt is out; both calls stop here.
        if (mine != generation || phase != Phase::waitingToRetry)
            return;
        // `stillWanted` may itself start another request, so the drop below happens only if the
        // generation is unchanged.
        if (handlers.stillWanted && !handlers.stillWanted()) {
            if (mine == generation)
                drop();
            return;
        }
        if (mine != generation)
            return;
        ++attempt;
        sendAttempt();
    }
};

DeviceRequestLane::DeviceRequestLane(MainQueue& queue, Send send)
    : core_(std::make_shared<Core>(queue, std::move(send)))
{
}

DeviceRequestLane::~DeviceRequestLane()
{
    // A running callback can keep the core alive beyond this point; the raised generation stops it
    // from carrying on with the request.
    core_->drop();
    core_->quietWait.cancel();
}

void DeviceRequestLane::start(std::vector<uint8_t> request, Policy policy, Handlers handlers)
{
    auto& c = *core_;
    c.drop();
    // `drop` spares a send that waits for a late confirmation; a new request ends that wait as
    // well.
    c.attemptSend.forget();
    c.quietWait.cancel();
    ++c.quietGeneration;
    c.request = std::move(request);
    c.policy = policy;
    // Zero or a negative count still gives one attempt.
    c.policy.attempts = std::max(policy.attempts, 1);
    c.handlers = std::move(handlers);
    c.attempt = 1;
    c.sendAttempt();
}

bool DeviceRequestLane::answered()
{
    // An answer also counts while the send is unconfirmed or a retry is pending, and then cancels
    // that retry.
    if (core_->phase == Phase::idle)
        return false;
    core_->drop();
    return true;
}

void DeviceRequestLane::close()
{
    core_->drop();
    core_->attemptSend.forget();
    core_->quietWait.cancel();
    ++core_->quietGeneration;
}

void DeviceRequestLane::afterQuiet(Seconds delay, std::function<void()> then)
{
    auto& c = *core_;
    c.quietWait.cancel();
    // Each call replaces the one before: only the newest `then` finds its number still current.
    const uint64_t mine = ++c.quietGeneration;
    std::weak_ptr<Core> weak = core_;
    c.quietWait = c.queue.asyncAfter(delay, [weak, mine, then = std::move(then)] {
        if (auto self = weak.lock(); self && self->quietGeneration == mine && then)
            then();
    });
}

DeviceRequestLane::Phase DeviceRequestLane::phase() const
{
    return core_->phase;
}

bool DeviceRequestLane::awaitsLateConfirmation() const
{
    return core_->attemptSend.awaitsLateAnswer();
}

int DeviceRequestLane::attempt() const
{
    return core_->attempt;
}

Seconds DeviceRequestLane::attemptSentAt() const
{
    return core_->sentAt;
}

} // namespace ostrel
