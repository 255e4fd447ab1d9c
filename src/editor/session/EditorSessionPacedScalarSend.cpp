/*
 * Builds the messages of one fade frame and sends them as a list with its own pacing and watchdog.
 * The tick sends a message, its completion reports the result, and whichever of completion and
 * pacing timer comes later leads to the next tick. Timers and callbacks share ownership of the
 * list but hold the session weakly, so a list does not keep the session alive. Message IDs tie a
 * completion or a watchdog to the message in flight, and late events are dropped. The finished
 * handler runs only after the last message has completed and the list is still current.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

// One frame's scalar messages go out one at a time: a message leaves only when the previous one
// has completed and its slot on the link has passed, and one that never completes fails the frame
// after the scalar send window. Several lists may run at once; a superseded one stops itself.

namespace ostrel {

namespace {

// In seconds; a paced list never uses a shorter slot.
constexpr double minimumSlot = 0.001;

// State of one running list. nextIndex is advanced before a message is sent, so the message in
// flight is the one at nextIndex - 1.
struct PacedScalarList {
    std::vector<ComparisonSnapshotMorphMessage> messages;
    size_t nextIndex = 0;
    double slot = 0;
    bool immediate = false;
    bool inFlight = false;
    bool stopped = false;
    // The time at which the last send call returned; empty until the first message has gone out.
    std::optional<Seconds> lastSendAt;
    // Zero means that no message is awaited. IDs are counted up before use, so the first one is 1.
    uint64_t currentMessageID = 0;
    uint64_t lastMessageID = 0;
    WorkItem pacingTimer;
    std::optional<uint64_t> watchdogMessageID;
    std::optional<Seconds> watchdogDeadline;
    WorkItem watchdogTimer;
    std::function<bool()> isCurrent;
    std::function<void(const ComparisonSnapshotMorphMessage&)> willSend;
    EditorSession::PacedScalarMessageCompleted messageCompleted;
    std::function<void()> finished;

    // Ends the list without calling finished. Clearing the current ID and the timers makes later
    // completions and timer calls return early, and stopping twice changes nothing.
    void stop()
    {
        stopped = true;
        inFlight = false;
        currentMessageID = 0;
        watchdogMessageID.reset();
        watchdogDeadline.reset();
        pacingTimer.cancel();
        watchdogTimer.cancel();
    }
};

} // namespace

struct EditorSession::PacedScalarSend {
    static void tick(const std::weak_ptr<EditorSession>& weak, const std::shared_ptr<PacedScalarList>& list);
    static void completed(const std::weak_ptr<EditorSession>& weak, const std::shared_ptr<PacedScalarList>& list,
                          uint64_t messageID, bool sendReturned, const MIDISendResult& result);
    static void watchdog(const std::weak_ptr<EditorSession>& weak, const std::shared_ptr<PacedScalarList>& list);
    // A list has one pacing timer; the old one is cancelled first, so two ticks are not waiting at
    // once.
    static void armPacing(EditorSession& session, const std::weak_ptr<EditorSession>& weak,
                          const std::shared_ptr<PacedScalarList>& list, double delay)
    {
        list->pacingTimer.cancel();
        list->pacingTimer = session.mainQueue().asyncAfter(delay, [weak, list] { tick(weak, list); });
    }
};

// Sends at most one message itself. It is called by the pacing timer and by completions, so it has
// to check whether the list may send at all.
void EditorSession::PacedScalarSend::tick(const std::weak_ptr<EditorSession>& weak,
                                          const std::shared_ptr<PacedScalarList>& list)
{
    auto self = weak.lock();
    if (!self || list->stopped)
        return list->stop();
    if (list->inFlight)
        return; // its completion continues the list
    if (list->isCurrent && !list->isCurrent())
        return list->stop();
    // All messages have been sent; the completion of the last one ends the list.
    if (list->nextIndex >= list->messages.size())
        return;
    const Seconds now = self->mainQueue().now();
    if (!list->immediate && list->lastSendAt) {
        // A clock that has gone back counts as no time passed, so the wait is at most one slot.
        const double elapsed = std::max(now - *list->lastSendAt, 0.0);
        // A slot short by no more than a rounding error of the clock's sums has passed: waiting
        // for it would re-arm a timer too short to move the clock, and never send.
        constexpr double clockRounding = 1e-9;
        // With a slot of 0.010 s and 0.004 s gone, the timer is armed for the remaining 0.006 s.
        if (elapsed + clockRounding < list->slot)
            return armPacing(*self, weak, list, list->slot - elapsed);
    }
    // The index, the flag and the ID are all set before the send, because the completion may run
    // inside the send call and even start the next tick from there.
    const ComparisonSnapshotMorphMessage message = list->messages[list->nextIndex++];
    list->inFlight = true;
    const uint64_t id = ++list->lastMessageID;
    list->currentMessageID = id;
    if (list->willSend)
        list->willSend(message);
    // Shared with the completion, which reads it to learn whether it is running inside the send
    // call or after it.
    auto sendReturned = std::make_shared<bool>(false);
    const bool last = list->nextIndex >= list->messages.size();
    self->transport->sendPacedScalar(message.data, last, [weak, list, id, sendReturned](const MIDISendResult& r) {
        completed(weak, list, id, *sendReturned, r);
    });
    *sendReturned = true;
    list->lastSendAt = self->mainQueue().now();
    // A message completed inside the call needs no watchdog, and in an immediate list another
    // message may already be the current one.
    if (list->inFlight && list->currentMessageID == id) {
        const double timeout = self->timings.scalarMessageCompletionTimeout;
        list->watchdogMessageID = id;
        list->watchdogDeadline = *list->lastSendAt + std::max(timeout, 1e-6);
        list->watchdogTimer.cancel();
        list->watchdogTimer =
            self->mainQueue().asyncAfter(std::max(timeout, 1e-6), [weak, list] { watchdog(weak, list); });
    }
    // The timer is armed even while the message is in flight. If it fires before the completion,
    // tick returns and the completion sends the next message.
    if (!list->immediate)
        armPacing(*self, weak, list, list->slot);
}

// Takes the result of one message and decides how the list goes on. The callback's return value
// rules even after a failed message: true continues, false stops the list.
void EditorSession::PacedScalarSend::completed(const std::weak_ptr<EditorSession>& weak,
                                               const std::shared_ptr<PacedScalarList>& list, uint64_t messageID,
                                               bool sendReturned, const MIDISendResult& result)
{
    if (list->stopped || messageID != list->currentMessageID)
        return; // after a watchdog failure or a stop
    const ComparisonSnapshotMorphMessage& message = list->messages[list->nextIndex - 1];
    // The message is closed before the callback runs, so its watchdog can no longer report it as
    // well.
    list->currentMessageID = 0;
    list->inFlight = false;
    list->watchdogMessageID.reset();
    list->watchdogDeadline.reset();
    list->watchdogTimer.cancel();
    const bool failed = result.failed();
    const bool goesOn = list->messageCompleted(
        message, failed ? std::optional<std::string>(result.errorDescription()) : std::nullopt, failed);
    if (!goesOn || (list->isCurrent && !list->isCurrent()))
        return list->stop();
    if (list->nextIndex >= list->messages.size()) {
        // Stopped before finished is called, so that handler may start another list while this one
        // is already at rest.
        list->stop();
        if (list->finished)
            list->finished();
        return;
    }
    auto self = weak.lock();
    if (!self)
        return list->stop();
    if (list->immediate)
        return tick(weak, list);
    if (!sendReturned)
        return; // completed inside the send call: the pacing timer sends the next one
    const Seconds now = self->mainQueue().now();
    if (list->lastSendAt && *list->lastSendAt <= now) {
        // With a slot of 0.010 s, a completion after 0.012 s sends the next message at once; after
        // 0.004 s it leaves that to the pacing timer.
        if (now - *list->lastSendAt >= list->slot)
            tick(weak, list);
    } else if (list->slot == 0) {
        tick(weak, list);
    }
}

// Fails the message that has not completed by its deadline. The real completion, should it still
// come, is refused because the list is stopped.
void EditorSession::PacedScalarSend::watchdog(const std::weak_ptr<EditorSession>& weak,
                                              const std::shared_ptr<PacedScalarList>& list)
{
    auto self = weak.lock();
    if (!self || list->stopped || !list->watchdogDeadline)
        return;
    const Seconds now = self->mainQueue().now();
    if (now < *list->watchdogDeadline) {
        // Fired early: wait for the rest of the window.
        list->watchdogTimer = self->mainQueue().asyncAfter(*list->watchdogDeadline - now,
                                                           [weak, list] { watchdog(weak, list); });
        return;
    }
    // The message being watched has completed in the meantime, so there is nothing to fail.
    if (!list->watchdogMessageID || *list->watchdogMessageID != list->currentMessageID || !list->inFlight)
        return;
    const ComparisonSnapshotMorphMessage message = list->messages[list->nextIndex - 1];
    list->currentMessageID = 0;
    list->inFlight = false;
    list->watchdogMessageID.reset();
    list->watchdogDeadline.reset();
    // The return value is not used: after a missing completion the list stops in any case, and
    // finished is not called.
    list->messageCompleted(message, "MIDI did not complete " + message.label + " within the scalar send window", true);
    list->stop();
}

// Sends messages from startIndex onward. A start outside the list, which includes an empty list,
// counts as finished and calls the handler before returning.
void EditorSession::startPacedScalarSend(std::vector<ComparisonSnapshotMorphMessage> messages, int startIndex,
                                         double interval, bool immediate, std::function<bool()> isCurrent,
                                         std::function<void(const ComparisonSnapshotMorphMessage&)> willSend,
                                         PacedScalarMessageCompleted messageCompleted, std::function<void()> finished)
{
    if (startIndex < 0 || size_t(startIndex) >= messages.size()) {
        if (finished)
            finished();
        return;
    }
    auto list = std::make_shared<PacedScalarList>();
    list->messages = std::move(messages);
    list->nextIndex = size_t(startIndex);
    list->immediate = immediate;
    // An interval of 0.005 s is kept, while 0.0004 s becomes 0.001 s. An interval that is not a
    // number fails the comparison and also gives 0.001 s.
    list->slot = immediate ? 0.0 : std::max(interval >= minimumSlot ? interval : minimumSlot, minimumSlot);
    list->isCurrent = std::move(isCurrent);
    list->willSend = std::move(willSend);
    list->messageCompleted = std::move(messageCompleted);
    list->finished = std::move(finished);
    const std::weak_ptr<EditorSession> weak = weak_from_this();
    // An immediate list sends its first message within this call; a paced one starts from the main
    // queue.
    if (immediate)
        PacedScalarSend::tick(weak, list);
    else
        PacedScalarSend::armPacing(*this, weak, list, 0);
}

// Works out the effect at this frame's point of the fade and sends what differs. If a frame has no
// messages, frameSent is called before this method returns.
void EditorSession::sendScalarFadeFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame,
                                        ScalarFadeFrameHandlers handlers)
{
    if (!handlers.isCurrent())
        return;
    const int rounds = plan.timing.rounds;
    // Frame 3 of 12 gives 0.25, and a frame past the last stays at 1. With zero rounds the
    // division uses 1 instead.
    const PCMEffect frameEffect = fades_.frameEffect(std::min(double(frame) / std::max(rounds, 1), 1.0), plan.start,
                                                        plan.target, plan.allowed);
    // The last frame is built against the start of the fade and not the frame before it, so it
    // covers the whole change and not just the final step.
    const PCMEffect& base = frame >= rounds ? plan.start : previous;
    std::vector<ComparisonSnapshotMorphMessage> messages;
    try {
        messages = scalarFadeFrameMessages(base, frameEffect, plan.products, plan.allowed, plan.forceAll);
    } catch (const std::exception& error) {
        return handlers.unencodable(error.what());
    }
    const Seconds frameStart = mainQueue().now();
    const std::weak_ptr<EditorSession> weak = weak_from_this();
    // The handlers are moved only after encoding has succeeded, since the failure path above still
    // uses them. The callbacks then share one copy.
    auto shared = std::make_shared<const ScalarFadeFrameHandlers>(std::move(handlers));
    std::function<void(const ComparisonSnapshotMorphMessage&)> willSend;
    // Without a sender the function stays empty, and tick skips it.
    if (shared->sender)
        willSend = [weak, shared](const ComparisonSnapshotMorphMessage&) {
            if (auto self = weak.lock())
                self->fades_.armWatchdog(*shared->sender);
        };
    startPacedScalarSend(
        messages, 0, plan.timing.messageInterval, false,
        [weak, shared] {
            auto self = weak.lock();
            return self && shared->isCurrent();
        },
        std::move(willSend),
        [weak, shared](const ComparisonSnapshotMorphMessage& message, const std::optional<std::string>& error,
                       bool failed) {
            auto self = weak.lock();
            // With the session gone, false stops the list instead of sending on.
            if (!self)
                return false;
            if (shared->sender)
                self->fades_.endWatchdog(*shared->sender);
            return shared->messageCompleted(message, error, failed);
        },
        [weak, shared, frameEffect, frameStart, messages] {
            if (auto self = weak.lock())
                shared->frameSent(frameEffect, frameStart, messages);
        });
}

} // namespace ostrel
