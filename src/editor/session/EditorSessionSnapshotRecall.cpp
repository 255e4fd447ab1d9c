/*
 * Joins its stages through send callbacks and main-queue delays, each carrying the recall's id so
 * that late work can be recognised and dropped. A base selection leads, through its send
 * completion and the settle delay, to a plan that is passed by value from frame to frame. A
 * finished frame either schedules a later one, gives way to a waiting successor, or applies the
 * snapshot and completes. The pending recall is the shared state: every ending clears it, and the
 * endings that still need its details first move it into a local or copy out the name.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <fmt/format.h>

#include <algorithm>

// A comparison snapshot recall on the device: select the snapshot's base when the device does not
// hold it, let it settle, then morph the differing scalar values frame by frame, the editor
// showing each completed frame. It ends completed, failed, cancelled by the front panel, or
// superseded by the latest recall asked for while one of its messages was on the wire.

namespace ostrel {

namespace {

// A recall without a snapshot yields an empty name, so status and log text can be built without
// checking first.
std::string recallName(const PendingComparisonSnapshotRecall& recall)
{
    return recall.snapshot ? recall.snapshot->name : std::string();
}

// The slot counts from zero and callers add one for display, so slot 0 is logged as Snapshot 1. A
// recall without a snapshot also gives 0, which can't be told apart from the first slot.
int recallSlot(const PendingComparisonSnapshotRecall& recall)
{
    return recall.snapshot ? int(recall.snapshot->slot) : 0;
}

} // namespace

// False when nothing is pending as well as when another recall has taken over, so one test covers
// both reasons for a callback to be stale.
bool EditorSession::isCurrentComparisonSnapshotRecall(const UUID& id) const
{
    return snapshots.pendingComparisonSnapshotRecall && snapshots.pendingComparisonSnapshotRecall->id == id;
}

// Stricter than the id test: a recall still selecting its base fails it. The id test must stay
// first, because it guards the dereference of the optional that follows.
bool EditorSession::isCurrentComparisonSnapshotMorph(const UUID& id) const
{
    return isCurrentComparisonSnapshotRecall(id) &&
           snapshots.pendingComparisonSnapshotRecall->phase == ComparisonSnapshotRecallPhase::morphingParameters;
}

// Clears away the reads, scans, metadata requests and display refreshes that were queued or
// running before a recall. Their tokens are emptied here, so nothing started earlier still counts
// as the current request.
void EditorSession::cancelActivityForSnapshotRecall()
{
    auto& r = reading;
    auto& l = library;
    if (retireStartupRead("the user recalled a comparison Snapshot", false, false))
        log("Cancelled the scheduled startup Current Edit Buffer read before Snapshot recall");
    if (r.pendingFollowPresetRead) {
        r.pendingFollowPresetRead->cancel();
        r.pendingFollowPresetRead.reset();
    }
    ++r.followSelectionGeneration;
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    l.pendingRegisterCopy.reset();
    // Sampled before the tokens are emptied below; taken any later it would be false and the
    // cancellation status would not appear.
    const bool wasReading = l.libraryToken || l.registerBankRequestToken;
    // The exchange empties the member before the call begins, so the callee receives the old token
    // while the session already shows no scan running.
    endLibraryScan(std::exchange(l.libraryToken, std::nullopt));
    l.libraryScanStartedToken.reset();
    l.isScanningLibrary.setIfChanged(false);
    l.libraryProgress.setIfChanged(0.0);
    endRegisterBankRequest(std::exchange(l.registerBankRequestToken, std::nullopt));
    if (wasReading)
        l.libraryStatus.setIfChanged("Library/bank read cancelled by comparison Snapshot recall.");
    endMetadataDiscovery(std::exchange(metadata.metadataToken, std::nullopt));
    metadata.priorityDisplayToken.reset();
    metadata.displayRefreshTokens.clear();
    metadata.displayRefreshPendingValues.clear();
    metadata.displayRefreshLastAttemptAt.clear();
    live_.forgetPatchUploads();
    // Opens a 0.55 second window in which metadata replies are ignored. Completion waits for this
    // same deadline before it refreshes metadata.
    metadata.ignoreMetadataResponsesUntil = mainQueue().now() + 0.55;
}

// Runs only in the base-selecting phase, so a repeated call after the morph has begun sends no
// second Program Change.
void EditorSession::selectComparisonSnapshotBase(const UUID& id)
{
    auto& s = snapshots;
    if (!isCurrentComparisonSnapshotRecall(id) ||
        s.pendingComparisonSnapshotRecall->phase != ComparisonSnapshotRecallPhase::selectingFactoryBase)
        return;
    // Dropped before anything is sent, since the device's preset can't be vouched for while a
    // Program Change is under way. These stay cleared even if the bank lookup below fails.
    identity.currentDevicePreset.reset();
    identity.confirmedRegisterSnapshotPreset.reset();
    setActiveComparisonSnapshotSlot(std::nullopt);
    const PCMLibraryPreset base = s.pendingComparisonSnapshotRecall->base;
    const auto wireBank =
        wireBankForProgramChange(base.bank, base.program, "Snapshot " + recallName(*s.pendingComparisonSnapshotRecall));
    // Without a wire bank nothing can be sent, so the recall ends here before any message goes
    // out.
    if (!wireBank) {
        s.pendingComparisonSnapshotRecall.reset();
        return;
    }
    // The completion holds the session weakly, as it may arrive after the session is gone. The
    // wire bank travels with it because the morph needs it later to find this selection's echo
    // guard.
    sendProgramSelection(*wireBank, base.program, midiChannel(),
                         [weak = weak_from_this(), id, bank = *wireBank](const MIDISendResult& result) {
                             if (auto self = weak.lock())
                                 self->comparisonSnapshotBaseDidSelect(id, bank, result);
                         });
}

// A successful send doesn't start the morph directly: it records how far the base can be believed,
// then waits for the device to settle.
void EditorSession::comparisonSnapshotBaseDidSelect(const UUID& id, uint8_t wireBank, const MIDISendResult& result)
{
    auto& s = snapshots;
    if (!isCurrentComparisonSnapshotRecall(id)) {
        log("Ignored stale Snapshot factory-recall completion");
        return;
    }
    if (result.failed())
        return failComparisonSnapshotRecall(id, "starting preset could not be selected: " + result.errorDescription());
    auto& recall = *s.pendingComparisonSnapshotRecall;
    // A base in a register bank stays unconfirmed even after a successful send. If the recall is
    // superseded, this flag decides whether the base is recorded as the device's current preset.
    recall.hardwareBaseIsConfirmed = !isRegisterBank(recall.base.bank);
    setReadStatus("PCM selected " + PCMLibraryPreset::locationLabel(recall.base.bank, recall.base.program) + " " +
                  recall.base.name + " · applying all saved scalar values without Read PCM…");
    // The recall can be cancelled or replaced during this delay, which is why the morph checks the
    // id again on entry.
    mainQueue().asyncAfter(timings.comparisonSnapshotBaseSettleDelay, [weak = weak_from_this(), id, wireBank] {
        if (auto self = weak.lock())
            self->morphToComparisonSnapshot(id, wireBank);
    });
}

// Settles what the device is assumed to hold, what it should hold and which values differ, then
// freezes that into a plan for the frames. An empty wireBank leaves the echo guard as it is.
void EditorSession::morphToComparisonSnapshot(const UUID& id, std::optional<uint8_t> wireBank)
{
    auto& s = snapshots;
    if (!isCurrentComparisonSnapshotRecall(id))
        return;
    auto& recall = *s.pendingComparisonSnapshotRecall;
    const PCM91ComparisonSnapshot snapshot = *recall.snapshot;
    // An applied effect already stored on the recall takes precedence over the snapshot's own
    // effect.
    PCMEffect target = recall.appliedEffect ? *recall.appliedEffect : snapshot.effect;
    std::optional<PCMEffect> known;
    const bool factoryBase = !isRegisterBank(recall.base.bank);
    const auto map = deviceMap();
    const auto factory = recall.requiresBaseChange && factoryBase && map
                             ? map->factoryEffect(recall.base.bank, recall.base.program)
                             : std::nullopt;
    if (!recall.requiresBaseChange) {
        // The Soft Row is not a scalar value: the device keeps the one it has.
        target.softRowAssignments = recall.startingEffect.softRowAssignments;
    } else {
        // The factory content may serve as the starting point only if its use is enabled, a live
        // PCM91 is proven and the algorithms match. Failing any of these, the start is treated as
        // unknown and all values are sent.
        if (metadata.usesFactoryContentFromDeviceMap && factory && isLivePCM91Proven() &&
            factory->algorithmID == target.algorithmID)
            known = factory;
        // The Soft Row follows the factory preset on a matching algorithm alone, even where its
        // scalar values were not accepted as the start.
        if (factory && factory->algorithmID == target.algorithmID)
            target.softRowAssignments = factory->softRowAssignments;
    }
    const PCMEffect start = known ? *known : recall.startingEffect;
    PCMProductID product = snapshot.sourceProduct;
    // The first match wins. Algorithm 5 is addressed as a PCM91 whatever the recall already names,
    // while algorithm 4 falls through to the recall's product, then the one confirmed for the
    // selected route, then the snapshot's source.
    if (target.algorithmID > 4)
        product = PCMProductID::pcm91;
    else if (recall.wireProduct)
        product = *recall.wireProduct;
    else if (routeProof.confirmedLiveProductForCreativeRandom &&
             routeProof.creativeRandomProductProofRouteKey == selectedRouteKey())
        product = *routeProof.confirmedLiveProductForCreativeRandom;
    recall.wireProduct = product;
    // A list of products already on the recall is kept; otherwise the chosen product is the sole
    // one addressed.
    if (recall.wireProducts.empty())
        recall.wireProducts = {product};
    recall.allowedParameterKeys = scalarTransitionAllowedKeys(start, target);
    recall.appliedEffect = target;
    // After a base change with unknown contents, a difference against startingEffect proves
    // nothing about the device, so values that look equal must be sent too.
    const bool forceAll = recall.requiresBaseChange && !known;
    const int n = transitionScalarCount(start, target, recall.allowedParameterKeys, forceAll);
    // With nothing to send, the frames are skipped but the editor still takes on the snapshot. The
    // stored count of 0 selects the matching completion message.
    if (n < 1) {
        recall.morphedValueCount = 0;
        applyComparisonSnapshotToEditor(snapshot, recall.base, recallSlot(recall), !recall.requiresBaseChange,
                                        recall.hardwareBaseIsConfirmed, product, target);
        return completeComparisonSnapshotRecall(id);
    }
    // Each value is counted once per product: 40 values for 2 products are timed as 80.
    const ScalarFadeTiming timing = fades_.timing(n * int(recall.wireProducts.size()), recall.fadeDuration);
    const Seconds now = mainQueue().now();
    // The fade can outlast the guard set when the program was selected. Extending it past the
    // fade, one message timeout and a further second keeps a late echo of the app's own selection
    // from passing as an outside one.
    if (wireBank)
        extendAppProgramSelectionEchoGuard(*wireBank, recall.base.program,
                                           now + timing.effectiveDuration + timings.scalarMessageCompletionTimeout +
                                               1.0);
    // Must precede the first frame, because the frame callbacks accept the recall only in this
    // phase.
    recall.phase = ComparisonSnapshotRecallPhase::morphingParameters;
    recall.morphedValueCount = n;
    recall.effectiveFadeDuration = timing.effectiveDuration;
    recall.fadeIsWireLimited = timing.wireLimited;
    recall.fadeMinimumSmoothDuration = timing.minimumSmoothDuration;
    recall.fadeLinkDescription = timing.linkDescription;
    recall.fadeRoundCount = timing.rounds;
    const std::vector<PCMProductID> products = recall.wireProducts;
    const ParameterKeySet allowed = recall.allowedParameterKeys;
    // The editor jumps to the target now; each completed frame then replaces it with the values of
    // that frame.
    setEffect(target);
    if (edit.sourceProduct.setIfChanged(product))
        sourceProductDidChange();
    metadata.parameterDisplays.clear();
    setIsDirty(false);
    const double wait = live_.writesWaitFor();
    if (wait > 0) {
        log(fmt::format("Snapshot {} · waiting {:.2f} s until the PCM accepts writes after the Program Change",
                        snapshot.slot + 1, wait));
    }
    // Covers the wait, the fade and a margin: a 2 second fade after a 0.5 second wait ignores
    // feedback for 3.75 seconds from now.
    reading.ignoreHardwareFeedbackUntil = now + timing.effectiveDuration + wait + 1.25;
    const std::string values = forceAll ? fmt::format("all {} addressable scalar values", n)
                                        : fmt::format("{} changed values", n);
    // The order matters, as an immediate request of 0 could also be below the effective duration.
    // A request of 0.5 seconds against an effective 1.2 reports the lengthened fade.
    if (timing.requestedDuration <= 0)
        setReadStatus("Applying " + values + " for " + snapshot.name + " without Read PCM…");
    else if (timing.requestedDuration < timing.effectiveDuration)
        setReadStatus(fmt::format("Morphing {} to {} · requested Fade {:.2f} s cannot fit two complete frames on the "
                                  "{}; shortest achievable smooth Fade is {:.2f} s, using that duration…",
                                  values, snapshot.name, timing.requestedDuration, timing.linkDescription,
                                  timing.minimumSmoothDuration));
    else if (!timing.wireLimited)
        setReadStatus(fmt::format("Morphing {} to {} · Fade {:.2f} s…", values, snapshot.name,
                                  timing.requestedDuration));
    else
        setReadStatus(fmt::format("Morphing {} to {} · Fade {:.2f} s using up to {} complete frame slots at the {} "
                                  "rate…",
                                  values, snapshot.name, timing.requestedDuration, timing.rounds,
                                  timing.linkDescription));
    // The plan's clock starts after the wait. Starting it at now would count the wait as elapsed
    // fade time and put the first frame behind schedule.
    const ComparisonSnapshotMorphPlan plan{start, target, products, allowed, forceAll, timing, now + wait};
    // With no wait, the first frame is sent within this call instead of on a later queue turn.
    if (wait > 0) {
        mainQueue().asyncAfter(wait, [weak = weak_from_this(), id, plan] {
            if (auto self = weak.lock())
                self->sendComparisonSnapshotMorphFrame(id, plan, plan.start, 1);
        });
    } else {
        sendComparisonSnapshotMorphFrame(id, plan, start, 1);
    }
}

// Binds one frame of the shared fade sender to this recall. previous is the effect of the last
// completed frame, or the plan's start for the first. The handlers capture the id and plan by
// value and are handed the session, so they don't keep it alive.
void EditorSession::sendComparisonSnapshotMorphFrame(const UUID& id, const ComparisonSnapshotMorphPlan& plan,
                                                     const PCMEffect& previous, int frame)
{
    ScalarFadeFrameHandlers on;
    on.isCurrent = [id](const EditorSession& session) { return session.isCurrentComparisonSnapshotMorph(id); };
    on.sender = ScalarFades::Sender::snapshotMorph;
    on.unencodable = [id](EditorSession& session, const std::string& error) {
        session.failComparisonSnapshotRecall(id, error);
    };
    on.messageCompleted = [id](EditorSession& session, const ComparisonSnapshotMorphMessage& message,
                               const std::optional<std::string>& error, bool failed) {
        return session.comparisonSnapshotMorphMessageDidComplete(id, message, error, failed);
    };
    // The effect passed here becomes previous for the next frame, which keeps the frames chained
    // on what was actually sent.
    on.frameSent = [id, plan, frame](EditorSession& session, const PCMEffect& frameEffect, Seconds frameStart,
                                     const std::vector<ComparisonSnapshotMorphMessage>& messages) {
        session.comparisonSnapshotMorphFrameDidFinish(id, plan, frame, frameEffect, frameStart, messages);
    };
    sendScalarFadeFrame(plan, previous, frame, std::move(on));
}

// Returns true only if the recall is still morphing and the message succeeded. A failure ends the
// recall; a message whose recall has already ended instead triggers the clean-up below.
bool EditorSession::comparisonSnapshotMorphMessageDidComplete(const UUID& id,
                                                              const ComparisonSnapshotMorphMessage& message,
                                                              const std::optional<std::string>& error, bool failed)
{
    // Stopped before any other test, since the watchdog belongs to the finished message even if
    // its recall is gone.
    fades_.endWatchdog(ScalarFades::Sender::snapshotMorph);
    if (isCurrentComparisonSnapshotMorph(id)) {
        if (!failed)
            return true;
        failComparisonSnapshotRecall(id, message.label + ": " + error.value_or("MIDI send failed"));
        return false;
    }
    // The recall ended while this message was on the wire.
    if (auto& quiescence = reading.pendingPresetReadQuiescence;
        quiescence && quiescence->phase == PresetReadQuiescencePhase::draining) {
        // The late message restarts the quiet period, by at least 0.05 seconds, and the outer max
        // keeps it from shortening. With quietUntil at 10.00, now at 9.98 and a delay of 0.05, it
        // moves to 10.03.
        quiescence->quietUntil =
            std::max(quiescence->quietUntil, mainQueue().now() + std::max(timings.readTimeoutDelay, 0.05));
        schedulePresetReadQuiescenceCheck(quiescence->token);
    }
    // A front-panel selection may have ended the recall while this message was travelling, so the
    // device's chosen program may need selecting again.
    reselectExternalProgramAfterSupersededSend();
    return false;
}

// Runs once all messages of a frame are out, making it the point where the device and editor agree
// and the recall can change course.
void EditorSession::comparisonSnapshotMorphFrameDidFinish(const UUID& id, const ComparisonSnapshotMorphPlan& plan,
                                                          int frame, const PCMEffect& frameEffect, Seconds frameStart,
                                                          const std::vector<ComparisonSnapshotMorphMessage>& messages)
{
    auto& s = snapshots;
    if (!isCurrentComparisonSnapshotMorph(id))
        return;
    fades_.recordFrame(id, messages);
    setEffect(frameEffect);
    metadata.parameterDisplays.clear();
    parameterDisplayPresentation.raiseRevision();
    setIsDirty(false);
    // Tested before both the next frame and the final completion, so a waiting successor takes
    // over even after the last frame.
    if (s.pendingComparisonSnapshotSuccessor)
        return supersedeComparisonSnapshotRecall(frameEffect);
    // The next frame is chosen from the plan's clock and the time this one took, so slots can be
    // skipped when sending lags. The delay is also reckoned from the plan's start, which keeps
    // lateness from adding up.
    if (frame < plan.timing.rounds) {
        const int next = fades_.nextFrame(frame, plan.timing, plan.startedAt, mainQueue().now() - frameStart);
        mainQueue().asyncAfter(fades_.nextFrameDelay(plan.timing, plan.startedAt, next),
                               [weak = weak_from_this(), id, plan, frameEffect, next] {
                                   if (auto self = weak.lock())
                                       self->sendComparisonSnapshotMorphFrame(id, plan, frameEffect, next);
                               });
        return;
    }
    // This reference points into the pending recall and is valid only until completion moves it
    // out, so the tally and editor update come first. The editor is given plan.target, the exact
    // end of the fade.
    const auto& recall = *s.pendingComparisonSnapshotRecall;
    fades_.logTally(id, fmt::format("Snapshot {}", recallSlot(recall) + 1));
    applyComparisonSnapshotToEditor(*recall.snapshot, recall.base, recallSlot(recall), !recall.requiresBaseChange,
                                    recall.hardwareBaseIsConfirmed, recall.wireProduct, plan.target);
    completeComparisonSnapshotRecall(id);
}

// Ends a successful recall: reports it, sends the patches and arranges the metadata refresh, all
// from a local copy.
void EditorSession::completeComparisonSnapshotRecall(const UUID& id)
{
    auto& s = snapshots;
    if (!isCurrentComparisonSnapshotRecall(id))
        return;
    // Moving the contents out leaves the optional engaged, so the reset is still needed for the
    // session to count as free.
    const PendingComparisonSnapshotRecall done = std::move(*s.pendingComparisonSnapshotRecall);
    s.pendingComparisonSnapshotRecall.reset();
    const std::string name = recallName(done);
    const std::string location = PCMLibraryPreset::locationLabel(done.base.bank, done.base.program);
    const int n = done.morphedValueCount;
    const std::string kept = "Recalled " + name + " without reloading " + location;
    // The cases run from most to least specific. A requested 0.4 seconds with an effective 1.1
    // reports the capacity limit, and is not described as an ordinary wire-limited fade.
    if (n == 0)
        setReadStatus("Recalled " + name + " · its parameter values already matched the current sound.");
    else if (done.requiresBaseChange)
        setReadStatus(fmt::format("Recalled {} · selected {}, skipped redundant Read PCM and applied all {} scalar "
                                  "values.",
                                  name, location, n));
    else if (done.fadeDuration < done.effectiveFadeDuration)
        setReadStatus(fmt::format("{} · requested Fade {:.2f} s was below the {} capacity; shortest achievable smooth "
                                  "Fade was {:.2f} s.",
                                  kept, done.fadeDuration, done.fadeLinkDescription, done.fadeMinimumSmoothDuration));
    else if (done.fadeIsWireLimited)
        setReadStatus(fmt::format("{} · morphed {} values over {:.2f} s using up to {} complete frame slots at the {} "
                                  "rate; stale intermediate slots were skipped if the host fell behind.",
                                  kept, n, done.effectiveFadeDuration, done.fadeRoundCount, done.fadeLinkDescription));
    else if (done.effectiveFadeDuration > 0)
        setReadStatus(fmt::format("{} · morphed {} values over {:.2f} s.", kept, n, done.effectiveFadeDuration));
    else
        setReadStatus(fmt::format("{} · changed {} parameters only.", kept, n));
    // Patches follow after the scalar values, compared against the effect held when the recall
    // began. The base change is passed on because the device then no longer has that starting
    // sound.
    const PCMEffect applied = done.appliedEffect ? *done.appliedEffect : done.snapshot->effect;
    sendChangedPatches(done.startingEffect, applied, fmt::format("Snapshot {}", recallSlot(done) + 1),
                       done.requiresBaseChange);
    log(fmt::format("Recalled comparison Snapshot {}: {}", recallSlot(done) + 1, name));
    // With no input selected there is nowhere for metadata replies to arrive from, so no refresh
    // is requested.
    if (!transport->selectedSourceID())
        return;
    if (done.preservesMetadataContext)
        return requestPriorityParameterDisplays();
    // Waits until just after the ignore window, or its replies would be discarded. If the window
    // ends at 10.55 and it is now 10.20, the delay is 0.37 seconds; if it ended long ago, 0.02.
    const double untilQuiet = metadata.ignoreMetadataResponsesUntil + 0.02 - mainQueue().now();
    mainQueue().asyncAfter(untilQuiet >= 0 ? untilQuiet : 0.02, [weak = weak_from_this(), done] {
        if (auto self = weak.lock())
            self->refreshMetadataAfterComparisonSnapshotRecall(done);
    });
}

// Runs after a delay, so it first confirms that the result still stands: no newer recall, an
// unedited effect and the device on the same base. Otherwise it does nothing, including when the
// device's preset is unknown.
void EditorSession::refreshMetadataAfterComparisonSnapshotRecall(const PendingComparisonSnapshotRecall& done)
{
    if (snapshots.pendingComparisonSnapshotRecall)
        return;
    const PCMEffect applied = done.appliedEffect ? *done.appliedEffect : done.snapshot->effect;
    const auto& device = identity.currentDevicePreset;
    if (effect() == applied && device && device->bank == done.base.bank && device->program == done.base.program)
        refreshParameterMetadata();
}

// Withdraws every record of which preset or snapshot the device holds, for endings that leave it
// partway between sounds. The edited effect itself is left alone.
void EditorSession::forgetComparisonSnapshotBeliefs()
{
    auto& id = identity;
    id.currentDevicePreset.reset();
    id.confirmedRegisterSnapshotPreset.reset();
    if (loadedLibraryPreset())
        setLoadedLibraryPreset(std::nullopt);
    id.addressableCreativeRestorePreset.reset();
    updateActiveFactoryBase(std::nullopt);
    identity.snapshotRecallProvenanceInvalidated = true;
    setActiveComparisonSnapshotSlot(std::nullopt);
}

// Does nothing for a recall that is no longer current, so a late failure can't disturb its
// replacement.
void EditorSession::failComparisonSnapshotRecall(const UUID& id, const std::string& message)
{
    auto& s = snapshots;
    if (!isCurrentComparisonSnapshotRecall(id))
        return;
    // id may refer to the field inside the pending recall, as it does from the overload below, so
    // it must not be read after the reset.
    const PendingComparisonSnapshotRecall failed = std::move(*s.pendingComparisonSnapshotRecall);
    s.pendingComparisonSnapshotRecall.reset();
    // A waiting successor is dropped too: after a failure nothing further is sent until another
    // recall is asked for.
    s.pendingComparisonSnapshotSuccessor.reset();
    forgetComparisonSnapshotBeliefs();
    // Replaces the window set for the whole fade, so hardware feedback counts again 0.75 seconds
    // from now.
    reading.ignoreHardwareFeedbackUntil = mainQueue().now() + 0.75;
    const std::string name = recallName(failed);
    setReadStatus("Snapshot " + name +
                  " stopped at the last scalar frame which completed; its starting-preset authority was cleared for "
                  "safety.");
    setErrorText("Snapshot " + name + " could not be sent: " + message);
    log(fmt::format("Failed while applying comparison Snapshot {}", recallSlot(failed) + 1));
}

// Fails whichever recall is pending, for callers that hold no id; without one it does nothing.
void EditorSession::failComparisonSnapshotRecall(const std::string& message)
{
    if (const auto& recall = snapshots.pendingComparisonSnapshotRecall)
        failComparisonSnapshotRecall(recall->id, message);
}

// Returns true only if a morph message was still in flight, and false when there was no recall or
// it was between messages. No error is shown, as the user chose another program on the device.
bool EditorSession::cancelSnapshotRecallForExternalSelection(uint8_t wireBank, uint8_t program)
{
    auto& s = snapshots;
    if (!s.pendingComparisonSnapshotRecall)
        return false;
    // Has to be worked out before the reset below, because the phase is read from the pending
    // recall.
    const bool onWire =
        s.pendingComparisonSnapshotRecall->phase == ComparisonSnapshotRecallPhase::morphingParameters &&
        isComparisonSnapshotMorphWatchdogActive();
    const std::string name = recallName(*s.pendingComparisonSnapshotRecall);
    s.pendingComparisonSnapshotRecall.reset();
    s.pendingComparisonSnapshotSuccessor.reset();
    forgetComparisonSnapshotBeliefs();
    log(fmt::format("Cancelled Snapshot {} because PCM externally selected bank {}, program {}", name, wireBank,
                    program));
    return onWire;
}

// The caller must have checked that a recall and a successor both exist, as they are dereferenced
// here untested. Both are cleared before the new recall starts, so it doesn't meet its own request
// still waiting.
void EditorSession::supersedeComparisonSnapshotRecall(const PCMEffect& lastFrame)
{
    auto& s = snapshots;
    const ComparisonSnapshotSuccessor next = *s.pendingComparisonSnapshotSuccessor;
    s.pendingComparisonSnapshotSuccessor.reset();
    const PendingComparisonSnapshotRecall superseded = std::move(*s.pendingComparisonSnapshotRecall);
    s.pendingComparisonSnapshotRecall.reset();
    fades_.logTally(superseded.id, fmt::format("Snapshot {} (superseded)", recallSlot(superseded) + 1));
    // The base was selected even though its morph didn't finish, so it remains the restore point.
    // It is recorded as the device's preset only if confirmed; a register base leaves that
    // unknown.
    if (superseded.requiresBaseChange) {
        auto& id = identity;
        id.addressableCreativeRestorePreset = superseded.base;
        updateActiveFactoryBase(superseded.base);
        const auto believed =
            superseded.hardwareBaseIsConfirmed ? std::optional<PCMLibraryPreset>(superseded.base) : std::nullopt;
        id.currentDevicePreset = believed;
        setLoadedLibraryPreset(believed);
    }
    // The baseline is the last frame sent rather than the target the fade did not reach.
    identity.loadedEffectBaseline = lastFrame;
    setActiveComparisonSnapshotSlot(std::nullopt);
    recallComparisonSnapshot(next.slot, next.fadeDuration);
}

// Lengthens matching entries and never shortens them: an expiry of 12 with until at 15 becomes 15,
// while until at 11 leaves it at 12. If no entry matches, none is added.
void EditorSession::extendAppProgramSelectionEchoGuard(uint8_t wireBank, uint8_t program, Seconds until)
{
    for (auto& selection : reading.recentAppProgramSelections)
        if (selection.bank == wireBank && selection.program == program && selection.expiresAt < until)
            selection.expiresAt = until;
}

} // namespace ostrel
