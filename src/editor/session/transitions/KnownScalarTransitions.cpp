/*
 * Carries a scalar transition from its first frame to its patches as a chain of callbacks, with
 * pending_ as the single record of what is running. start fills pending_, sendFrame and frameSent
 * alternate until no frame is left, and finish, fail or cancel empties it. Each delayed step
 * carries the transition's id and does nothing once pending_ holds another or none, so timers need
 * no cancelling. startWhole runs the same machinery, compares the count sent with the count
 * planned, and goes through passLeftValues to a second pass or to telling the user what is
 * missing.
 */
#include "editor/session/transitions/KnownScalarTransitions.h"

#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/ScalarFrameSender.h"
#include "editor/session/transitions/TransitionsHost.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace ostrel {

// One whole send: its first pass over the user's fade, and the pass without fade that follows the
// device's description of its parameters.
struct KnownScalarTransitions::WholePass {
    std::string label;
    PCMEffect start;
    PCMEffect target;
    std::vector<PCMProductID> products;
    bool forceAll = false;
    bool exact = false;
    // Values for one product, not messages: 12 values to two products are 12 here, though 24
    // messages go out.
    int planned = 0;
    // Set once the device has been asked to describe its parameters; it keeps passLeftValues from
    // asking again, which limits a send to two passes.
    bool afterDescription = false;
    // Shared, so that the copies of the pass held by timers and callbacks use one set of the
    // caller's functions.
    std::shared_ptr<const WholeScalarSend> send;
};

KnownScalarTransitions::KnownScalarTransitions(SessionContext& context, DeviceLink& link, TransitionsHost& host,
                                               ScalarFades& fades, ScalarFrameSender& frames)
    : context_(context), link_(link), host_(host), fades_(fades), frames_(frames), refusals_(context, fades, frames)
{
}

std::optional<UUID> KnownScalarTransitions::start(const std::string& label, const PCMEffect& startingEffect,
                                                  const PCMEffect& targetEffect, std::vector<PCMProductID> wireProducts,
                                                  bool forceAllTypeValues, bool leavesPCMExact, double fadeDuration,
                                                  std::function<void(const ScalarFadeTiming&, int)> completion,
                                                  std::function<void(const std::string&)> failure,
                                                  std::function<void()> cancellation, bool everyControl)
{
    // Refused before anything is touched: a running transition goes on, and none of the new
    // caller's functions is called, so the empty result is all the caller learns.
    if (!link_.hasDestination() || wireProducts.empty())
        return std::nullopt;
    if (pending_) {
        // Taken out of pending_ before its caller is told, so that the cancellation function
        // already sees no transition running.
        auto replaced = *std::exchange(pending_, std::nullopt);
        if (replaced.cancellation)
            replaced.cancellation();
    }
    const ParameterKeySet allowed = context_.transitionAllowedKeys(startingEffect, targetEffect);
    // Counted for one product; the fade is planned over total, since every product takes its own
    // messages. With n = 12 and two products, total is 24.
    const int n = transitionScalarCount(startingEffect, targetEffect, allowed, forceAllTypeValues, everyControl);
    const int total = n * int(wireProducts.size());
    const ScalarFadeTiming timing = fades_.timing(std::max(total, 1), fadeDuration);
    const UUID id = context_.makeToken();
    const bool exact = leavesPCMExact || forceAllTypeValues;
    // No scalar value differs, so only patches may be left to send. The completion runs before
    // start returns, and the returned id never becomes pending: a caller cannot count on having
    // the id when its completion is called.
    if (total < 1) {
        context_.setEffect(targetEffect);
        link_.sendChangedPatches(startingEffect, targetEffect, label, forceAllTypeValues);
        if (exact)
            host_.trustDisplays();
        if (completion)
            completion(timing, 0);
        return id;
    }
    const Seconds now = context_.now();
    const double wait = link_.writesWaitFor();
    if (wait > 0)
        context_.log(
            fmt::format("{} · waiting {:.2f} s until the PCM accepts writes after the Program Change", label, wait));
    // startedAt lies in the future while the device still refuses writes, so the fade's clock
    // begins when the first write may go and the wait does not use up the fade.
    own(PendingKnownScalarTransition{id, label, startingEffect, targetEffect, wireProducts, allowed, forceAllTypeValues,
                                     exact, timing, now + wait, n, std::move(completion), std::move(failure),
                                     std::move(cancellation), everyControl});
    refusals_.begin(startingEffect);
    host_.showStart(startingEffect);
    // Covers the wait, the fade and a guard after it: with a wait of 0.5 s and an effective
    // duration of 2 s, feedback is ignored until 2.5 s from now plus the guard.
    link_.extendHardwareFeedbackIgnore(now + wait + timing.effectiveDuration +
                                       EditorSessionPacing::soundChangeFeedbackGuard);
    context_.deviceBusyChanged();
    // Slots count from the end of the wait. Without any delay the first frame goes within this
    // call, so its handlers may run before the caller has the id.
    const double delay = wait + ScalarFades::slotStart(timing, 1);
    if (delay <= 0)
        sendFrame(id, startingEffect, 1);
    else
        context_.after(delay, [this, id, startingEffect] { sendFrame(id, startingEffect, 1); });
    return id;
}

// Only records the transition: one already pending is overwritten without its cancellation, and no
// frame is scheduled. start does both around this call.
void KnownScalarTransitions::own(PendingKnownScalarTransition transition)
{
    pending_ = std::move(transition);
}

bool KnownScalarTransitions::startWhole(const std::string& label, const PCMEffect& startingEffect,
                                        const PCMEffect& targetEffect, std::vector<PCMProductID> wireProducts,
                                        bool forceAllTypeValues, bool leavesPCMExact, double fadeDuration,
                                        WholeScalarSend send)
{
    // Counted with the same arguments as in start, so that the number reported as sent can be
    // compared with it.
    const int planned = transitionScalarCount(startingEffect, targetEffect,
                                              context_.transitionAllowedKeys(startingEffect, targetEffect), forceAllTypeValues,
                                              send.everyControl);
    const WholePass pass{label,
                         startingEffect,
                         targetEffect,
                         std::move(wireProducts),
                         forceAllTypeValues,
                         leavesPCMExact,
                         planned,
                         false,
                         std::make_shared<const WholeScalarSend>(std::move(send))};
    return startPass(pass, fadeDuration);
}

bool KnownScalarTransitions::startPass(const WholePass& pass, double fadeSeconds)
{
    const auto& send = pass.send;
    return start(
               pass.label, pass.start, pass.target, pass.products, pass.forceAll, pass.exact, fadeSeconds,
               [this, pass](const ScalarFadeTiming& timing, int sent) {
                   // Fewer values went than planned, so the caller's finished function has to
                   // wait. With 40 planned and 37 sent, 3 are left; with 0 planned and 0 sent, the
                   // send is finished.
                   if (sent < pass.planned)
                       return passLeftValues(pass, sent);
                   if (pass.send->finished)
                       pass.send->finished(timing, sent);
               },
               [send](const std::string& error) {
                   if (send->failed)
                       send->failed(error);
               },
               [send] {
                   if (send->cancelled)
                       send->cancelled();
               },
               send->everyControl)
        .has_value();
}

// The device refuses a value with a Failure that names no request: the values go again only once
// the discovery has ended and its replies have stopped, so that neither takes the other's Failure.
void KnownScalarTransitions::sendWhenDiscoveryIsQuiet(const WholePass& pass, int sent, Seconds deadline)
{
    // Asked again at every poll, since the caller may have moved on in the meantime. Unlike the
    // other functions of the send, isCurrent is called without a check and must be set.
    if (!pass.send->isCurrent())
        return;
    if (host_.discoveryIsBusy()) {
        // The deadline was fixed when the description arrived and is handed on unchanged, so
        // polling ends even if the discovery stays busy; the pass then ends with the status for
        // values that did not go.
        if (context_.now() >= deadline)
            return passLeftValues(pass, sent);
        context_.after(EditorSessionPacing::describedValuesPollInterval,
                       [this, pass, sent, deadline] { sendWhenDiscoveryIsQuiet(pass, sent, deadline); });
        return;
    }
    // The second pass has no fade and sends all planned values again, not only those left out.
    // When it cannot start, start has called no function, so the failure is reported here.
    if (!startPass(pass, 0) && pass.send->failed)
        pass.send->failed("the scalar values could not be sent again");
}

// Reached with values missing after either pass, after a failed description or after a discovery
// that stayed busy. The first time, with a source to hear the device's answer, it asks for the
// description; otherwise it tells the user and leaves the sound waiting for Send.
void KnownScalarTransitions::passLeftValues(const WholePass& pass, int sent)
{
    const auto& send = *pass.send;
    if (!send.isCurrent())
        return;
    const int unsent = pass.planned - sent;
    if (!pass.afterDescription && link_.hasSource()) {
        context_.showStatus(fmt::format("{} · sent {} of {} scalar values; asking the PCM to describe its "
                                        "parameters before sending the other {}…",
                                        send.subject, sent, pass.planned, unsent));
        context_.log(fmt::format("{}: {} of {} scalar values could not go singly yet; asking the PCM to describe its "
                                 "parameters",
                                 send.subject, unsent, pass.planned));
        // Changed in a copy, because the pass is const and has to outlive this call inside the
        // callback.
        WholePass next = pass;
        next.afterDescription = true;
        link_.describeParameters([this, next, sent](bool described) {
            if (!next.send->isCurrent())
                return;
            // With afterDescription set, this call skips the request and goes straight to the
            // final status.
            if (!described)
                return passLeftValues(next, sent);
            sendWhenDiscoveryIsQuiet(next, sent, context_.now() + EditorSessionPacing::describedValuesLongestWait);
        });
        return;
    }
    const std::string to = send.location.empty() ? std::string() : " to " + send.location;
    context_.showStatus(fmt::format("{}, but the PCM did not take it: sent {} of {} scalar values{}; the PCM has "
                                    "not described the parameters of the other {}. Send to PCM puts the whole "
                                    "sound into the PCM.",
                                    send.inEditor, sent, pass.planned, to, unsent));
    context_.log(fmt::format("{}: {} of {} scalar values were not sent", send.subject, unsent, pass.planned));
    if (send.leftValues)
        send.leftValues();
    host_.soundAwaitsSend();
    context_.deviceBusyChanged();
}

bool KnownScalarTransitions::isCurrent(const UUID& id) const
{
    return pending_ && pending_->id == id;
}

// Needs a pending transition, as it is dereferenced unchecked. pending_ and the refusals are
// cleared before the failure function runs, so that function may start another transition without
// cancelling this one.
void KnownScalarTransitions::fail(const std::string& error)
{
    auto failed = *std::exchange(pending_, std::nullopt);
    refusals_.forget();
    if (failed.failure)
        failed.failure(error);
    context_.deviceBusyChanged();
}

// Sends the difference between previous, the last frame that went, and the given frame. Frame 1
// gets the starting sound as previous.
void KnownScalarTransitions::sendFrame(const UUID& id, const PCMEffect& previous, int frame)
{
    if (!isCurrent(id))
        return;
    const auto& t = *pending_;
    const ComparisonSnapshotMorphPlan plan{.start = t.startingEffect,
                                           .target = t.targetEffect,
                                           .products = t.wireProducts,
                                           .allowed = t.allowedParameterKeys,
                                           .forceAll = t.forceAllTypeValues,
                                           .timing = t.timing,
                                           .startedAt = t.startedAt,
                                           .everyControl = t.everyControl};
    ScalarFadeFrameHandlers on;
    on.isCurrent = [this, id] { return isCurrent(id); };
    on.sender = ScalarFades::Sender::knownScalar;
    on.unencodable = [this](const std::string& error) { fail(error); };
    on.messageCompleted = [this, id](const ComparisonSnapshotMorphMessage&, const std::optional<std::string>& error,
                                     bool failed) {
        // The transition ended while this message was on its way. Its caller has nothing more to
        // hear, but the host is told that the wire is free of it.
        if (!isCurrent(id)) {
            host_.endedTransitionLeftTheWire();
            return false;
        }
        if (failed) {
            fail(error.value_or("MIDI send failed"));
            return false;
        }
        return true;
    };
    refusals_.watch(on);
    on.frameSent = [this, id, frame](const PCMEffect& frameEffect, Seconds frameStart,
                                     const std::vector<ComparisonSnapshotMorphMessage>& messages) {
        frameSent(id, frame, frameEffect, frameStart, messages);
    };
    frames_.sendFrame(plan, previous, frame, std::move(on));
}

void KnownScalarTransitions::frameSent(const UUID& id, int frame, const PCMEffect& frameEffect, Seconds frameStart,
                                       const std::vector<ComparisonSnapshotMorphMessage>& messages)
{
    if (!isCurrent(id))
        return;
    // The device holds this frame now: the editor shows it, and its old display texts are gone.
    const auto next = fades_.frameSent(id, frame, messages, pending_->timing, pending_->startedAt, frameStart);
    host_.showFrame(frameEffect);
    if (next) {
        // The frame just sent becomes the next one's previous; its number and delay come from the
        // fade plan rather than from counting up here.
        context_.after(next->delay, [this, id, frameEffect, n = next->frame] { sendFrame(id, frameEffect, n); });
        return;
    }
    const auto& t = *pending_;
    fades_.logTally(id, t.label);
    // The last frame goes from the start to the target, so its messages are every value that went;
    // one the device cannot take singly was left out and is not counted.
    const int sent = int(messages.size() / std::max<size_t>(t.wireProducts.size(), 1));
    // Without messages no value can be refused, so there is no quiet interval to wait for.
    if (messages.empty())
        return finish(id, sent);
    // The device says nothing when it takes a value and answers a refused one with a Failure:
    // the transition owns a Failure until the reply lane's quiet interval has passed.
    context_.after(metadataReplyQuietInterval(context_.timings()), [this, id, sent] { finish(id, sent); });
}

void KnownScalarTransitions::finish(const UUID& id, int sent)
{
    if (!isCurrent(id))
        return;
    // Moved out first, so that the completion finds nothing pending: a second pass or a new
    // transition started from it does not cancel this one.
    const PendingKnownScalarTransition done = *std::exchange(pending_, std::nullopt);
    refusals_.forget();
    // The patches go once the values are known taken: their read-back answers then are theirs.
    link_.sendChangedPatches(done.startingEffect, done.targetEffect, done.label, done.forceAllTypeValues);
    // Must precede neither the scalar values nor the patches: the displays are trusted only after
    // both were handed over.
    if (done.leavesPCMExact)
        host_.trustDisplays();
    host_.refreshChangedDisplays(done.startingEffect, done.targetEffect, done.allowedParameterKeys);
    if (done.completion)
        done.completion(done.timing, sent);
    context_.deviceBusyChanged();
}

bool KnownScalarTransitions::cancel()
{
    if (!pending_)
        return false;
    // Read before the cancellation function runs, which could change what is being sent. A message
    // still on its way later finds its id no longer current and reports to the host.
    const bool active = fades_.mayBeSending(ScalarFades::Sender::knownScalar);
    auto cancelled = *std::exchange(pending_, std::nullopt);
    refusals_.forget();
    if (cancelled.cancellation)
        cancelled.cancellation();
    context_.deviceBusyChanged();
    return active;
}

// Unlike cancel, calls no function of the caller and does not announce the change in the busy
// state; it also ends the send watchdog.
void KnownScalarTransitions::abandon()
{
    pending_.reset();
    refusals_.forget();
    fades_.endWatchdog(ScalarFades::Sender::knownScalar);
}

bool KnownScalarTransitions::failureReplyArrived(PCMProductID product, bool addressesUs)
{
    // Any value sent may be the refused one until its quiet interval has passed, mid-transition too.
    if (!pending_ || !refusals_.mayBeRefused())
        return false;
    const auto& products = pending_->wireProducts;
    // The reply is taken, so true is returned, but it does not end the transition: with only
    // product A in wireProducts, a Failure from product B is logged and the frames go on.
    if (std::find(products.begin(), products.end(), product) == products.end() || !addressesUs) {
        context_.log("Ignored PCM Failure for another product/device during a scalar transition");
        return true;
    }
    // The watchdog ends before fail, which clears only the transition and its refusals.
    fades_.endWatchdog(ScalarFades::Sender::knownScalar);
    fail("PCM returned Failure for one of the scalar values");
    return true;
}

} // namespace ostrel
