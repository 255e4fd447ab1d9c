/*
 * Translates logical banks to the numbers sent over MIDI, sends program selections and starts a
 * user's Read PCM. A bank whose number depends on the product is refused until the route has
 * proven which product it is. Each selection sent leaves a token in the shared reading state, and
 * while one is outstanding Read PCM waits for a quiet lane and does not start at once.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

// Returns the bank number to send, or nothing after setting a status, an error text and a log
// line. Banks 0 to 4 pass through unchanged and need no proof.
std::optional<uint8_t> EditorSession::wireBankForProgramChange(uint8_t logicalBank, uint8_t program,
                                                               const std::string& label)
{
    const std::string slot = PCMLibraryPreset::locationLabel(logicalBank, program);
    if (logicalBank <= 4)
        return logicalBank;
    if (logicalBank <= 8) {
        // Only a VOR 91 has P5-P8; on a PCM 90 these numbers select its registers.
        if (isLivePCM91Proven())
            return logicalBank;
        setReadStatus(label +
                      " was not sent. Read PCM must first confirm that this MIDI route is a VOR 91 before using " +
                      slot + ".");
        setErrorText("Factory banks P5–P8 cannot be addressed safely until this connected MIDI route returns a VOR 91 "
                     "device response. Press Read PCM, then try again.");
        log("Blocked unsafe " + slot + " Program Change without live PCM91 route proof");
        return std::nullopt;
    }
    const auto proof = provenRouteProduct();
    // The registers sit four places lower on a PCM 90, which lacks P5-P8. Logical bank 9 is
    // therefore sent as 9 to a PCM 91 and as 5 to a PCM 90.
    if ((logicalBank == 9 || logicalBank == 10) && proof)
        return *proof == PCMProductID::pcm91 ? logicalBank : uint8_t(logicalBank - 4);
    setReadStatus(label + " was not sent. Read PCM must first identify this route before addressing " + slot + ".");
    setErrorText("R0/R1 use different MIDI bank numbers on PCM 90 and VOR 91. Press Read PCM to identify the connected "
                 "product, then try again.");
    log("Blocked ambiguous " + slot + " Program Change without live route product proof");
    return std::nullopt;
}

void EditorSession::sendProgramSelection(uint8_t bank, uint8_t program, int channel, MIDISendCompletion completion)
{
    auto& r = reading;
    // A follow read still waiting to start would belong to the earlier selection, so it is
    // cancelled before the new one goes out.
    if (r.pendingFollowPresetRead) {
        r.pendingFollowPresetRead->cancel();
        r.pendingFollowPresetRead.reset();
    }
    r.incomingBankSelectLSB = bank;
    const Seconds now = mainQueue().now();
    live_.programSelected();
    // The device echoes the selection; for a while that echo is not a front-panel change.
    std::erase_if(r.recentAppProgramSelections, [&](const RecentAppProgramSelection& s) { return s.expiresAt < now; });
    r.recentAppProgramSelections.push_back(
        {bank, program, now + std::max(timings.appProgramSelectionEchoGuardDuration, 0.0)});
    // The token names this one send. The watchdog and the transport callback both receive it, so
    // that each can tell which selection it is finishing.
    const UUID token = makeToken();
    r.activeAppProgramSelectionSendTokens.insert(token);
    // The watchdog is set before the send, so a transport that never calls back still leads to an
    // end. A timeout of zero or less becomes 0.01 s.
    const double wait = std::max(timings.programSelectionCompletionTimeout, 0.01);
    mainQueue().asyncAfter(wait, [weak = weak_from_this(), token, bank, program, completion, wait] {
        if (auto self = weak.lock())
            self->programSelectionCompletionWatchdogExpired(token, bank, program, completion, wait);
    });
    transport->sendProgramSelection(
        bank, program, channel,
        [weak = weak_from_this(), token, bank, program, completion](const MIDISendResult& result) {
            if (auto self = weak.lock())
                self->programSelectionTransportCompleted(result, token, bank, program, completion);
        });
}

void EditorSession::readPCM()
{
    auto& r = reading;
    if (commands.offlineMode) {
        setReadStatus("Offline mode: Read PCM is off. Switch Offline off to read the PCM.");
        return;
    }
    if (!canStartOperation("Read PCM"))
        return;
    // Has to come before the quiet-lane test below, which also looks at whether a retired startup
    // read still needs quiescence.
    retireStartupRead("the user requested Read PCM explicitly", true, false);
    // A program picked for the device alone is read first. Otherwise, if a selection made outside
    // the editor still awaits its readback, the device's preset is taken.
    std::optional<PCMLibraryPreset> chosen = r.pendingDeviceOnlyProgramSelection;
    if (!chosen && r.externalProgramSelectionAwaitingReadback)
        chosen = identity_.devicePreset();
    r.editorEffectBeforeManualRead = chosen ? std::nullopt : effect();
    // Worked out before the superseding call further down, so it describes the lane as the request
    // found it and not as the cleanup leaves it.
    const bool laneQuiet = !r.activeReadToken && !r.activePresetReadGeneration && !r.pendingPresetReadQuiescence &&
                           !inboundLaneIsBusy() && !r.quarantinesExpiredPresetReadIngress &&
                           !r.retiredStartupReadRequiresQuiescence &&
                           mainQueue().now() >= r.ignoreUnsolicitedSingleEffectUntil && !chosen;
    const bool startsAtOnce = laneQuiet && r.activeAppProgramSelectionSendTokens.empty();

    // Superseding must not forget which bank an ambiguous channel selection named.
    const auto ambiguous = r.pendingAmbiguousProgramSelection;
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    r.pendingAmbiguousProgramSelection = ambiguous;
    dropPendingLibraryLoad();

    // A chosen program goes through quiescence even on an idle lane. A plain read is armed
    // directly if nothing is in flight, and otherwise queued under the manualRead owner.
    if (chosen) {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::selectedProgramRead;
        request.preset = chosen;
        beginPresetReadQuiescence(std::move(request));
    } else if (startsAtOnce) {
        reads_.arm(std::nullopt, std::nullopt, false);
    } else {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::manualRead;
        request.preset = identity_.devicePreset();
        beginPresetReadQuiescence(std::move(request));
    }
}

} // namespace ostrel
