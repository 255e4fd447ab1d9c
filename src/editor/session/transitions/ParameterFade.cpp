/*
 * Moves the device's parameters to a target frame by frame and keeps the editor on the same
 * values. start() checks that something can go out, records the fade in `pending_` and sends frame
 * 1; frameSent() then schedules each following frame until the last, and finish() reports the end.
 * `pending_` marks the device as busy, and each delayed step carries the fade's id and gives up if
 * the fade has changed. A refusal sets takingBack, which stops the frames but keeps `pending_`
 * until refused() has the result. Targets with values that cannot go singly yet take another way,
 * a whole send through `whole_`, without `pending_`.
 */
#include "editor/session/transitions/ParameterFade.h"

#include "editor/session/core/EditorSessionTimings.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/ScalarFrameSender.h"
#include "editor/session/transitions/TransitionsHost.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace ostrel {

ParameterFade::ParameterFade(SessionContext& context, DeviceLink& link, TransitionsHost& host, ScalarFades& fades,
                             ScalarFrameSender& frames, KnownScalarTransitions& whole)
    : context_(context), link_(link), host_(host), fades_(fades), frames_(frames), whole_(whole),
      refusals_(context, fades, frames)
{
}

// False during the take-back although the fade still owns the device, so frames and timers of the
// refused fade stop by themselves. Steps of the take-back must compare the id directly instead.
bool ParameterFade::isCurrent(const UUID& id) const
{
    return pending_ && pending_->id == id && !pending_->takingBack;
}

std::string ParameterFade::subject() const
{
    // Without a fade this falls back to Random Parameters, so a caller that needs the real name
    // must ask before clearing `pending_`.
    if (!pending_ || pending_->work == ParameterFadeWork::randomParameters)
        return "Random Parameters";
    return pending_->label;
}

void ParameterFade::own(PendingRandomParameterTransition fade)
{
    pending_ = std::move(fade);
}

// Returns false if there is no destination, the algorithms differ, no product takes the target or
// no allowed value changes. After that it returns true even if the first frame fails at once; such
// an error is shown through fail().
bool ParameterFade::start(ParameterFadeWork work, const PCMEffect& start, const PCMEffect& target,
                          const std::string& label, int changedCount, double fadeDuration,
                          std::function<void()> refused)
{
    if (!link_.hasDestination() || start.algorithmID != target.algorithmID)
        return false;
    const ParameterKeySet allowed = context_.transitionAllowedKeys(start, target);
    const auto products = transitionProducts(target, link_.provenProduct(), label, context_);
    if (products.empty()) {
        context_.showStatus(label +
                            " · changed locally; this algorithm is not compatible with the confirmed PCM route.");
        return false;
    }
    const int n = scalarDifferenceCount(start, target, allowed);
    if (n < 1)
        return false;
    // This test comes before own(), so the whole send starts without a pending fade, which its
    // isCurrent condition relies on.
    if (const int left = valuesNotWritableSingly(start, target, products, allowed, n); left > 0)
        return sendOnceDescribed(start, target, label, products, fadeDuration, left, n);
    // Each value goes once to each product: 10 values for 2 products are timed as 20 messages.
    const ScalarFadeTiming timing = fades_.timing(n * int(products.size()), fadeDuration);
    const Seconds now = context_.now();
    const UUID id = context_.makeToken();
    // The count shown to the user is capped at the values that can differ on the wire: if 12 were
    // changed but 10 are allowed and different, the texts say 10.
    own(PendingRandomParameterTransition{id, work, target, label, std::min(changedCount, n), products, allowed, timing,
                                         now, start, std::move(refused)});
    refusals_.begin(start);
    link_.extendHardwareFeedbackIgnore(now + timing.effectiveDuration +
                                       EditorSessionPacing::parameterFadeFeedbackGuard);
    showStartStatus(label, n, timing);
    context_.deviceBusyChanged();
    // Frame 1 normally starts at once. A delay comes up when a fade with a duration has a single
    // round: that one frame is then held back so that it ends with the fade.
    const double delay = ScalarFades::slotStart(timing, 1);
    if (delay <= 0)
        sendFrame(id, start, start, 1);
    else
        context_.after(delay, [this, id, start] { sendFrame(id, start, start, 1); });
    return true;
}

// With n = 10, 2 products and 16 messages, 16 / 2 = 8 values can go and 2 are left. The max with 1
// avoids a division by zero, and the result never drops below 0.
int ParameterFade::valuesNotWritableSingly(const PCMEffect& start, const PCMEffect& target,
                                           const std::vector<PCMProductID>& products, const ParameterKeySet& allowed,
                                           int n)
{
    try {
        // One message carries one value to one product; a value the device has not described has none.
        const auto messages = host_.frameMessages(start, target, products, allowed, false, false);
        return std::max(n - int(messages.size() / std::max<size_t>(products.size(), 1)), 0);
    } catch (const std::exception&) {
        return 0; // the first frame meets the same error and ends the fade with it
    }
}

// Returns true whether or not the whole send starts, because the target stays in the editor either
// way and the status line tells the user what happened. `pending_` stays empty, so isRunning() is
// false during the wait.
bool ParameterFade::sendOnceDescribed(const PCMEffect& start, const PCMEffect& target, const std::string& label,
                                      std::vector<PCMProductID> products, double fadeDuration, int left, int n)
{
    // Counting values that never went would leave the device on another sound than the editor
    // shows: they wait for the device to describe its parameters, or for Send to PCM.
    context_.log(fmt::format("{}: {} of {} parameter values cannot go singly before the PCM describes its parameters",
                             label, left, n));
    WholeScalarSend send;
    send.subject = label;
    send.inEditor = label + " is in the editor";
    // Other values in the editor end the wait; the sound then keeps waiting for Send.
    send.isCurrent = [this, target] {
        // A new fade ends the wait too, as it has taken over the device. The sound is compared by
        // algorithm and both parameter lists; other fields may change without ending the wait.
        const auto& shown = context_.effect();
        return !pending_ && shown && shown->algorithmID == target.algorithmID &&
               shown->type1Parameters == target.type1Parameters && shown->type2Parameters == target.type2Parameters;
    };
    send.finished = [this, label](const ScalarFadeTiming&, int count) {
        host_.soundReachedDevice();
        context_.showStatus(fmt::format("{} · {} parameter values complete once the PCM had described its "
                                        "parameters; preset unchanged.",
                                        label, count));
        context_.log(label + ": the PCM took the values it had not described before");
    };
    send.failed = [this, label](const std::string& error) {
        context_.showError(label + " is in the editor, but its scalar synchronization failed: " + error);
    };
    // Until they go the device plays another sound than the editor shows: edits and restores
    // meanwhile stay in the editor, and the sound waits for Send to PCM.
    host_.soundAwaitsSend();
    if (whole_.startWhole(label, start, target, std::move(products), false, false, fadeDuration, std::move(send)))
        return true;
    context_.showStatus(label + " is in the editor, but the PCM did not take it: its values could not be sent. Send "
                                "to PCM puts the whole sound into the PCM.");
    return true;
}

// The first matching case wins, so a fade that was stretched is reported as such even though it is
// wire-limited too. With 0.05 s asked and 0.10 s needed, the text names both durations.
void ParameterFade::showStartStatus(const std::string& label, int n, const ScalarFadeTiming& timing)
{
    if (timing.requestedDuration <= 0)
        context_.showStatus(fmt::format("{} · sending {} parameter values only…", label, n));
    else if (timing.requestedDuration < timing.effectiveDuration)
        context_.showStatus(fmt::format("{} · requested Fade {:.2f} s cannot fit two complete frames on the {}; "
                                        "shortest achievable smooth Fade is {:.2f} s, using that duration…",
                                        label, timing.requestedDuration, timing.linkDescription,
                                        timing.minimumSmoothDuration));
    else if (timing.wireLimited)
        context_.showStatus(fmt::format("{} · fading {} parameter values over {:.2f} s using up to {} complete frame "
                                        "slots at the {} rate…",
                                        label, n, timing.requestedDuration, timing.rounds, timing.linkDescription));
    else
        context_.showStatus(
            fmt::format("{} · fading {} parameter values over {:.2f} s…", label, n, timing.requestedDuration));
}

// `previous` is what the device held after the frame before, so that a frame in between carries
// just the values that changed since then. For frame 1 it is the start itself.
void ParameterFade::sendFrame(const UUID& id, const PCMEffect& start, const PCMEffect& previous, int frame)
{
    if (!isCurrent(id))
        return;
    const auto& t = *pending_;
    const ComparisonSnapshotMorphPlan plan{.start = start,
                                           .target = t.target,
                                           .products = t.wireProducts,
                                           .allowed = t.allowedParameterKeys,
                                           .timing = t.timing,
                                           .startedAt = t.startedAt};
    ScalarFadeFrameHandlers on;
    on.isCurrent = [this, id] { return isCurrent(id); };
    on.unencodable = [this](const std::string& error) { fail(pending_->label + ": " + error); };
    // Returning false stops the message list. That happens after a failure and also when the fade
    // was refused or replaced while the message was out.
    on.messageCompleted = [this, id](const ComparisonSnapshotMorphMessage& message,
                                     const std::optional<std::string>& error, bool failed) {
        if (!isCurrent(id))
            return false;
        if (!failed)
            return true;
        // The text is built before fail() clears `pending_`, from which subject() takes the name.
        fail(subject() + " could not send " + message.label + ": " + error.value_or("MIDI send failed"));
        return false;
    };
    refusals_.watch(on);
    on.frameSent = [this, id, start, frame](const PCMEffect& frameEffect, Seconds frameStart,
                                            const std::vector<ComparisonSnapshotMorphMessage>& messages) {
        frameSent(id, start, frame, frameEffect, frameStart, messages);
    };
    frames_.sendFrame(plan, previous, frame, std::move(on));
}

void ParameterFade::frameSent(const UUID& id, const PCMEffect& start, int frame, const PCMEffect& frameEffect,
                              Seconds frameStart, const std::vector<ComparisonSnapshotMorphMessage>& messages)
{
    // The fade may have ended between the last completion and this call; the editor must then not
    // be set to its frame.
    if (!isCurrent(id))
        return;
    // The device holds this frame now: the editor shows it, and its old display texts are gone.
    const auto next = fades_.frameSent(id, frame, messages, pending_->timing, pending_->startedAt, frameStart);
    host_.showFrame(frameEffect);
    // There is a next frame until the last one has gone out. frameEffect becomes its `previous`,
    // since the device has just taken these values.
    if (next) {
        context_.after(next->delay,
                       [this, id, start, frameEffect, n = next->frame] { sendFrame(id, start, frameEffect, n); });
        return;
    }
    // The device says nothing of a value it takes: the fade is complete once its last value's
    // refusal could no longer come.
    if (messages.empty() || !refusals_.mayBeRefused())
        return finish(id, start);
    // `pending_` stays set during this wait, so a refusal can still be matched to the fade. If one
    // comes, isCurrent() turns false and the delayed finish() does nothing.
    context_.after(metadataReplyQuietInterval(context_.timings()), [this, id, start] { finish(id, start); });
}

void ParameterFade::finish(const UUID& id, const PCMEffect& start)
{
    if (!isCurrent(id))
        return;
    // The fade is taken out of `pending_` first; by the time the status and the busy change go
    // out, isRunning() is already false.
    const PendingRandomParameterTransition done = *std::exchange(pending_, std::nullopt);
    refusals_.forget();
    fades_.logTally(id, done.label);
    // Just the keys that differ between start and target and were allowed are asked for again.
    host_.refreshDisplays(changedScalarKeys(start, done.target, done.allowedParameterKeys));
    const auto& timing = done.timing;
    std::string suffix;
    // These cases follow the order of showStartStatus(), so the closing text matches the one shown
    // at the start. A fade without a duration gets no suffix here unless its timing says
    // otherwise.
    if (timing.requestedDuration < timing.effectiveDuration)
        suffix = fmt::format(" Requested Fade {:.2f} s was below the {} capacity; the shortest achievable smooth "
                             "Fade was {:.2f} s.",
                             timing.requestedDuration, timing.linkDescription, timing.minimumSmoothDuration);
    else if (timing.wireLimited)
        suffix = fmt::format(" Fade reserved up to {} complete frame slots at the {} rate; stale intermediate slots "
                             "were skipped if the host fell behind.",
                             timing.rounds, timing.linkDescription);
    context_.showStatus(
        fmt::format("{} · {} parameter values complete; preset unchanged.{}", done.label, done.changedCount, suffix));
    context_.deviceBusyChanged();
}

// Ends the fade where it stands: the values already sent are not taken back, and the `refused`
// callback does not run. Frames still waiting on a timer find no current fade and give up.
void ParameterFade::fail(const std::string& error)
{
    pending_.reset();
    refusals_.forget();
    context_.showError(error);
    context_.deviceBusyChanged();
}

// True means that the reply was used up here, which includes replies from another product or
// device during a fade. False leaves it to the caller, because no fade is running or none of its
// values can still be refused.
bool ParameterFade::failureReplyArrived(PCMProductID product, bool addressesUs)
{
    if (!pending_ || (!refusals_.isTakingBack() && !refusals_.mayBeRefused()))
        return false;
    const auto& products = pending_->wireProducts;
    if (std::find(products.begin(), products.end(), product) == products.end() || !addressesUs) {
        context_.log("Ignored PCM Failure for another product/device during a scalar transition");
        return true;
    }
    // A second refusal belongs to the values going back, so it must not start another take-back.
    if (refusals_.isTakingBack()) {
        refusals_.refusedWhileTakingBack();
        return true;
    }
    // The frames stop; the device gets the start's values back, and the fade ends refused.
    pending_->takingBack = true;
    const UUID id = pending_->id;
    context_.log(pending_->label + " · PCM refused one of its values");
    // This condition looks at the id alone, because isCurrent() is already false and would end the
    // take-back at once.
    refusals_.takeBack(
        ScalarRefusals::Back::toStart, pending_->start, context_.effect().value_or(pending_->start), products,
        [this, id] { return pending_ && pending_->id == id; },
        [this, id](const PCMEffect& held, bool known) { refused(id, held, known); });
    return true;
}

void ParameterFade::refused(const UUID& id, const PCMEffect& held, bool known)
{
    // isCurrent() would be false here because takingBack is set, hence the direct comparison.
    if (!pending_ || pending_->id != id)
        return;
    // Read before `pending_` is emptied; afterwards subject() would say Random Parameters for an
    // Undo as well.
    const std::string who = subject();
    const PendingRandomParameterTransition done = *std::exchange(pending_, std::nullopt);
    fades_.logTally(id, done.label);
    // The editor moves to the values reported by the take-back, not to the target or the last
    // frame.
    host_.showFrame(held);
    context_.showError(who + " could not send every value: PCM returned Failure for one of the scalar values");
    if (known) {
        context_.showStatus(done.label + " was refused by the PCM · the editor shows the values the PCM holds.");
        context_.log(done.label + " ended refused; the PCM holds the values from before it");
    } else {
        // With unknown values on the device, the editor cannot claim to match it, so the sound is
        // marked as waiting for Send.
        host_.soundAwaitsSend();
        context_.showStatus(done.label + " was refused by the PCM · the values it holds are not known; Send to PCM "
                                         "puts the whole sound into the PCM.");
        context_.log(done.label + " ended refused; the values the PCM holds are not known");
    }
    // Runs after `pending_` is cleared, so the callback finds no fade running.
    if (done.refused)
        done.refused();
    context_.deviceBusyChanged();
}

} // namespace ostrel
