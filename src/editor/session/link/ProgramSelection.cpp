/*
 * Sends the editor's Program Changes and reconciles them with selections made on the device
 * itself. An outgoing change gets a token, an echo guard and a watchdog, and finishSend handles
 * its end whether the output answered or the watchdog expired. A selection from the device passes
 * the echo check in frontPanelChanged, cancels work it conflicts with, and is then followed by a
 * read or queued in reassertion_ until older writes have ended. Follow reads carry a generation
 * number, so one overtaken by a newer selection does nothing. Which program counts as current is
 * shared with the host and the link, so the order of cancelling, recording and reading matters
 * throughout.
 */
#include "editor/session/link/ProgramSelection.h"

#include "editor/session/core/SessionSendErrors.h"
#include "editor/session/link/LinkHost.h"
#include "editor/session/link/SysExIngress.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace ostrel {

std::string wireLocationText(const PendingExternalFollowSelection& selection)
{
    return fmt::format("wire bank {}, program {}", selection.wireBank, selection.program);
}

ProgramSelection::ProgramSelection(SessionContext& context, DeviceLink& link, LinkHost& host, SysExIngress& ingress)
    : context_(context), link_(link), host_(host), ingress_(ingress)
{
}

// ---- The editor's Program Changes

std::optional<uint8_t> ProgramSelection::wireBank(uint8_t logicalBank, uint8_t program, const std::string& label)
{
    const std::string slot = PCMLibraryPreset::locationLabel(logicalBank, program);
    // Banks 0 to 4 go out unchanged and need no proof of the product.
    if (logicalBank <= 4)
        return logicalBank;
    if (logicalBank <= 8) {
        // Only a VOR 91 has P5-P8; on a PCM 90 these numbers select its registers.
        if (link_.isVOR91Proven())
            return logicalBank;
        context_.showStatus(
            label + " was not sent. Read PCM must first confirm that this MIDI route is a VOR 91 before using " + slot +
            ".");
        context_.showError("Factory banks P5–P8 cannot be addressed safely until this connected MIDI route returns a "
                           "VOR 91 device response. Press Read PCM, then try again.");
        context_.log("Blocked unsafe " + slot + " Program Change without live PCM91 route proof");
        return std::nullopt;
    }
    const auto proof = link_.provenProduct();
    // Logical banks 9 and 10 go out unchanged to a VOR 91 and as 5 and 6 to a PCM 90. Without a
    // proven product the number could select the wrong bank, so nothing is sent.
    if ((logicalBank == 9 || logicalBank == 10) && proof)
        return *proof == PCMProductID::pcm91 ? logicalBank : uint8_t(logicalBank - 4);
    context_.showStatus(label + " was not sent. Read PCM must first identify this route before addressing " + slot +
                        ".");
    context_.showError("R0/R1 use different MIDI bank numbers on PCM 90 and VOR 91. Press Read PCM to identify the "
                       "connected product, then try again.");
    context_.log("Blocked ambiguous " + slot + " Program Change without live route product proof");
    return std::nullopt;
}

void ProgramSelection::send(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion)
{
    // A delayed Follow read still waiting belongs to the selection this one replaces.
    cancelFollowRead();
    host_.selectingProgram(bank);
    // The device echoes the selection; for a while that echo is not a front-panel change.
    pruneEchoGuards();
    // The guard is stored before the message leaves, so even an immediate echo is recognised. A
    // negative duration counts as zero.
    recentSelections_.push_back(
        {bank, program, context_.now() + std::max(context_.timings().appProgramSelectionEchoGuardDuration, 0.0)});
    const UUID token = context_.makeToken();
    // The floor keeps a very short configured timeout from declaring a send lost too early.
    const double wait = std::max(context_.timings().programSelectionCompletionTimeout,
                                 EditorSessionPacing::programSelectionCompletionFloor);
    WatchedSend::Handlers on;
    on.answered = [this, token, bank, program, completion](const MIDISendResult& result) {
        // The entry goes before finishSend runs, so the finished send no longer counts as in
        // flight when finishSend tries the reassertion.
        sends_.erase(token);
        finishSend(token, bank, program, result, true, completion);
    };
    on.unconfirmed = [this, token, bank, program, completion, wait] {
        context_.log(
            fmt::format("Program Change transport completion watchdog expired for bank {}, program {}", bank, program));
        // The entry stays in sends_ for a late answer. Passing false keeps the echo guard too,
        // since the device may have taken the change although nobody confirmed it.
        finishSend(token, bank, program, MIDISendResult::failure(ProgramSelectionSendConfirmationError(wait)), false,
                   completion);
    };
    // The caller has already had its result from the watchdog, so a late answer just removes the
    // entry.
    on.late = [this, token](const MIDISendResult&) {
        sends_.erase(token);
        context_.log("Ignored late Program Change transport completion after its send owner had ended");
    };
    // The entry is created before the send, so a completion that runs at once finds its token in
    // place.
    auto done = sends_[token].watch(std::bind_front(&SessionContext::after, &context_), wait, std::move(on));
    host_.sendProgramChange(bank, program, channel, std::move(done));
}

void ProgramSelection::finishSend(const UUID& token, uint8_t bank, uint8_t program, const MIDISendResult& result,
                                  bool fromTransport, const MIDISendCompletion& completion)
{
    // Erasing the token both tests and clears the mark, so it no longer holds back
    // holdsDeviceSynchronization.
    const bool superseded = supersededSends_.erase(token) > 0;
    // The device never took it, so no echo of it will come.
    if (fromTransport && result.failed())
        std::erase_if(recentSelections_, [&](const EchoGuard& s) { return s.bank == bank && s.program == program; });
    if (!superseded) {
        // The completion may be empty. It runs before the reassertion below, so the caller's
        // follow-up comes ahead of any new Program Change.
        if (completion)
            completion(result);
    } else {
        context_.log("Suppressed completion of a Program Change superseded by the PCM front panel");
    }
    context_.deviceBusyChanged();
    // Tried after each ended send, but it returns at once while another is open, so the last one
    // to finish releases the queued selection.
    reassertAfterSupersededSend();
}

void ProgramSelection::pruneEchoGuards()
{
    const Seconds now = context_.now();
    std::erase_if(recentSelections_, [&](const EchoGuard& s) { return s.expiresAt < now; });
}

bool ProgramSelection::wasRecentlySelectedByApp(uint8_t bank, uint8_t program)
{
    pruneEchoGuards();
    return std::any_of(recentSelections_.begin(), recentSelections_.end(),
                       [&](const EchoGuard& s) { return s.bank == bank && s.program == program; });
}

void ProgramSelection::extendEchoGuard(uint8_t bank, uint8_t program, Seconds until)
{
    // This can lengthen a guard but not shorten it, and it creates none: if the guard has already
    // been pruned, the call has no effect.
    for (auto& selection : recentSelections_)
        if (selection.bank == bank && selection.program == program && selection.expiresAt < until)
            selection.expiresAt = until;
}

void ProgramSelection::reassertAfterSupersededSend()
{
    // One reassertion runs at a time, and it waits for editor sends and a possible scalar write,
    // because an older write arriving afterwards would undo it.
    if (hasSendsInFlight() || host_.scalarMayBeSending() || activeReassertion_ || !reassertion_)
        return;
    const Reassertion selection = *reassertion_;
    // The queue slot is emptied before sending, so a newer front-panel selection can fill it while
    // this one is under way. The local copy keeps the data for the completion.
    reassertion_.reset();
    activeReassertion_ = selection.token;
    link_.setDevicePreset(selection.preset);
    link_.forgetRegisterConfirmation();
    // With no Library preset to name the slot, the wire bank and program are kept so that a later
    // read can still work out the bank.
    if (!selection.preset)
        ambiguous_ = PendingAmbiguousProgramSelection{selection.wireBank, selection.program};
    context_.deviceBusyChanged();
    context_.showStatus("Re-selecting external " + selection.description +
                        " after the superseded editor Program Change finished…");
    // This goes through the normal send, so its echo is guarded and not taken for a new
    // front-panel change. The read is therefore started by finishReassertion.
    send(selection.wireBank, selection.program, selection.channel,
         [this, selection](const MIDISendResult& result) { finishReassertion(result, selection); });
}

void ProgramSelection::finishReassertion(const MIDISendResult& result, const Reassertion& selection)
{
    // A newer front-panel change clears or replaces the active token, and the result of the older
    // reassertion must not overwrite that newer state.
    if (activeReassertion_ != selection.token)
        return;
    activeReassertion_.reset();
    context_.deviceBusyChanged();
    if (result.failed()) {
        // After a failure it is unknown which program the device plays, so the preset, register
        // confirmation and factory base are dropped.
        link_.setDevicePreset(std::nullopt);
        link_.forgetRegisterConfirmation();
        host_.forgetFactoryBase();
        context_.showError("The older editor Program Change finished, but " + selection.description +
                           " could not be reselected: " + result.errorDescription());
        return;
    }
    link_.setDevicePreset(selection.preset);
    link_.forgetRegisterConfirmation();
    context_.showStatus("External " + selection.description +
                        " reselected · Follow PCM will read it after the normal program-settle delay.");
    follow(selection.preset, selection.description, false);
}

// ---- Program Changes from the device

void ProgramSelection::frontPanelChanged(uint8_t logicalBank, uint8_t program, std::optional<uint8_t> wireBankArgument,
                                         bool ambiguousChannelBank, std::optional<PCMProductID> product,
                                         std::optional<uint8_t> deviceIDArgument, const std::string& description)
{
    // Programs run from 0 to 49 within a bank.
    if (program > 49) {
        context_.log(fmt::format("Ignored out-of-range PCM program {}", program));
        return;
    }
    const uint8_t wire = wireBankArgument.value_or(logicalBank);
    // Tested before any state is touched: an echo treated as a front-panel change would cancel the
    // very operation that sent it. The guard holds wire banks, so the wire number is compared.
    if (wasRecentlySelectedByApp(wire, program)) {
        context_.log("Ignored app Program Change echo; the originating action owns its follow-up");
        return;
    }
    host_.cancelCreativeStarts("the PCM selected another program");
    host_.forgetDeviceDisplayValues();

    // The device reports one change as SysEx 0x15 and again as channel MIDI: the SysEx knows the bank.
    if (ambiguousChannelBank && awaitingReadback_ && qualified_ && qualified_->wireBank == wire &&
        qualified_->program == program) {
        context_.log(
            fmt::format("Ignored ambiguous channel duplicate; product-qualified 0x15 keeps {}:{} authoritative",
                        qualified_->logicalBank, qualified_->program));
        return;
    }

    // Must be worked out before followed_ is overwritten below.
    const bool sameFollow = product && followed_ == PendingExternalFollowSelection{wire, program};
    bool staleFollowCancelled = false;
    if (followRead_) {
        followRead_->cancel();
        // Suppose a channel report of wire bank 5, program 3 has started a delayed read. A
        // product-qualified report of 5 and 3 just restarts the delay, but one of 5 and 4 marks
        // the old read as stale and forces a strict one.
        staleFollowCancelled = !sameFollow;
    }
    followRead_.reset();
    // Cancelling stops a waiting read; the new number also disarms one whose callback compares
    // generations later.
    ++followGeneration_;
    followed_ = PendingExternalFollowSelection{wire, program};

    if (!product) {
        // A report without a product keeps the qualified record if it names the same selection, so
        // the product learnt from the SysEx is not lost to its channel duplicate.
        if (qualified_ && (qualified_->wireBank != wire || qualified_->program != program))
            qualified_.reset();
    } else {
        // A report without a Device ID is credited to the configured one, clamped so that the
        // conversion to a byte cannot wrap.
        uint8_t id = deviceIDArgument.value_or(uint8_t(std::clamp(context_.deviceID(), 0, 255)));
        // An All Devices report of the same selection keeps the Device ID learnt before.
        if (id == 127 && qualified_ && qualified_->wireBank == wire && qualified_->program == program &&
            qualified_->product == *product && qualified_->deviceID != 127)
            id = qualified_->deviceID;
        qualified_ = ProductQualifiedExternalSelection{wire, program, logicalBank, *product, id};
    }

    // Open sends are noted and marked as superseded together. Their completions will be
    // suppressed, but finishSend still runs for them and releases the selection queued below.
    const bool busy = hasSendsInFlight();
    for (const auto& [token, send] : sends_)
        if (send.isOpen())
            supersededSends_.insert(token);
    const bool reassertionWasPending = reassertion_.has_value();
    // A superseded reassertion does not get its completion, so it could not clear this itself;
    // left set, it would block reassertAfterSupersededSend.
    activeReassertion_.reset();
    host_.retireStartupRead("the PCM selected another preset from its front panel");
    host_.cancelCreativeStarts("the PCM selected another program");
    const bool scalarWasSending = host_.cancelScalarTransition();

    // A strict read waits for older replies to drain, so that a reply for the previous program is
    // not taken for the new one.
    const bool strict = staleFollowCancelled || !host_.readMayGoWithoutQuietWait();

    const bool snapshotWasSending = host_.cancelSnapshotRecall(logicalBank, program);
    host_.cancelCreativeFinalState();
    // This can clear the ambiguous selection, as supersedeKeepingAmbiguousSelection shows, so the
    // new selection's state is set after it.
    host_.supersedePresetOperations();

    host_.forgetRedoSteps();
    deviceOnlySelection_.reset();
    awaitingReadback_ = true;
    link_.forgetRegisterConfirmation();

    std::optional<PCMLibraryPreset> preset;
    if (ambiguousChannelBank) {
        // The logical bank cannot be relied on here, so no preset is looked up and the raw wire
        // numbers are kept until the product is known.
        ambiguous_ = PendingAmbiguousProgramSelection{wire, program};
        host_.forgetLoadedLibraryPreset();
    } else {
        preset = host_.listedPreset(logicalBank, program);
        ambiguous_.reset();
    }
    link_.setDevicePreset(preset);
    const std::string label = preset ? PCMLibraryPreset::locationLabel(preset->bank, preset->program)
                                     : fmt::format("wire bank {}, program {} (awaiting PCM product)", wire, program);
    context_.showStatus("PCM selected " + label + ". Read PCM will retain this as the Save current destination.");
    context_.log("Received PCM selection " + label + (description.empty() ? std::string() : " · " + description));

    // Holds the wire bank, not the logical one, and the MIDI channel in force now, so the
    // reassertion repeats what the device reported.
    const Reassertion record{context_.makeToken(), wire, program, preset, context_.midiChannel(), label};
    // The newest selection overwrites one still queued: after two quick front-panel changes, the
    // second alone is sent again.
    if (busy || snapshotWasSending || scalarWasSending || reassertionWasPending) {
        // An older editor write is still on the wire: this selection is reasserted after it.
        reassertion_ = record;
        // An editor Program Change has its own watchdog that ends in finishSend. The other writes
        // might not report back, so they need this separate timer.
        if (snapshotWasSending || scalarWasSending || reassertionWasPending)
            armScalarWatchdog(record.token);
        context_.deviceBusyChanged();
        context_.showStatus("PCM selected " + label +
                            (snapshotWasSending || scalarWasSending
                                 ? " while an older scalar was still sending · this latest selection will be "
                                   "reasserted last."
                                 : " while an older editor Program Change was still sending · this latest selection "
                                   "will be reasserted last."));
        context_.log("Queued latest external selection " + label + " after an older editor MIDI write");
        return;
    }
    follow(preset, label, strict);
}

void ProgramSelection::armScalarWatchdog(const UUID& token)
{
    const double wait =
        context_.timings().scalarMessageCompletionTimeout + EditorSessionPacing::scalarSendWatchdogMargin;
    context_.after(wait, [this, token] {
        // The token ties the timer to one selection, so a timer from an older one cannot release a
        // newer one early.
        if (!reassertion_ || reassertion_->token != token)
            return;
        // The scalar write's own completion reasserts the selection while it may still be sending.
        if (host_.scalarMayBeSending())
            return;
        context_.log("Scalar send completion watchdog released the latest external selection");
        reassertAfterSupersededSend();
    });
}

void ProgramSelection::follow(const std::optional<PCMLibraryPreset>& preset, const std::string& description,
                              bool strict)
{
    // The waiting read is dropped even if Follow is off or the route is missing, so no outdated
    // read fires later.
    cancelFollowRead();
    if (!host_.followsDevice())
        return;
    if (!link_.routeIsSelected()) {
        context_.showStatus("Follow PCM detected " + description + ", but MIDI Input/Output is not ready.");
        return;
    }
    const int generation = ++followGeneration_;
    if (!strict) {
        // Remembered so that readFollowed can tell whether the device preset changed during the
        // delay. Without a preset, the generation is the remaining guard against a newer
        // selection.
        std::optional<std::pair<uint8_t, uint8_t>> expected;
        if (preset)
            expected = std::pair(preset->bank, preset->program);
        followRead_ = context_.afterCancellable(context_.timings().followProgramChangeReadDelay,
                                                [this, generation, expected, description, preset] {
                                                    readFollowed(generation, expected, description, preset);
                                                });
        context_.showStatus("Follow PCM detected " + description + " · waiting for PCM, then reading the preset…");
        return;
    }
    context_.leaveComparisonSnapshot();
    // Set before the read starts, so that what the device sends while changing sounds is not taken
    // for edits made on its panel.
    ingress_.ignoreHardwareFeedbackUntil(context_.now() + EditorSessionPacing::soundChangeFeedbackGuard);
    host_.readWhenQuiet(generation, preset,
                        "Follow PCM detected " + description +
                            " · draining older Current Edit Buffer replies before one fresh read…");
}

void ProgramSelection::readFollowed(int generation, std::optional<std::pair<uint8_t, uint8_t>> expected,
                                    const std::string& description, const std::optional<PCMLibraryPreset>& preset)
{
    // Conditions may have changed during the delay: Follow switched off, a newer selection made,
    // or the route lost. In each case the read is dropped silently.
    if (!host_.followsDevice() || followGeneration_ != generation || !link_.routeIsSelected())
        return;
    const auto& device = link_.devicePreset();
    if (expected && (!device || device->bank != expected->first || device->program != expected->second))
        return;
    // A fresh request now could be answered by the tail of an older dump, so the read starts over
    // in strict mode under a new generation.
    if (ingress_.isBusy()) {
        context_.log(
            "Follow PCM found an older Current Edit Buffer still streaming; entering strict quiescence before " +
            description);
        follow(preset, description, true);
        return;
    }
    // The read is no longer waiting, so hasFollowReadWaiting and isUnsettled must stop counting
    // it.
    followRead_.reset();
    context_.leaveComparisonSnapshot();
    ingress_.ignoreHardwareFeedbackUntil(context_.now() + EditorSessionPacing::soundChangeFeedbackGuard);
    context_.log("Follow PCM · reading Current Edit Buffer after " + description);
    // No slot is known, so whatever tied the sound to a Library preset or factory base is
    // forgotten and a plain read decides what is playing.
    if (!preset) {
        link_.setDevicePreset(std::nullopt);
        host_.forgetLoadedLibraryPreset();
        link_.forgetRegisterConfirmation();
        host_.forgetFactoryBase();
        host_.readPCM();
        return;
    }
    // The report must name this very slot before its product and Device ID may steer the read. A
    // report in PCM 90 form is still read as pcm91 if the route has proven a VOR 91.
    if (const auto q = qualifiedFollow(); q && preset->bank == q->logicalBank && preset->program == q->program) {
        const PCMProductID product = isVOR91Selection(*q) ? PCMProductID::pcm91 : PCMProductID::pcm90;
        host_.readPreset(*preset, product, q->deviceID, true);
        return;
    }
    // With no matching report, the product and Device ID are left open.
    host_.readPreset(*preset, std::nullopt, std::nullopt, false);
}

bool ProgramSelection::cancelFollowRead()
{
    if (!followRead_)
        return false;
    followRead_->cancel();
    followRead_.reset();
    return true;
}

void ProgramSelection::supersedeFollow()
{
    cancelFollowRead();
    // A strict read has been handed to the host and has no work item to cancel here; raising the
    // generation marks it as outdated.
    ++followGeneration_;
}

// ---- The selection a read settles

void ProgramSelection::awaitReadbackOf(const PCMLibraryPreset& preset)
{
    deviceOnlySelection_ = preset;
    awaitingReadback_ = true;
}

void ProgramSelection::forgetReadback()
{
    awaitingReadback_ = false;
    deviceOnlySelection_.reset();
}

void ProgramSelection::supersedeKeepingAmbiguousSelection()
{
    // Copied first because the call below can clear it.
    const auto ambiguous = ambiguous_;
    host_.supersedePresetOperations();
    ambiguous_ = ambiguous;
}

void ProgramSelection::endFollowReadback()
{
    forgetReadback();
    // qualified_ is kept, but qualifiedFollow returns none once followed_ is gone.
    followed_.reset();
}

void ProgramSelection::readBackAnswered()
{
    // deviceOnlySelection_ is not touched, so isUnsettled stays true until that is dropped too.
    awaitingReadback_ = false;
    followed_.reset();
    qualified_.reset();
}

std::optional<ProductQualifiedExternalSelection> ProgramSelection::qualifiedFollow() const
{
    // The qualified report can outlive the selection being followed, so both must name the same
    // wire bank and program.
    if (qualified_ && followed_ && qualified_->wireBank == followed_->wireBank &&
        qualified_->program == followed_->program)
        return qualified_;
    return std::nullopt;
}

bool ProgramSelection::isVOR91Selection(const ProductQualifiedExternalSelection& selection) const
{
    return selection.product == PCMProductID::pcm91 || link_.isVOR91Proven();
}

bool ProgramSelection::hasSendsInFlight() const
{
    // sends_ also holds entries the watchdog gave up on, so being non-empty does not mean a send
    // is open.
    return std::any_of(sends_.begin(), sends_.end(), [](const auto& entry) { return entry.second.isOpen(); });
}

bool ProgramSelection::holdsDeviceSynchronization() const
{
    // A superseded send counts until finishSend clears its mark, even if no selection is queued
    // behind it.
    return reassertion_ || activeReassertion_ || !supersededSends_.empty();
}

bool ProgramSelection::isUnsettled() const
{
    return awaitingReadback_ || deviceOnlySelection_ || followRead_ || reassertion_ || activeReassertion_ ||
           hasSendsInFlight();
}

} // namespace ostrel
