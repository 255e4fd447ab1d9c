/*
 * Sends a list of scalar messages one at a time, keeping a minimum spacing between sends and a
 * time limit on each. Both entry points build a shared List and arm its pacing timer; tick() sends
 * the next message, and completed() or watchdog() closes it. The next tick comes from the pacing
 * timer or from a late completion, whichever finds the link free and the slot over. The lists
 * share no state, so several can run side by side. A list that was superseded, failed or finished
 * is marked stopped, and callbacks that still arrive for it do nothing.
 */
#include "editor/session/transitions/PacedScalarSend.h"

#include <algorithm>
#include <utility>

namespace ostrel {

// The state of one send. The timer and completion lambdas hold it by shared pointer, so a late
// callback still finds it and can read `stopped`.
struct PacedScalarSend::List {
    std::vector<ComparisonSnapshotMorphMessage> messages;
    // Index of the next message to send; while one is out, that message is at nextIndex - 1.
    size_t nextIndex = 0;
    double slot = 0;
    bool inFlight = false;
    bool stopped = false;
    std::optional<Seconds> lastSendAt;
    // 0 means that no message is out. Ids are counted up from 1, so a late completion cannot match
    // an idle list.
    uint64_t currentMessageID = 0;
    uint64_t lastMessageID = 0;
    WorkItem pacingTimer;
    std::optional<uint64_t> watchdogMessageID;
    std::optional<Seconds> watchdogDeadline;
    WorkItem watchdogTimer;
    std::shared_ptr<const ScalarFadeFrameHandlers> on;
    std::function<void()> finished;

    // Without an isCurrent handler the list counts as current until it stops.
    bool isCurrent() const { return !on->isCurrent || on->isCurrent(); }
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

PacedScalarSend::PacedScalarSend(SessionContext& context, TransitionsHost& host, ScalarFades& fades)
    : context_(context), host_(host), fades_(fades)
{
}

void PacedScalarSend::sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame,
                                ScalarFadeFrameHandlers handlers)
{
    if (!handlers.isCurrent())
        return;
    const int rounds = plan.timing.rounds;
    // The last frame has fraction 1 and so is the exact target: with 4 rounds, frame 1 is 0.25 of
    // the way and frame 4 is 1.0. A plan with 1 round goes straight to the target.
    const PCMEffect frameEffect =
        fades_.frameEffect(std::min(double(frame) / std::max(rounds, 1), 1.0), plan.start, plan.target, plan.allowed);
    // The last frame is compared with the start rather than with the previous frame, so it carries
    // every changed value again, whatever the frames in between left behind.
    const PCMEffect& base = frame >= rounds ? plan.start : previous;
    std::vector<ComparisonSnapshotMorphMessage> messages;
    try {
        messages = host_.frameMessages(base, frameEffect, plan.products, plan.allowed, plan.forceAll, plan.everyControl);
    } catch (const std::exception& error) {
        return handlers.unencodable(error.what());
    }
    const Seconds frameStart = context_.now();
    // The handlers are moved after the encoding, because the catch branch above still needs them.
    // The lambda below keeps its own copy of the messages for frameSent, which runs after the list
    // is done.
    auto on = std::make_shared<const ScalarFadeFrameHandlers>(std::move(handlers));
    start(messages, plan.timing.messageInterval, on,
          [on, frameEffect, frameStart, messages] { on->frameSent(frameEffect, frameStart, messages); });
}

void PacedScalarSend::sendMessages(std::vector<ComparisonSnapshotMorphMessage> messages, double interval,
                                   ScalarFadeFrameHandlers handlers, std::function<void()> finished)
{
    if (handlers.isCurrent && !handlers.isCurrent())
        return;
    start(std::move(messages), interval, std::make_shared<const ScalarFadeFrameHandlers>(std::move(handlers)),
          std::move(finished));
}

void PacedScalarSend::start(std::vector<ComparisonSnapshotMorphMessage> messages, double interval,
                            std::shared_ptr<const ScalarFadeFrameHandlers> handlers, std::function<void()> finished)
{
    // Nothing to send counts as sent: finished() then runs before start() returns.
    if (messages.empty())
        return finished();
    auto list = std::make_shared<List>();
    list->messages = std::move(messages);
    list->slot = std::max(interval, EditorSessionPacing::scalarMessageSlotFloor);
    list->on = std::move(handlers);
    list->finished = std::move(finished);
    armPacing(list, 0);
}

void PacedScalarSend::armPacing(const ListPointer& list, double delay)
{
    list->pacingTimer.cancel();
    list->pacingTimer = context_.afterCancellable(delay, [this, list] { tick(list); });
}

void PacedScalarSend::tick(const ListPointer& list)
{
    if (list->stopped)
        return list->stop();
    if (list->inFlight)
        return; // its completion continues the list
    if (!list->isCurrent())
        return list->stop();
    if (list->nextIndex >= list->messages.size())
        return;
    const Seconds now = context_.now();
    if (list->lastSendAt) {
        // If 5 ms of a 12 ms slot have passed, the timer is armed again for the other 7 ms. The
        // rounding allowance keeps a timer that fires a hair early from arming itself for a tiny
        // rest.
        const double elapsed = std::max(now - *list->lastSendAt, 0.0);
        if (elapsed + EditorSessionPacing::scalarSlotClockRounding < list->slot)
            return armPacing(list, list->slot - elapsed);
    }
    const ComparisonSnapshotMorphMessage message = list->messages[list->nextIndex++];
    // The state is set before the send, since the completion may run inside the send call and must
    // find this message as the current one.
    list->inFlight = true;
    const uint64_t id = ++list->lastMessageID;
    list->currentMessageID = id;
    if (list->on->sender)
        fades_.armWatchdog(*list->on->sender);
    if (list->on->willSend)
        list->on->willSend(message);
    // Stays false while the send call is running, which lets completed() tell a completion inside
    // that call from a later one.
    auto sendReturned = std::make_shared<bool>(false);
    const bool last = list->nextIndex >= list->messages.size();
    host_.sendScalarMessage(message.data, last,
                            [this, list, id, sendReturned](const std::optional<std::string>& error) {
                                completed(list, id, *sendReturned, error);
                            });
    *sendReturned = true;
    list->lastSendAt = context_.now();
    // A message that completed inside the call has already cleared these and needs no watchdog.
    if (list->inFlight && list->currentMessageID == id) {
        const double timeout = std::max(context_.timings().scalarMessageCompletionTimeout, 1e-6);
        list->watchdogMessageID = id;
        list->watchdogDeadline = *list->lastSendAt + timeout;
        list->watchdogTimer.cancel();
        list->watchdogTimer = context_.afterCancellable(timeout, [this, list] { watchdog(list); });
    }
    // Armed even if the list ended inside the send call; tick() then meets `stopped` and cancels
    // the timers.
    armPacing(list, list->slot);
}

void PacedScalarSend::completed(const ListPointer& list, uint64_t messageID, bool sendReturned,
                                const std::optional<std::string>& error)
{
    if (list->stopped || messageID != list->currentMessageID)
        return; // after a watchdog failure or a stop
    const ComparisonSnapshotMorphMessage& message = list->messages[list->nextIndex - 1];
    list->currentMessageID = 0;
    list->inFlight = false;
    list->watchdogMessageID.reset();
    list->watchdogDeadline.reset();
    list->watchdogTimer.cancel();
    if (list->on->sender)
        fades_.endWatchdog(*list->on->sender);
    // The handler decides whether the list goes on, even after an error. It may also end its
    // transition, so isCurrent is asked again afterwards.
    const bool goesOn = list->on->messageCompleted(message, error, error.has_value());
    if (!goesOn || !list->isCurrent())
        return list->stop();
    if (list->nextIndex >= list->messages.size()) {
        // The list is stopped before finished() runs, because that callback may start the next
        // frame.
        list->stop();
        return list->finished();
    }
    if (!sendReturned)
        return; // completed inside the send call: the pacing timer sends the next one
    // Completed after 20 ms of a 12 ms slot, the list goes on here, as the pacing timer has
    // already fired and left without arming again. Completed after 5 ms, it waits for the timer,
    // which is still to fire.
    const Seconds now = context_.now();
    if (list->lastSendAt && *list->lastSendAt <= now && now - *list->lastSendAt >= list->slot)
        tick(list);
}

void PacedScalarSend::watchdog(const ListPointer& list)
{
    if (list->stopped || !list->watchdogDeadline)
        return;
    const Seconds now = context_.now();
    if (now < *list->watchdogDeadline) {
        // Fired early: wait for the rest of the window.
        list->watchdogTimer =
            context_.afterCancellable(*list->watchdogDeadline - now, [this, list] { watchdog(list); });
        return;
    }
    // The deadline counts just for the message it was set for, and while that message is still
    // out.
    if (!list->watchdogMessageID || *list->watchdogMessageID != list->currentMessageID || !list->inFlight)
        return;
    const ComparisonSnapshotMorphMessage message = list->messages[list->nextIndex - 1];
    list->currentMessageID = 0;
    list->inFlight = false;
    list->watchdogMessageID.reset();
    list->watchdogDeadline.reset();
    if (list->on->sender)
        fades_.endWatchdog(*list->on->sender);
    // The answer is not used: after a timeout the list stops whatever the handler returns.
    list->on->messageCompleted(message, "MIDI did not complete " + message.label + " within the scalar send window",
                               true);
    list->stop();
}

} // namespace ostrel
