/*
 * Brings the editor, and the device when there is a route, to the sound of a comparison snapshot.
 * Method recall checks the request, records it in pending_ and goes through selectBase and
 * baseSelected to morph, or straight to morph when the base already fits; without a route it only
 * changes the editor. Then morph picks one whole upload or a series of frames, which ends in
 * complete. Late callbacks carry the recall's ID and do nothing once pending_ holds another. A
 * request made while a frame is being sent waits in successor_, and a Failure reply makes the
 * recall take back the values in doubt before it fails.
 */
#include "editor/session/snapshots/SnapshotRecall.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/core/WholeSoundReasons.h"
#include "editor/session/snapshots/SnapshotsHost.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/ScalarFrameSender.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ostrel {

namespace {

// A recorded kind wins over the bank number: bank 9 counts as a register without a kind, but not
// when the kind says factory.
bool isRegisterBase(const PCM91ComparisonSnapshot& snapshot)
{
    if (snapshot.baseKind)
        return *snapshot.baseKind == PCM91ComparisonSnapshotBaseKind::register_;
    return isRegisterBank(snapshot.baseFactoryBank);
}

std::string recallName(const PendingComparisonSnapshotRecall& recall)
{
    return recall.snapshot ? recall.snapshot->name : std::string();
}

// Gives slot 0 when the record has no snapshot. Messages add 1 to this number.
int recallSlot(const PendingComparisonSnapshotRecall& recall)
{
    return recall.snapshot ? int(recall.snapshot->slot) : 0;
}

} // namespace

// The refusal tracker shares the fades and the frame sender with the recall, so values taken back
// use the same sending machinery as the frames.
SnapshotRecall::SnapshotRecall(SessionContext& context, DeviceLink& link, SnapshotsHost& host,
                               ComparisonSnapshots& slots, ScalarFades& fades, ScalarFrameSender& frames,
                               KnownScalarTransitions& described)
    : context_(context), link_(link), host_(host), slots_(slots), fades_(fades), frames_(frames),
      described_(described), refusals_(context, fades, frames)
{
}

PCMLibraryPreset SnapshotRecall::base(const PCM91ComparisonSnapshot& snapshot)
{
    PCMLibraryPreset base;
    base.bank = snapshot.baseFactoryBank;
    base.program = snapshot.baseFactoryProgram;
    base.name = snapshot.baseFactoryName;
    base.algorithmName = ParameterCatalog::algorithmName(snapshot.effect.algorithmID);
    return base;
}

// Answers true whenever it is in doubt, because selecting a base again is harmless to the result
// while skipping a needed one is not. With bank 2 program 7 as the starting preset, a snapshot
// from 2/7 needs no change and one from 2/8 does.
bool SnapshotRecall::requiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const
{
    if (snapshot.baseFactoryProgram > 49)
        return true;
    const bool registerBase = isRegisterBase(snapshot);
    // A factory base must lie below bank 9 and a register base in a register bank. A mismatch can
    // never equal the current base, so it counts as a change.
    if ((!registerBase && snapshot.baseFactoryBank >= 9) || (registerBase && !isRegisterBank(snapshot.baseFactoryBank)))
        return true;
    const auto current = host_.startingPreset().first;
    if (!current || current->bank != snapshot.baseFactoryBank)
        return true;
    return current->program != snapshot.baseFactoryProgram;
}

// With no recall pending this is false for every ID, so callbacks that arrive after the end are
// ignored as well.
bool SnapshotRecall::isCurrent(const UUID& id) const
{
    return pending_ && pending_->id == id;
}

// While values are being taken back the phase is still morphing, but no further frame of the fade
// may go, so that state is excluded.
bool SnapshotRecall::isMorphing(const UUID& id) const
{
    return isCurrent(id) && pending_->phase == ComparisonSnapshotRecallPhase::morphingParameters &&
           !pending_->takingBack;
}

// Replaces any pending recall. Callbacks of the old one then fail the ID test, so they need no
// cancelling of their own.
void SnapshotRecall::own(PendingComparisonSnapshotRecall recall)
{
    // A newer recall owns the device: the values an earlier one still waited to send are not its.
    describedPass_.reset();
    pending_ = std::move(recall);
}

// The checks that can turn the request down come before cancelOtherActivity and forgetEditHistory,
// so a refused recall costs the user neither a running activity nor the edit history.
void SnapshotRecall::recall(int slot, double fadeDuration)
{
    // This is a copy, so later changes to the slot do not reach the recall.
    const auto held = slots_.snapshot(slot);
    if (!held)
        return;
    const PCM91ComparisonSnapshot& snapshot = *held;
    if (!snapshot.hasValidBase()) {
        context_.showError("Snapshot " + snapshot.name +
                           " has an invalid starting bank/program and cannot be recalled.");
        return;
    }
    if (host_.registerWritePending()) {
        context_.showError("Finish the current Store/Copy operation before recalling a comparison Snapshot.");
        context_.showStatus("Snapshot recall was not started while a register write is pending.");
        return;
    }
    const auto& sound = context_.effect();
    if (!sound) {
        context_.showError("Read the PCM or open a preset before recalling a comparison Snapshot.");
        return;
    }
    const bool baseChange = requiresBaseChange(snapshot);
    const bool online = link_.hasDestination() && !link_.isOffline();
    const auto provenance = host_.startingPreset();
    // Only a base that stays in place can be confirmed at this point. After a base change,
    // baseSelected decides it.
    const bool hardwareBaseIsConfirmed = !baseChange && provenance.first && provenance.second;
    // NaN, infinity and negative numbers become 0, which means no fade, and long fades are cut to
    // the limit. The finite test keeps NaN away from the minimum below.
    double fade = std::isfinite(fadeDuration) && fadeDuration > 0 ? fadeDuration : 0.0;
    fade = std::min(fade, EditorSessionPacing::longestScalarFade);
    // A frame already being sent cannot be withdrawn, so the request waits for frameSent to start
    // it. There is room for one: asking for slot 3 and then slot 5 during the same frame recalls
    // only slot 5.
    if (pending_ && fades_.mayBeSending(ScalarFades::Sender::snapshotMorph)) {
        successor_ = Successor{slot, fade};
        context_.showStatus("Snapshot " + snapshot.name +
                            " is queued behind the scalar frame already on the MIDI wire.");
        context_.log(
            fmt::format("Queued latest comparison Snapshot {} until the active scalar frame drains", slot + 1));
        return;
    }
    successor_.reset();
    refusals_.forget();
    // The mix lock can make the target differ from the saved sound. The record keeps it as
    // appliedEffect, and later steps prefer that over the snapshot's own effect.
    const PCMEffect target = context_.withControlsMixLock(snapshot.effect);
    const PCMLibraryPreset start = base(snapshot);
    const std::string label = "Snapshot " + snapshot.name;
    // Only the existence of a wire bank matters here; selectBase asks for the value again. Testing
    // now stops an unreachable base before any other activity is cancelled.
    if (online && baseChange && !link_.wireBank(start.bank, start.program, label))
        return;
    // Algorithms above 4 go as pcm91 whatever product the snapshot came from: algorithm 6 does,
    // while algorithm 3 keeps the snapshot's source product.
    PCMProductID product = snapshot.effect.algorithmID > 4 ? PCMProductID::pcm91 : snapshot.sourceProduct;
    // The parameter descriptions already loaded stay usable only if base, algorithm and product
    // are unchanged and the host still holds them as current. Then complete asks for the priority
    // displays alone.
    const bool preservesMetadata = !baseChange && sound->algorithmID == snapshot.effect.algorithmID &&
                                   link_.wireProduct() == product && host_.metadataContextIsCurrent();
    std::vector<PCMProductID> products;
    if (online) {
        products = transitionProducts(target, link_.provenProduct(), label, context_);
        if (products.empty())
            return;
        // A single usable product replaces the guess above. With two, each value goes out once for
        // each of them.
        if (products.size() == 1)
            product = products.front();
    }
    const UUID id = context_.makeToken();
    host_.cancelOtherActivity();
    context_.forgetEditHistory();
    PendingComparisonSnapshotRecall recall;
    recall.id = id;
    recall.phase = baseChange ? ComparisonSnapshotRecallPhase::selectingFactoryBase
                              : ComparisonSnapshotRecallPhase::morphingParameters;
    recall.snapshot = snapshot;
    recall.wireProduct = product;
    recall.wireProducts = products;
    recall.base = start;
    // The fade starts from this sound, and complete later compares algorithms with it to see
    // whether the device's descriptions could fit.
    recall.startingEffect = *context_.effect();
    recall.requiresBaseChange = baseChange;
    recall.preservesMetadataContext = preservesMetadata;
    recall.fadeDuration = fade;
    recall.hardwareBaseIsConfirmed = hardwareBaseIsConfirmed;
    recall.appliedEffect = target;
    own(std::move(recall));
    const std::string location = PCMLibraryPreset::locationLabel(start.bank, start.program);
    // There are three ways on: select the base first, morph at once on the base already loaded, or
    // change only the editor when there is no route.
    if (online && baseChange) {
        context_.showStatus(label + " needs " + location + " " + start.name +
                            " · selecting it, then applying the saved values without Read PCM…");
        return selectBase(id);
    }
    if (online) {
        context_.showStatus("Applying " + snapshot.name + " to the confirmed " + location +
                            " starting preset · no preset reload…");
        // No wire bank is passed because no Program Change was sent, so there is no echo to guard
        // against.
        return morph(id, std::nullopt);
    }
    // The record is read by reference here, so pending_ may be cleared only afterwards.
    apply(*pending_, slot, std::nullopt, target);
    pending_.reset();
    if (link_.isOffline()) {
        context_.showStatus("Offline · recalled " + snapshot.name + " in the editor.");
        host_.showOfflineRecall();
    } else {
        context_.showStatus("Recalled " + snapshot.name + " offline because " +
                            link_.routeUnavailableReason(false, true) + ".");
    }
}

void SnapshotRecall::apply(const PendingComparisonSnapshotRecall& recall, int slot, std::optional<PCMProductID> product,
                           const PCMEffect& sound)
{
    // Without a wire product the sound counts as the snapshot's source product. The host also
    // learns whether the base was kept and whether the hardware is known to play it.
    host_.adoptRecalledSound(sound, recall.base, product.value_or(recall.snapshot->sourceProduct),
                             !recall.requiresBaseChange, recall.hardwareBaseIsConfirmed);
    slots_.setActiveSlot(slot);
    // The device may react to the change with messages of its own; for this time they are not
    // taken as new edits.
    link_.ignoreHardwareFeedbackUntil(context_.now() + EditorSessionPacing::soundChangeFeedbackGuard);
    slots_.refreshStatus();
}

void SnapshotRecall::selectBase(const UUID& id)
{
    // The phase is tested too, so a recall that has moved on to its values cannot select its base
    // again.
    if (!isCurrent(id) || pending_->phase != ComparisonSnapshotRecallPhase::selectingFactoryBase)
        return;
    // The device's preset is unknown until the recall's base is selected.
    link_.setDevicePreset(std::nullopt);
    link_.forgetRegisterConfirmation();
    // Between two sounds no slot describes what the device plays. Method apply sets the slot again
    // once the recall gets that far.
    slots_.setActiveSlot(std::nullopt);
    const PCMLibraryPreset start = pending_->base;
    // Asked again because other activity was cancelled after the first test. With no wire bank the
    // recall ends here, before a Program Change goes out.
    const auto wireBank = link_.wireBank(start.bank, start.program, "Snapshot " + recallName(*pending_));
    if (!wireBank) {
        pending_.reset();
        return;
    }
    link_.selectProgram(
        *wireBank, start.program,
        [this, id, bank = *wireBank](const std::optional<std::string>& error) { baseSelected(id, bank, error); });
}

void SnapshotRecall::baseSelected(const UUID& id, uint8_t wireBank, const std::optional<std::string>& error)
{
    // This completion belongs to a recall that was replaced or cancelled, so neither its error nor
    // its success may touch the present one.
    if (!isCurrent(id)) {
        context_.log("Ignored stale Snapshot factory-recall completion");
        return;
    }
    if (error)
        return fail(id, "starting preset could not be selected: " + *error);
    auto& recall = *pending_;
    // Selecting a factory program settles what the device loaded. A register holds whatever was
    // stored there, so selecting it does not confirm its content.
    recall.hardwareBaseIsConfirmed = !isRegisterBank(recall.base.bank);
    context_.showStatus("PCM selected " + PCMLibraryPreset::locationLabel(recall.base.bank, recall.base.program) + " " +
                        recall.base.name + " · applying all saved scalar values without Read PCM…");
    // The wire bank goes along so that morph can extend the echo guard for this Program Change.
    context_.after(context_.timings().comparisonSnapshotBaseSettleDelay, [this, id, wireBank] { morph(id, wireBank); });
}

// Decides how the sound travels. The algorithm is checked first and the single values second,
// since values cannot be compared across algorithms; either check can hand over to sendWhole. What
// remains is sent as frames, or completes at once when nothing differs.
void SnapshotRecall::morph(const UUID& id, std::optional<uint8_t> wireBank)
{
    if (!isCurrent(id))
        return;
    auto& recall = *pending_;
    const PCM91ComparisonSnapshot snapshot = *recall.snapshot;
    PCMEffect target = recall.appliedEffect ? *recall.appliedEffect : snapshot.effect;
    std::optional<PCMEffect> known;
    const bool factoryBase = !isRegisterBank(recall.base.bank);
    // Factory content matters only after a factory base was selected. With an unchanged base the
    // editor's own sound is the start, and a register has no factory content.
    const auto factory = recall.requiresBaseChange && factoryBase
                             ? host_.factorySound(recall.base.bank, recall.base.program)
                             : std::nullopt;
    // The first that applies wins: an algorithm above 4, the product chosen by recall, the product
    // the link has proven, and last the snapshot's source product.
    PCMProductID product = snapshot.sourceProduct;
    if (target.algorithmID > 4)
        product = PCMProductID::pcm91;
    else if (recall.wireProduct)
        product = *recall.wireProduct;
    else if (const auto proven = link_.provenProduct())
        product = *proven;
    recall.wireProduct = product;
    // At least one product is needed, because the message count for the timing is multiplied by
    // the size of this list.
    if (recall.wireProducts.empty())
        recall.wireProducts = {product};
    // A scalar value lands in the slot of the algorithm the device plays: the values go singly
    // only onto a sound known to be of the snapshot's algorithm, the whole sound otherwise.
    const std::string location = PCMLibraryPreset::locationLabel(recall.base.bank, recall.base.program);
    // This is what the device is believed to play now: the editor's sound when the base stayed,
    // otherwise the content the link knows for the selected program, if it knows it.
    const std::optional<PCMEffect> held = !recall.requiresBaseChange
                                              ? std::optional<PCMEffect>(recall.startingEffect)
                                              : link_.knownProgramSound(recall.base.bank, recall.base.program);
    if (const auto why = wholeSoundForAlgorithm(held, target, location, recall.requiresBaseChange, "the Snapshot"))
        return sendWhole(id, wireBank, target, *why);
    if (!recall.requiresBaseChange) {
        // The Soft Row is not a scalar value: the device keeps the one it has.
        target.softRowAssignments = recall.startingEffect.softRowAssignments;
    } else {
        // The two tests differ on purpose. Leaving out unchanged values needs a proven VOR 91,
        // while the Soft Row is taken from the factory sound without that proof, as it cannot be
        // sent as a scalar value.
        if (factory && factory->algorithmID == target.algorithmID && link_.isVOR91Proven())
            known = factory;
        if (factory && factory->algorithmID == target.algorithmID)
            target.softRowAssignments = factory->softRowAssignments;
    }
    // Without known content this start is the sound before the base change. It shapes the fade but
    // does not tell what the device holds, so forceAll then sends every value.
    const PCMEffect start = known ? *known : recall.startingEffect;
    recall.allowedParameterKeys = context_.transitionAllowedKeys(start, target);
    // A value no single message may carry stays as the device holds it: one known to differ from
    // the snapshot's brings the device to the snapshot only with the whole sound. While the
    // editor's descriptions are another algorithm's, a value of the transition goes once the
    // device has described it (see `complete`).
    const bool describesThisAlgorithm = recall.startingEffect.algorithmID == target.algorithmID;
    const auto goes = transitionGoesSingly(
        [&](PCMParameterType type, int offset) {
            return recall.allowedParameterKeys.count({rawValue(type), offset}) > 0;
        },
        describesThisAlgorithm,
        [&](PCMParameterType type, int offset, bool tempo) {
            return host_.goesSingly(target.algorithmID, type, offset, tempo);
        });
    // The value held is read without a test, so the algorithm check above must have returned a
    // reason whenever there is none.
    if (const auto why = wholeSoundForValues(*held, target, goes))
        return sendWhole(id, wireBank, target, *why);
    recall.appliedEffect = target;
    // Suppose 3 of 200 addressable values differ from the start. With a known base those 3 go;
    // with an unknown one all 200 go, as even an equal value may be missing from the device.
    const bool forceAll = recall.requiresBaseChange && !known;
    // After a base change without its stored values known, the device's values before are not:
    // neither those of the parameters nor those of the controls and ADJUST.
    refusals_.begin(start, !forceAll);
    const int n = transitionScalarCount(start, target, recall.allowedParameterKeys, forceAll, forceAll);
    // Nothing to send, so the recall is applied and completed at once. The order matters: complete
    // empties pending_, and the local reference to it must not be used after that.
    if (n < 1) {
        recall.morphedValueCount = 0;
        apply(recall, recallSlot(recall), product, target);
        return complete(id, 0);
    }
    // The timing counts messages, not values: 40 values for two products take 80 messages.
    const ScalarFadeTiming timing = fades_.timing(n * int(recall.wireProducts.size()), recall.fadeDuration);
    const Seconds now = context_.now();
    // The device may echo the Program Change, and that echo must not pass for a selection made at
    // its panel. The guard therefore lasts for the whole fade plus the time a message may take to
    // complete.
    if (wireBank)
        host_.extendEchoGuard(*wireBank, recall.base.program,
                              now + timing.effectiveDuration + context_.timings().scalarMessageCompletionTimeout +
                                  EditorSessionPacing::snapshotMorphEchoGuardMargin);
    // These figures are kept in the record because complete words its status from them after the
    // plan is gone.
    recall.phase = ComparisonSnapshotRecallPhase::morphingParameters;
    recall.morphedValueCount = n;
    recall.effectiveFadeDuration = timing.effectiveDuration;
    recall.fadeIsWireLimited = timing.wireLimited;
    recall.fadeMinimumSmoothDuration = timing.minimumSmoothDuration;
    recall.fadeLinkDescription = timing.linkDescription;
    recall.fadeRoundCount = timing.rounds;
    host_.showTarget(target, product, recall.requiresBaseChange);
    const double wait = link_.writesWaitFor();
    // The fade's clock starts after the wait, not now. With a wait of 0.5 s a 2 s fade runs from
    // 0.5 to 2.5 s; counted from now, its first quarter would be over before the first frame.
    const ComparisonSnapshotMorphPlan plan{start,  target,     recall.wireProducts, recall.allowedParameterKeys,
                                           forceAll, timing, now + wait, forceAll};
    if (wait > 0) {
        context_.log(fmt::format("Snapshot {} · waiting {:.2f} s until the PCM accepts writes after the Program Change",
                                 snapshot.slot + 1, wait));
    }
    link_.ignoreHardwareFeedbackUntil(now + timing.effectiveDuration + wait +
                                      EditorSessionPacing::soundChangeFeedbackGuard);
    showMorphStatus(timing,
                    forceAll ? fmt::format("all {} addressable scalar values", n) : fmt::format("{} changed values", n),
                    snapshot.name);
    // The delayed frame takes its start from the plan copied into the closure, because the local
    // start no longer exists by then.
    if (wait > 0)
        context_.after(wait, [this, id, plan] { sendFrame(id, plan, plan.start, 1); });
    else
        sendFrame(id, plan, start, 1);
}

void SnapshotRecall::sendWhole(const UUID& id, std::optional<uint8_t> wireBank, const PCMEffect& sound,
                               const std::string& why)
{
    auto& recall = *pending_;
    recall.phase = ComparisonSnapshotRecallPhase::morphingParameters;
    // The flag separates this recall from one that sends frames. Both the delayed upload and
    // wholeSent test it before they act.
    recall.sendsWhole = true;
    recall.appliedEffect = sound;
    recall.morphedValueCount = 0;
    const std::string name = recallName(recall);
    const PCMProductID product = recall.wireProduct.value_or(recall.snapshot->sourceProduct);
    host_.showTarget(sound, product, recall.requiresBaseChange);
    const double wait = link_.writesWaitFor();
    const Seconds now = context_.now();
    // The guards match those of morph, but without a fade's length, since the sound goes in one
    // piece.
    if (wireBank)
        host_.extendEchoGuard(*wireBank, recall.base.program,
                              now + wait + context_.timings().scalarMessageCompletionTimeout +
                                  EditorSessionPacing::snapshotMorphEchoGuardMargin);
    link_.ignoreHardwareFeedbackUntil(now + wait + EditorSessionPacing::soundChangeFeedbackGuard);
    context_.log(fmt::format("Snapshot {}: {}; its whole sound goes as one Current Edit Buffer", recallSlot(recall) + 1,
                             why));
    context_.showStatus("Sending " + name + " to the PCM whole: " + why + "…");
    // The closure holds the sound and the reason by value, because it may run after the wait, and
    // the recall may have been replaced by then.
    const auto upload = [this, id, sound, why] {
        if (!isCurrent(id) || !pending_->sendsWhole)
            return;
        link_.uploadWholeSound(sound, "Snapshot " + recallName(*pending_),
                               [this, id, why](bool sent) { wholeSent(id, sent, why); });
    };
    if (wait > 0)
        context_.after(wait, upload);
    else
        upload();
}

void SnapshotRecall::wholeSent(const UUID& id, bool sent, const std::string& why)
{
    if (!isCurrent(id) || !pending_->sendsWhole)
        return;
    // Copied so that pending_ can be cleared while the name, slot and sound are still needed
    // below.
    const PendingComparisonSnapshotRecall done = *pending_;
    const std::string name = recallName(done);
    const int slot = recallSlot(done);
    // An upload that was not confirmed also drops a queued request, clears the active slot and
    // leaves the snapshot waiting for Send to PCM.
    if (!sent) {
        pending_.reset();
        successor_.reset();
        forgetBeliefs();
        // The device plays the base, or what the upload left of it: the Snapshot is the editor's alone.
        host_.soundAwaitsSend();
        context_.showStatus(wholeSoundNotTaken("Snapshot " + name + " is in the editor", why));
        context_.log(fmt::format("Failed while applying comparison Snapshot {}", slot + 1));
        return;
    }
    const PCMEffect sound = done.appliedEffect ? *done.appliedEffect : done.snapshot->effect;
    apply(done, slot, done.wireProduct, sound);
    pending_.reset();
    context_.showStatus("Recalled " + name + " · " + why + ", so its whole sound went to the PCM.");
    context_.log(fmt::format("Recalled comparison Snapshot {}: {}", slot + 1, name));
    if (!link_.hasSource())
        return;
    // The device now plays the Snapshot's algorithm: it describes that one's parameters.
    context_.after(EditorSessionPacing::restoredSoundMetadataRefreshDelay, [this, sound] {
        // The descriptions are requested only if no newer recall has begun and the editor still
        // shows this very sound; otherwise they would describe the wrong one.
        if (!pending_ && context_.effect() == sound)
            link_.describeParameters({});
    });
}

// The order of the cases matters. A request of 0 s is reported as no fade. A request of 0.2 s with
// an effective 0.8 s is reported as raised to the shortest smooth fade. Only a request that fits
// is then reported by whether the link limits its number of frames.
void SnapshotRecall::showMorphStatus(const ScalarFadeTiming& timing, const std::string& values, const std::string& name)
{
    if (timing.requestedDuration <= 0)
        context_.showStatus("Applying " + values + " for " + name + " without Read PCM…");
    else if (timing.requestedDuration < timing.effectiveDuration)
        context_.showStatus(fmt::format("Morphing {} to {} · requested Fade {:.2f} s cannot fit two complete frames "
                                        "on the {}; shortest achievable smooth Fade is {:.2f} s, using that "
                                        "duration…",
                                        values, name, timing.requestedDuration, timing.linkDescription,
                                        timing.minimumSmoothDuration));
    else if (!timing.wireLimited)
        context_.showStatus(fmt::format("Morphing {} to {} · Fade {:.2f} s…", values, name, timing.requestedDuration));
    else
        context_.showStatus(fmt::format("Morphing {} to {} · Fade {:.2f} s using up to {} complete frame slots at "
                                        "the {} rate…",
                                        values, name, timing.requestedDuration, timing.rounds, timing.linkDescription));
}

void SnapshotRecall::sendFrame(const UUID& id, const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous,
                               int frame)
{
    // The handlers outlive this call, so they capture the ID, the plan and the frame number by
    // value and ask isMorphing instead of relying on being cancelled.
    ScalarFadeFrameHandlers on;
    on.isCurrent = [this, id] { return isMorphing(id); };
    on.sender = ScalarFades::Sender::snapshotMorph;
    on.unencodable = [this, id](const std::string& error) { fail(id, error); };
    on.messageCompleted = [this, id](const ComparisonSnapshotMorphMessage& message,
                                     const std::optional<std::string>& error,
                                     bool failed) { return messageCompleted(id, message, error, failed); };
    on.frameSent = [this, id, plan, frame](const PCMEffect& frameEffect, Seconds frameStart,
                                           const std::vector<ComparisonSnapshotMorphMessage>& messages) {
        frameSent(id, plan, frame, frameEffect, frameStart, messages);
    };
    // The tracker has to see the complete handlers, so this comes after they are filled in and
    // before they are moved to the sender.
    refusals_.watch(on);
    frames_.sendFrame(plan, previous, frame, std::move(on));
}

// The result tells the sender whether to go on: true only for a message that went well in a recall
// that is still morphing.
bool SnapshotRecall::messageCompleted(const UUID& id, const ComparisonSnapshotMorphMessage& message,
                                      const std::optional<std::string>& error, bool failed)
{
    // The watchdog ends for every completion, including a late one, because the message it was
    // timing is finished either way.
    fades_.endWatchdog(ScalarFades::Sender::snapshotMorph);
    // This must come before the isMorphing test, which is also false while values are taken back;
    // the recall would otherwise be treated as already ended.
    if (isCurrent(id) && pending_->takingBack)
        return false; // the recall is sending back what the device may not hold
    if (isMorphing(id)) {
        if (!failed)
            return true;
        fail(id, message.label + ": " + error.value_or("MIDI send failed"));
        return false;
    }
    // The recall ended while this message was on the wire.
    host_.endedRecallLeftTheWire();
    return false;
}

// Runs after each complete frame and chooses what follows: a queued recall, the next frame, or the
// end of the fade with its wait for refusals.
void SnapshotRecall::frameSent(const UUID& id, const ComparisonSnapshotMorphPlan& plan, int frame,
                               const PCMEffect& frameEffect, Seconds frameStart,
                               const std::vector<ComparisonSnapshotMorphMessage>& messages)
{
    if (!isMorphing(id))
        return;
    fades_.recordFrame(id, messages);
    host_.showFrame(frameEffect);
    // The queued recall starts only now, with this frame shown in the editor, so its own fade
    // continues from the values just sent.
    if (successor_)
        return supersede(frameEffect);
    // Frames count from 1, so with 4 rounds frame 4 is the last one.
    if (frame < plan.timing.rounds) {
        // The time this frame took goes into the choice, so a host that has fallen behind may skip
        // frames: after frame 2 the next may be 5. The fade then keeps its duration instead of
        // stretching.
        const int next = fades_.nextFrame(frame, plan.timing, plan.startedAt, context_.now() - frameStart);
        context_.after(fades_.nextFrameDelay(plan.timing, plan.startedAt, next),
                       [this, id, plan, frameEffect, next] { sendFrame(id, plan, frameEffect, next); });
        return;
    }
    const auto& recall = *pending_;
    fades_.logTally(id, fmt::format("Snapshot {}", recallSlot(recall) + 1));
    // The sound is adopted now, though pending_ stays set until the quiet interval is over, so a
    // late Failure reply still finds its recall.
    apply(recall, recallSlot(recall), recall.wireProduct, plan.target);
    // The last frame goes from the start to the target: its messages are every value that went.
    const int sent = int(messages.size() / std::max<size_t>(recall.wireProducts.size(), 1));
    // With no message sent nothing can be refused, so there is no reply to wait for.
    if (messages.empty())
        return complete(id, sent);
    // The device answers a refused value with a Failure and a taken one with nothing: the recall
    // is complete once the reply lane's quiet interval has passed without one.
    const Seconds window = metadataReplyQuietInterval(context_.timings());
    // During this wait a Failure may have begun the taking back, or a new request may have been
    // queued, so both are tested again before the recall counts as complete.
    context_.after(window, [this, id, sent, target = plan.target] {
        if (!isMorphing(id))
            return;
        if (successor_)
            return supersede(target);
        complete(id, sent);
    });
}

void SnapshotRecall::complete(const UUID& id, int sent)
{
    if (!isCurrent(id))
        return;
    // The record is moved out first, so the rest of the method already runs with no recall
    // pending. The test above makes sure that there is one to take.
    const PendingComparisonSnapshotRecall done = *std::exchange(pending_, std::nullopt);
    // The quiet interval is over or nothing was sent, so a later Failure must no longer be matched
    // with these values.
    refusals_.forget();
    const std::string name = recallName(done);
    const std::string location = PCMLibraryPreset::locationLabel(done.base.bank, done.base.program);
    const int n = done.morphedValueCount;
    const std::string kept = "Recalled " + name + " without reloading " + location;
    const PCMEffect applied = done.appliedEffect ? *done.appliedEffect : done.snapshot->effect;
    // What the device said of the sound before is another algorithm's: a value of this one that it
    // has not described cannot go singly, and until it goes the device plays another sound than
    // the editor shows.
    const bool leftValues = sent < n && applied.algorithmID != done.startingEffect.algorithmID;
    if (leftValues) {
        context_.log(fmt::format("Snapshot {}: {} of {} scalar values could not go before the PCM describes its "
                                 "parameters",
                                 recallSlot(done) + 1, n - sent, n));
        host_.soundAwaitsSend();
        // The second send depends on descriptions the device replies with, so it needs a source.
        // If it cannot start, the user is told how many values are missing and that Send to PCM
        // completes the sound.
        if (!link_.hasSource() || !sendOnceDescribed(done, applied))
            context_.showStatus(fmt::format("Snapshot {} is in the editor, but the PCM did not take it: sent {} of "
                                            "{} scalar values to {}; the PCM has not described the parameters of "
                                            "the other {}. Send to PCM puts the whole sound into the PCM.",
                                            name, sent, n, location, n - sent));
    } else if (n == 0)
        context_.showStatus("Recalled " + name + " · its parameter values already matched the current sound.");
    else if (done.requiresBaseChange)
        context_.showStatus(fmt::format("Recalled {} · selected {}, skipped redundant Read PCM and applied all {} "
                                        "scalar values.",
                                        name, location, n));
    else if (done.fadeDuration < done.effectiveFadeDuration)
        context_.showStatus(fmt::format("{} · requested Fade {:.2f} s was below the {} capacity; shortest achievable "
                                        "smooth Fade was {:.2f} s.",
                                        kept, done.fadeDuration, done.fadeLinkDescription,
                                        done.fadeMinimumSmoothDuration));
    else if (done.fadeIsWireLimited)
        context_.showStatus(fmt::format("{} · morphed {} values over {:.2f} s using up to {} complete frame slots at "
                                        "the {} rate; stale intermediate slots were skipped if the host fell behind.",
                                        kept, n, done.effectiveFadeDuration, done.fadeRoundCount,
                                        done.fadeLinkDescription));
    else if (done.effectiveFadeDuration > 0)
        context_.showStatus(fmt::format("{} · morphed {} values over {:.2f} s.", kept, n, done.effectiveFadeDuration));
    else
        context_.showStatus(fmt::format("{} · changed {} parameters only.", kept, n));
    // Patches are not covered by the count of scalar values, so they go in a send of their own,
    // from the sound before the recall to the one applied.
    link_.sendChangedPatches(done.startingEffect, applied, fmt::format("Snapshot {}", recallSlot(done) + 1),
                             done.requiresBaseChange);
    context_.log(fmt::format("Recalled comparison Snapshot {}: {}", recallSlot(done) + 1, name));
    // A described pass that has just started waits for the descriptions itself, so no second
    // request is made here.
    if (!link_.hasSource() || describedPass_)
        return;
    if (done.preservesMetadataContext)
        return host_.requestPriorityDisplays();
    const double margin = EditorSessionPacing::recalledSnapshotMetadataQuietMargin;
    const double untilQuiet = host_.metadataQuietAt() + margin - context_.now();
    // Waits until the metadata lane has been quiet for the margin. With a margin of 0.5 s, quiet
    // at 10.0 and now 9.8, the delay is 0.7 s; with now at 12.0 the difference is negative and the
    // plain margin is used.
    context_.after(untilQuiet >= 0 ? untilQuiet : margin, [this, done] { refreshMetadataAfter(done); });
}

// Sends the recalled sound a second time, now that its algorithm is loaded and the device can
// describe the parameters. Returns whether the send started; complete uses the answer to choose
// the status and to decide whether to request the descriptions.
bool SnapshotRecall::sendOnceDescribed(const PendingComparisonSnapshotRecall& done, const PCMEffect& sound)
{
    // Each pass has its own token, so callbacks of an earlier pass cannot end a later one.
    const UUID pass = context_.makeToken();
    describedPass_ = pass;
    const std::string name = recallName(done);
    const std::string location = PCMLibraryPreset::locationLabel(done.base.bank, done.base.program);
    // Returns true only to the first callback that ends this pass. A second ending, or one from a
    // replaced pass, gets false and shows nothing.
    const auto ends = [this, pass] {
        if (describedPass_ != pass)
            return false;
        describedPass_.reset();
        return true;
    };
    WholeScalarSend send;
    send.subject = "Snapshot " + name;
    send.inEditor = send.subject + " is in the editor";
    send.location = location;
    // A newer recall, or other values in the editor, end the wait; the sound stays waiting for Send.
    send.isCurrent = [this, pass, sound] {
        // Only the algorithm and the two parameter lists are compared, so a change to some other
        // part of the sound does not end the wait.
        const auto& shown = context_.effect();
        return describedPass_ == pass && !pending_ && shown && shown->algorithmID == sound.algorithmID &&
               shown->type1Parameters == sound.type1Parameters && shown->type2Parameters == sound.type2Parameters;
    };
    send.finished = [this, ends, name, location](const ScalarFadeTiming&, int count) {
        if (!ends())
            return;
        // Takes back the waiting state that complete set when it found values missing.
        host_.soundReachedDevice();
        context_.showStatus(fmt::format("Recalled {} · selected {} and applied all {} scalar values once the PCM had "
                                        "described its parameters.",
                                        name, location, count));
        context_.log("Snapshot " + name + ": the PCM took the values it had not described before");
    };
    // The pass just ends here: the sound goes on waiting for Send to PCM, and no success is
    // reported.
    send.leftValues = [ends] { ends(); };
    send.failed = [this, ends, name](const std::string& error) {
        if (!ends())
            return;
        context_.showError("Snapshot " + name + " is in the editor, but its scalar synchronization failed: " + error);
    };
    send.cancelled = [ends] { ends(); };
    // Every value goes again: what the device holds of those it could not take is unknown.
    if (described_.startWhole("Snapshot " + name, sound, sound, done.wireProducts, true, true, 0, std::move(send)))
        return true;
    // Clearing the token lets complete go on to its usual request for descriptions, which it skips
    // while a pass is set.
    describedPass_.reset();
    return false;
}

void SnapshotRecall::refreshMetadataAfter(const PendingComparisonSnapshotRecall& done)
{
    // A newer recall will request the descriptions of its own sound.
    if (pending_)
        return;
    const PCMEffect applied = done.appliedEffect ? *done.appliedEffect : done.snapshot->effect;
    const auto device = link_.devicePreset();
    // Both sides must still match the finished recall: the editor's sound and the bank and program
    // the device plays. If either has moved on, the descriptions would belong to something else.
    if (context_.effect() == applied && device && device->bank == done.base.bank &&
        device->program == done.base.program)
        link_.describeParameters({});
}

// Used by the endings after which the device's sound is in doubt: a failure, an unconfirmed upload
// and a selection made at the device.
void SnapshotRecall::forgetBeliefs()
{
    host_.forgetRecallBeliefs();
    slots_.setActiveSlot(std::nullopt);
}

// Ends the recall from any phase. It is taken out of pending_ first, so messages still under way
// find no current recall when they complete.
void SnapshotRecall::fail(const UUID& id, const std::string& message)
{
    if (!isCurrent(id))
        return;
    const PendingComparisonSnapshotRecall failed = *std::exchange(pending_, std::nullopt);
    // A queued request is dropped as well, so that it does not start by itself on a device whose
    // state is in doubt.
    successor_.reset();
    refusals_.forget();
    forgetBeliefs();
    link_.ignoreHardwareFeedbackUntil(context_.now() + EditorSessionPacing::stoppedRecallFeedbackGuard);
    const std::string name = recallName(failed);
    context_.showStatus("Snapshot " + name +
                        " stopped at the last scalar frame which completed; its starting-preset authority was "
                        "cleared for safety.");
    context_.showError("Snapshot " + name + " could not be sent: " + message);
    context_.log(fmt::format("Failed while applying comparison Snapshot {}", recallSlot(failed) + 1));
}

// A Failure reply does not name the value it refuses, so it is matched by phase, product,
// addressee and the time since the last value went out. What does not fit is logged and ignored.
void SnapshotRecall::failureReplyArrived(PCMProductID product, bool addressesUs)
{
    if (!pending_)
        return;
    // While the base is being selected none of this recall's values has gone out, so the reply
    // must belong to something earlier.
    if (pending_->phase != ComparisonSnapshotRecallPhase::morphingParameters) {
        context_.log("Ignored stale PCM Failure while preparing Snapshot recall");
        return;
    }
    // Follows the same order as morph: an algorithm above 4 first, then the recall's product, then
    // the snapshot's own. It serves only when the list of products is empty.
    PCMProductID expected = pending_->snapshot ? pending_->snapshot->sourceProduct : context_.sourceProduct();
    if (pending_->snapshot && pending_->snapshot->effect.algorithmID > 4)
        expected = PCMProductID::pcm91;
    else if (pending_->wireProduct)
        expected = *pending_->wireProduct;
    const std::vector<PCMProductID> accepted =
        pending_->wireProducts.empty() ? std::vector<PCMProductID>{expected} : pending_->wireProducts;
    // A value sent may be the refused one until its quiet interval has passed, mid-frame too.
    const bool ours = std::find(accepted.begin(), accepted.end(), product) != accepted.end() && addressesUs;
    // A reply counts only if it comes from a product the values went to, is meant for this editor,
    // and a value is still open to refusal or being taken back.
    if (!ours || (!refusals_.isTakingBack() && !refusals_.mayBeRefused())) {
        context_.log("Ignored stale PCM Failure outside an active Snapshot scalar write");
        return;
    }
    // A Failure during the taking back concerns the values sent to undo the change. The tracker
    // handles it, and the process must not start a second time.
    if (refusals_.isTakingBack())
        return refusals_.refusedWhileTakingBack();
    // The frames stop; what the device may not have taken goes back to what it surely held.
    pending_->takingBack = true;
    const UUID id = pending_->id;
    // The callback reports the sound the device should hold now and whether that is certain, and
    // refused ends the recall with it.
    refusals_.takeBack(
        ScalarRefusals::Back::toLastTaken, refusals_.values().sound(), context_.effect().value_or(PCMEffect{}),
        accepted, [this, id] { return isCurrent(id); },
        [this, id](const PCMEffect& held, bool known) { refused(id, held, known); });
}

void SnapshotRecall::refused(const UUID& id, const PCMEffect& held, bool known)
{
    if (!isCurrent(id))
        return;
    // The name is read before fail empties pending_.
    const std::string name = recallName(*pending_);
    host_.showFrame(held);
    fail(id, "one of the parameter changes was not accepted");
    // With known values the editor already shows what the device holds, and the message from fail
    // is enough.
    if (known)
        return;
    // This comes after fail, so the more exact status replaces the general one it has just shown.
    host_.soundAwaitsSend();
    context_.showStatus("Snapshot " + name +
                        " stopped: the PCM refused a value and the values it holds are not known; Send to PCM puts "
                        "the whole sound into the PCM.");
}

bool SnapshotRecall::cancelForExternalSelection(uint8_t wireBank, uint8_t program)
{
    if (!pending_)
        return false;
    // This has to be worked out before pending_ is cleared. It tells the caller that a message may
    // still be on the wire, whose completion messageCompleted will then report to the host.
    const bool onWire = pending_->phase == ComparisonSnapshotRecallPhase::morphingParameters &&
                        fades_.mayBeSending(ScalarFades::Sender::snapshotMorph);
    const std::string name = recallName(*pending_);
    pending_.reset();
    // The selection made at the device wins over a queued recall too.
    successor_.reset();
    refusals_.forget();
    forgetBeliefs();
    context_.log(fmt::format("Cancelled Snapshot {} because PCM externally selected bank {}, program {}", name,
                             wireBank, program));
    return onWire;
}

void SnapshotRecall::supersede(const PCMEffect& lastFrame)
{
    // Both pending_ and successor_ must be set, as they are read without a test. The callers check
    // this through isMorphing and successor_.
    const Successor next = *std::exchange(successor_, std::nullopt);
    const PendingComparisonSnapshotRecall superseded = *std::exchange(pending_, std::nullopt);
    fades_.logTally(superseded.id, fmt::format("Snapshot {} (superseded)", recallSlot(superseded) + 1));
    // The device already plays the superseded recall's base. The host has to know that, because
    // requiresBaseChange asks it for the starting preset when the next recall begins.
    if (superseded.requiresBaseChange)
        host_.keepSupersededBase(superseded.base, superseded.hardwareBaseIsConfirmed);
    // The last frame is what the device was sent, so it becomes the baseline for the recall that
    // follows.
    context_.soundRecord().setLoadedEffectBaseline(lastFrame);
    slots_.setActiveSlot(std::nullopt);
    // With pending_ already empty, this call cannot queue itself again behind the recall it
    // replaces. It goes through every check afresh, since the slot may have changed while it
    // waited.
    recall(next.slot, next.fadeDuration);
}

} // namespace ostrel
