/*
 * Follows program selections made on the PCM and orders them against the editor's own writes. A
 * new selection retires older reads and work, then either leads to a fresh read or is parked while
 * older editor messages may still be sending. Once those have ended, the parked selection is sent
 * back to the PCM, and its success leads to the delayed read. Tokens and a generation counter in
 * the reading state let late timers and completions see that they have been overtaken.
 */
#include "editor/session/EditorSession.h"

#include "editor/session/SessionSendErrors.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

void EditorSession::handleFrontPanelProgramChange(uint8_t logicalBank, uint8_t program,
                                                  std::optional<uint8_t> wireBankArgument, bool ambiguousChannelBank,
                                                  std::optional<PCMProductID> product,
                                                  std::optional<uint8_t> deviceIDArgument,
                                                  const std::string& description)
{
    auto& r = reading;
    // Valid programs run from 0 to 49, so 50 is the first one refused.
    if (program > 49) {
        log(fmt::format("Ignored out-of-range PCM program {}", program));
        return;
    }
    // The wire bank is the number the message carried and may differ from the logical bank;
    // without one the two are taken as equal. The echo and duplicate tests compare wire numbers.
    const uint8_t wire = wireBankArgument.value_or(logicalBank);
    // Tested before anything is cancelled. Otherwise the editor's own selection coming back would
    // stop the very work that was started along with it.
    if (wasRecentlySelectedByApp(wire, program)) {
        log("Ignored app Program Change echo; the originating action owns its follow-up");
        return;
    }
    creativeProbe_.cancel("the PCM selected another program");
    creativeStartup_.cancelParkedStart("the PCM selected another program");
    displayTexts_.setValuesAreTheDevicesOwn(false);

    // The device reports one change as SysEx 0x15 and again as channel MIDI: the SysEx knows the bank.
    const auto& qualified = r.productQualifiedExternalSelection;
    // After a 0x15 for wire bank 2, program 7, an ambiguous channel message for 2 and 7 ends here
    // and the known logical bank stays. One for 2 and 8 goes on as a new selection, as does a
    // repeat of 2 and 7 once the readback is no longer awaited.
    if (ambiguousChannelBank && r.externalProgramSelectionAwaitingReadback && qualified &&
        qualified->wireBank == wire && qualified->program == program) {
        log(fmt::format("Ignored ambiguous channel duplicate; product-qualified 0x15 keeps {}:{} authoritative",
                        qualified->logicalBank, qualified->program));
        return;
    }

    // Worked out here because the pending selection is overwritten below. It is true only for a
    // report with a product that repeats the selection already being followed.
    const bool sameFollow =
        product && r.pendingExternalFollowSelection == PendingExternalFollowSelection{wire, program};
    bool staleFollowCancelled = false;
    // A scheduled read is cancelled in either case, but it counts as stale only if this report is
    // not a qualified repeat of its selection. A stale one keeps the read below strict.
    if (r.pendingFollowPresetRead) {
        r.pendingFollowPresetRead->cancel();
        staleFollowCancelled = !sameFollow;
    }
    r.pendingFollowPresetRead.reset();
    // A follow read scheduled earlier compares its own number with this one and gives up when they
    // differ.
    ++r.followSelectionGeneration;
    r.pendingExternalFollowSelection = PendingExternalFollowSelection{wire, program};

    if (!product) {
        // A report without a product cannot renew what is known about the product, but it does
        // discard that knowledge when it names a different selection.
        if (qualified && (qualified->wireBank != wire || qualified->program != program))
            r.productQualifiedExternalSelection.reset();
    } else {
        // Without an ID in the report the session's own stands in, limited to one byte. If ID 5
        // was learnt for this same selection and 127 arrives now, 5 is stored again.
        uint8_t id = deviceIDArgument.value_or(uint8_t(std::clamp(deviceID(), 0, 255)));
        // An All Devices report of the same selection keeps the Device ID learnt before.
        if (id == 127 && qualified && qualified->wireBank == wire && qualified->program == program &&
            qualified->product == *product && qualified->deviceID != 127)
            id = qualified->deviceID;
        r.productQualifiedExternalSelection =
            ProductQualifiedExternalSelection{wire, program, logicalBank, *product, id};
    }

    const bool busy = !r.activeAppProgramSelectionSendTokens.empty();
    // These sends may already be on the wire, so they stay active and are only marked. The mark
    // makes finishAppProgramSelectionSend withhold their completion callbacks.
    if (busy)
        r.supersededAppProgramSelectionSendTokens.insert(r.activeAppProgramSelectionSendTokens.begin(),
                                                         r.activeAppProgramSelectionSendTokens.end());
    // An earlier selection still parked means that what it waited for may not have ended, so the
    // new selection has to be parked as well.
    const bool recoveryWasPending = r.pendingExternalProgramSelectionRecovery.has_value();
    // Disowns a reassertion that is already being sent: its completion finds that the token no
    // longer matches and returns.
    r.activeExternalProgramSelectionRecoveryToken.reset();
    retireStartupRead("the PCM selected another preset from its front panel", true, false);
    creativeProbe_.cancel("the PCM selected another program");
    creativeStartup_.cancelParkedStart("the PCM selected another program");
    const bool scalarWasSending = cancelKnownScalarTransition();

    // A strict follow drains older Current Edit Buffer replies before it reads. That is the
    // default; only if no stale follow was cancelled and no read or quiescence is open does the
    // clock decide, and then the follow is strict until the ignore window has passed. The test
    // comes after retireStartupRead so that it sees the state left by that call.
    bool strict = true;
    if (!staleFollowCancelled && !r.activeReadToken && !r.activePresetReadGeneration &&
        !r.pendingPresetReadQuiescence && !r.retiredStartupReadRequiresQuiescence)
        strict = mainQueue().now() < r.ignoreUnsolicitedSingleEffectUntil;

    // The cancellation is asked for only while a recall runs. Its result is one of the reasons to
    // park this selection below.
    const bool snapshotWasSending =
        snapshotRecall_.isRunning() && cancelSnapshotRecallForExternalSelection(logicalBank, program);
    creative_.cancelFinalStateForExternalProgramChange();
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});

    // Redo would apply steps made on a sound the PCM has just left.
    history_.forgetRedoSteps();
    r.pendingDeviceOnlyProgramSelection.reset();
    r.externalProgramSelectionAwaitingReadback = true;
    identity_.setConfirmedRegisterSnapshotPreset(std::nullopt);

    std::optional<PCMLibraryPreset> preset;
    // An ambiguous bank cannot be tied to a preset until the product is known, so only the wire
    // numbers are kept and the loaded Library preset is cleared.
    if (ambiguousChannelBank) {
        r.pendingAmbiguousProgramSelection = PendingAmbiguousProgramSelection{wire, program};
        setLoadedLibraryPreset(std::nullopt);
    } else {
        const auto& presets = libraryScans_.presets().get();
        // A location the Library does not list still gets a preset with empty texts, so that the
        // selection can be followed and offered as a save destination.
        if (const auto index = presetNameInList(presets, logicalBank, program))
            preset = presets[*index];
        else
            preset = PCMLibraryPreset{logicalBank, program, "", ""};
        r.pendingAmbiguousProgramSelection.reset();
    }
    identity_.setDevicePreset(preset);
    const std::string label = preset ? PCMLibraryPreset::locationLabel(preset->bank, preset->program)
                                     : fmt::format("wire bank {}, program {} (awaiting PCM product)", wire, program);
    setReadStatus("PCM selected " + label + ". Read PCM will retain this as the Save current destination.");
    log("Received PCM selection " + label + (description.empty() ? std::string() : " · " + description));

    // Holds what a later reassertion needs, including the MIDI channel in use now. The fresh token
    // tells this selection from earlier ones.
    const PendingExternalProgramSelection record{makeToken(), wire, program, preset, midiChannel(), label};
    // There is room for one parked selection, so a newer one replaces it and only the latest is
    // sent back.
    if (busy || snapshotWasSending || scalarWasSending || recoveryWasPending) {
        // An older editor write is still on the wire: this selection is reasserted after it.
        r.pendingExternalProgramSelectionRecovery = record;
        // An editor Program Change has its own completion watchdog. For scalar writes, recalls and
        // an earlier parked selection, this one releases the record if no completion does.
        if (snapshotWasSending || scalarWasSending || recoveryWasPending)
            armExternalSelectionScalarWatchdog(record.token);
        undoRedo_.refresh();
        setReadStatus("PCM selected " + label +
                      (snapshotWasSending || scalarWasSending
                           ? " while an older scalar was still sending · this latest selection will be reasserted "
                             "last."
                           : " while an older editor Program Change was still sending · this latest selection will "
                             "be reasserted last."));
        log("Queued latest external selection " + label + " after an older editor MIDI write");
        return;
    }
    followPCMPresetChanged(preset, label, strict);
}

void EditorSession::followPCMPresetChanged(const std::optional<PCMLibraryPreset>& preset,
                                           const std::string& description, bool strict)
{
    auto& r = reading;
    // Cancelled before the setting is checked, so a scheduled read does not survive a call made
    // with Follow turned off.
    if (r.pendingFollowPresetRead) {
        r.pendingFollowPresetRead->cancel();
        r.pendingFollowPresetRead.reset();
    }
    if (!followHardwareChanges())
        return;
    if (!transport->selectedSourceID() || !transport->selectedDestinationID()) {
        setReadStatus("Follow PCM detected " + description + ", but MIDI Input/Output is not ready.");
        return;
    }
    // Taken anew for this follow. If a selection raised the counter to 4, its read carries 5; the
    // next selection makes it 6 and the read with 5 is dropped.
    const int generation = ++r.followSelectionGeneration;
    if (!strict) {
        // Kept so that the delayed read can check that the PCM still stands on this preset.
        // Without a known preset there is no place to compare.
        std::optional<std::pair<uint8_t, uint8_t>> expected;
        if (preset)
            expected = std::pair(preset->bank, preset->program);
        // The delay gives the PCM time to load the program; a read sent at once could return the
        // previous sound.
        r.pendingFollowPresetRead = mainQueue().asyncAfter(
            timings.followProgramChangeReadDelay, [weak = weak_from_this(), generation, expected, description, preset] {
                if (auto self = weak.lock())
                    self->performFollowRead(generation, expected, description, preset);
            });
        setReadStatus("Follow PCM detected " + description + " · waiting for PCM, then reading the preset…");
        return;
    }
    setActiveComparisonSnapshotSlot(std::nullopt);
    r.ignoreHardwareFeedbackUntil = mainQueue().now() + 1.25;
    // Carries the generation and the preset along, so that the end of the drain can be tied to
    // this follow and not to an older one.
    PendingPresetReadQuiescence request;
    request.owner = PresetReadQuiescenceOwner::followSelection;
    request.followGeneration = generation;
    request.preset = preset;
    beginPresetReadQuiescence(std::move(request));
    setReadStatus("Follow PCM detected " + description +
                  " · draining older Current Edit Buffer replies before one fresh read…");
}

void EditorSession::performFollowRead(int generation, std::optional<std::pair<uint8_t, uint8_t>> expected,
                                      const std::string& description, const std::optional<PCMLibraryPreset>& preset)
{
    auto& r = reading;
    // Follow may have been turned off, another selection may have arrived or a port may have gone
    // during the delay, so the conditions are tested again.
    if (!followHardwareChanges() || r.followSelectionGeneration != generation || !transport->selectedSourceID() ||
        !transport->selectedDestinationID())
        return;
    const auto& device = identity_.devicePreset();
    // The generation alone does not cover a device preset changed by some other path, so the
    // location is compared too.
    if (expected && (!device || device->bank != expected->first || device->program != expected->second))
        return;
    // The rest of an older buffer could be taken for the answer to a new request. The strict path
    // is used instead, and it takes a new generation of its own.
    if (inboundLaneIsBusy()) {
        log("Follow PCM found an older Current Edit Buffer still streaming; entering strict quiescence before " +
            description);
        followPCMPresetChanged(preset, description, true);
        return;
    }
    r.pendingFollowPresetRead.reset();
    setActiveComparisonSnapshotSlot(std::nullopt);
    r.ignoreHardwareFeedbackUntil = mainQueue().now() + 1.25;
    log("Follow PCM · reading Current Edit Buffer after " + description);
    // With no known preset the read must not be credited to an earlier one, so the device,
    // Library, register and factory ties are cleared before the plain read.
    if (!preset) {
        identity_.setDevicePreset(std::nullopt);
        setLoadedLibraryPreset(std::nullopt);
        identity_.setConfirmedRegisterSnapshotPreset(std::nullopt);
        updateActiveFactoryBase(std::nullopt);
        readPCM();
        return;
    }
    const auto& q = r.productQualifiedExternalSelection;
    const auto& p = r.pendingExternalFollowSelection;
    // The product and Device ID of the 0x15 report are used only if the report, the followed
    // selection and the preset name the same place. A report left from another program would
    // otherwise steer the read to the wrong product.
    if (q && p && q->wireBank == p->wireBank && q->program == p->program && preset->bank == q->logicalBank &&
        preset->program == q->program) {
        // Without proof of a PCM 91 the read is made as for a PCM 90.
        const PCMProductID product = selectionHasLiveProductProof(*q) ? PCMProductID::pcm91 : PCMProductID::pcm90;
        readLoadedPresetBuffer(*preset, std::nullopt, nullptr, product, q->deviceID, true);
        return;
    }
    // No product or Device ID is known for this selection, so none is passed to the read.
    readLoadedPresetBuffer(*preset, std::nullopt, nullptr, std::nullopt, std::nullopt, false);
}

bool EditorSession::selectionHasLiveProductProof(const ProductQualifiedExternalSelection& selection) const
{
    return selectionIsPCM91(selection);
}

void EditorSession::armExternalSelectionScalarWatchdog(const UUID& token)
{
    // Fires just after the scalar completion timeout, so that a write ending within its limit can
    // release the selection first.
    mainQueue().asyncAfter(timings.scalarMessageCompletionTimeout + 0.01, [weak = weak_from_this(), token] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto& pending = self->reading.pendingExternalProgramSelectionRecovery;
        // The selection was already sent back, or a newer one took its place and the token
        // differs.
        if (!pending || pending->token != token)
            return;
        // The scalar write's own completion reasserts the selection while it may still be sending.
        if (self->fades_.anyMayBeSending())
            return;
        self->log("Scalar send completion watchdog released the latest external selection");
        // Goes through the common entry, which still holds back while an editor Program Change or
        // another reassertion is active.
        self->reselectExternalProgramAfterSupersededSend();
    });
}

void EditorSession::reselectExternalProgramAfterSupersededSend()
{
    auto& r = reading;
    // This can be called after any send ends: it goes on only when no editor Program Change is
    // active, no fade may be sending, no reassertion is under way and a selection is parked. With
    // two sends open, the first to finish returns here and the second gets through.
    if (!r.activeAppProgramSelectionSendTokens.empty() || fades_.anyMayBeSending() ||
        r.activeExternalProgramSelectionRecoveryToken || !r.pendingExternalProgramSelectionRecovery)
        return;
    // Copied before the reset below destroys the parked record; the completion callback needs its
    // own copy as well.
    const PendingExternalProgramSelection selection = *r.pendingExternalProgramSelectionRecovery;
    r.pendingExternalProgramSelectionRecovery.reset();
    // Set before the send, so that a completion arriving at once already finds its token.
    r.activeExternalProgramSelectionRecoveryToken = selection.token;
    identity_.setDevicePreset(selection.preset);
    identity_.setConfirmedRegisterSnapshotPreset(std::nullopt);
    // A selection without a preset is still ambiguous, so its wire numbers are put back for the
    // product to settle.
    if (!selection.preset)
        r.pendingAmbiguousProgramSelection = PendingAmbiguousProgramSelection{selection.wireBank, selection.program};
    undoRedo_.refresh();
    setReadStatus("Re-selecting external " + selection.description +
                  " after the superseded editor Program Change finished…");
    // Uses the channel noted when the selection arrived, so a channel setting changed since then
    // does not redirect it.
    sendProgramSelection(selection.wireBank, selection.program, selection.channel,
                         [weak = weak_from_this(), selection](const MIDISendResult& result) {
                             if (auto self = weak.lock())
                                 self->finishExternalSelectionReassertion(result, selection);
                         });
}

void EditorSession::finishExternalSelectionReassertion(const MIDISendResult& result,
                                                       const PendingExternalProgramSelection& selection)
{
    auto& r = reading;
    // A front-panel selection made during the send has cleared the token, and this result no
    // longer speaks for the current selection.
    if (r.activeExternalProgramSelectionRecoveryToken != selection.token)
        return;
    r.activeExternalProgramSelectionRecoveryToken.reset();
    undoRedo_.refresh();
    // After a failed send it is no longer known which preset the PCM holds, so the device preset,
    // register preset and factory base are cleared and no read follows.
    if (result.failed()) {
        identity_.setDevicePreset(std::nullopt);
        identity_.setConfirmedRegisterSnapshotPreset(std::nullopt);
        updateActiveFactoryBase(std::nullopt);
        setErrorText("The older editor Program Change finished, but " + selection.description +
                     " could not be reselected: " + result.errorDescription());
        return;
    }
    identity_.setDevicePreset(selection.preset);
    identity_.setConfirmedRegisterSnapshotPreset(std::nullopt);
    setReadStatus("External " + selection.description +
                  " reselected · Follow PCM will read it after the normal program-settle delay.");
    // Not strict, so the read waits for the usual delay. performFollowRead still switches to the
    // strict path if an older buffer is streaming by then.
    followPCMPresetChanged(selection.preset, selection.description, false);
}

void EditorSession::programSelectionCompletionWatchdogExpired(const UUID& token, uint8_t bank, uint8_t program,
                                                              const MIDISendCompletion& completion, double wait)
{
    // The token is gone once the transport has reported, and the watchdog then has nothing to do.
    if (!reading.activeAppProgramSelectionSendTokens.count(token))
        return;
    log(fmt::format("Program Change transport completion watchdog expired for bank {}, program {}", bank, program));
    // Reported as a failure but not as one from the transport: silence does not prove that the PCM
    // missed the change, so its echo must still be recognised.
    finishAppProgramSelectionSend(
        token, bank, program, MIDISendResult::failure(ProgramSelectionSendConfirmationError(wait)), false, completion);
}

void EditorSession::programSelectionTransportCompleted(const MIDISendResult& result, const UUID& token, uint8_t bank,
                                                       uint8_t program, const MIDISendCompletion& completion)
{
    // Marked as the transport's own word, which allows a failure to remove the entry that would
    // match an echo.
    finishAppProgramSelectionSend(token, bank, program, result, true, completion);
}

void EditorSession::finishAppProgramSelectionSend(const UUID& token, uint8_t bank, uint8_t program,
                                                  const MIDISendResult& result, bool fromTransport,
                                                  const MIDISendCompletion& completion)
{
    auto& r = reading;
    // The watchdog and the transport both end here. The first to arrive erases the token and
    // settles the send; the other is logged and ignored.
    if (!r.activeAppProgramSelectionSendTokens.erase(token)) {
        log("Ignored late Program Change transport completion after its send owner had ended");
        return;
    }
    // Erased whether or not it was marked, so the superseded set does not keep tokens of finished
    // sends.
    const bool superseded = r.supersededAppProgramSelectionSendTokens.erase(token) > 0;
    // The device never took it, so no echo of it will come.
    if (fromTransport && result.failed())
        std::erase_if(r.recentAppProgramSelections,
                      [&](const RecentAppProgramSelection& s) { return s.bank == bank && s.program == program; });
    // A superseded send must not run its follow-up, which would act on a program the front panel
    // has since replaced.
    if (!superseded) {
        if (completion)
            completion(result);
    } else {
        log("Suppressed completion of a Program Change superseded by the PCM front panel");
    }
    undoRedo_.refresh();
    // Runs for ordinary and superseded sends alike, since either may be the last one the parked
    // selection was waiting for.
    reselectExternalProgramAfterSupersededSend();
}

} // namespace ostrel
