#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

bool sameSlot(const std::optional<PCMLibraryPreset>& a, const std::optional<PCMLibraryPreset>& b)
{
    return a && b && a->id() == b->id();
}

using Owner = PresetReadQuiescenceOwner;
using Phase = PresetReadQuiescencePhase;

} // namespace

std::string EditorSession::quiescenceLabel(const PendingPresetReadQuiescence& record) const
{
    return record.preset ? PCMLibraryPreset::locationLabel(record.preset->bank, record.preset->program)
                         : std::string("PCM");
}

void EditorSession::cancelActiveReadForQuiescence()
{
    reads_.setToken(std::nullopt);
    reading.activePresetReadGeneration.reset();
    setIsReadingCurrentBuffer(false);
}

void EditorSession::beginPresetReadQuiescence(PendingPresetReadQuiescence record)
{
    auto& r = reading;
    const Seconds now = mainQueue().now();
    const double drain = reads_.drainInterval();
    record.token = makeToken();
    record.phase = Phase::draining;
    // The lane must stay quiet at least as long as unsolicited dumps are still being ignored.
    record.quietUntil = std::max(now + drain, r.ignoreUnsolicitedSingleEffectUntil);
    record.expiresAt = now + std::max(timings.presetReadQuiescenceMaximumWait, drain);
    if (record.owner == Owner::generatedLoad) {
        if (r.presetLoadGenerationRequiringReadQuiescence == record.loadGeneration)
            r.presetLoadGenerationRequiringReadQuiescence.reset();
        creative_.expectRead(record.loadGeneration, std::nullopt);
    }
    const bool loadsPreset = record.owner == Owner::generatedLoad || record.owner == Owner::followSelection ||
                             record.owner == Owner::selectedProgramRead;
    if (loadsPreset && record.preset) {
        library.pendingLibraryPreset = record.preset;
        library.pendingLibraryLoadCompletion = record.completion;
        library.isLoadingLibraryPreset = true;
    }
    const UUID token = record.token;
    const std::string label = quiescenceLabel(record);
    r.pendingPresetReadQuiescence = std::move(record);
    cancelActiveReadForQuiescence();
    setReadStatus("Waiting for older Current Edit Buffer replies to become quiet before reading " + label + "…");
    schedulePresetReadQuiescenceCheck(token);
}

void EditorSession::schedulePresetReadQuiescenceCheck(const UUID& token)
{
    const auto& record = reading.pendingPresetReadQuiescence;
    if (!record || record->token != token)
        return;
    const Seconds deadline =
        record->phase == Phase::draining ? std::min(record->quietUntil, record->expiresAt) : record->expiresAt;
    mainQueue().asyncAfter(std::max(deadline - mainQueue().now(), 0.005), [weak = weak_from_this(), token] {
        if (auto self = weak.lock())
            self->presetReadQuiescenceCheckFired(token);
    });
}

void EditorSession::presetReadQuiescenceCheckFired(const UUID& token)
{
    const auto& record = reading.pendingPresetReadQuiescence;
    if (!record || record->token != token)
        return;
    if (mainQueue().now() >= record->expiresAt)
        presetReadQuiescenceExpired(token);
    else if (record->phase != Phase::draining)
        schedulePresetReadQuiescenceCheck(token);
    else
        advancePresetReadQuiescence(token);
}

void EditorSession::advancePresetReadQuiescence(const UUID& token)
{
    auto& r = reading;
    auto& record = r.pendingPresetReadQuiescence;
    if (!record || record->token != token || record->phase != Phase::draining)
        return;
    const Seconds now = mainQueue().now();
    if (now >= record->expiresAt) {
        presetReadQuiescenceExpired(token);
        return;
    }
    const auto restartQuietPeriod = [&] {
        record->quietUntil = now + reads_.drainInterval();
        schedulePresetReadQuiescenceCheck(token);
    };
    if (inboundLaneIsBusy() || fades_.mayBeSending(ScalarFades::Sender::snapshotMorph)) {
        restartQuietPeriod();
        return;
    }
    if (record->quietUntil > now) {
        schedulePresetReadQuiescenceCheck(token);
        return;
    }
    if (!r.activeAppProgramSelectionSendTokens.empty()) {
        restartQuietPeriod(); // an editor Program Change is still on its way
        return;
    }

    std::optional<std::string> stale;
    switch (record->owner) {
    case Owner::generatedLoad:
        if (r.inFlightPresetLoadGeneration != record->loadGeneration ||
            !sameSlot(library.pendingLibraryPreset, record->preset))
            stale = "Stopped a stale generated preset read before it could retain a loading owner.";
        break;
    case Owner::followSelection:
        if (r.followSelectionGeneration != record->followGeneration)
            stale = "Stopped a superseded Follow PCM read and released its loading owner.";
        else if (record->preset && !sameSlot(identity.currentDevicePreset, record->preset))
            stale = "Stopped a stale Follow PCM read for a no-longer-selected preset.";
        break;
    case Owner::startupRead:
        if (r.startupReadOperationID != record->ownerID)
            stale = "Stopped a retired startup Read PCM quiet lane.";
        break;
    case Owner::startupCreativeRead: {
        const auto& action = creative_.startupAction();
        if (!action || action->decision.id != record->ownerID)
            stale = "Stopped a superseded Creative startup read.";
        break;
    }
    case Owner::startupRandomParametersRead: {
        const auto& action = creative_.startupRandomParameters();
        if (!action || action->id != record->ownerID)
            stale = "Stopped a superseded Random Parameters startup read.";
        break;
    }
    case Owner::selectedProgramRead:
        if (!record->preset ||
            !(sameSlot(record->preset, r.pendingDeviceOnlyProgramSelection) ||
              (r.externalProgramSelectionAwaitingReadback && sameSlot(identity.currentDevicePreset, record->preset))))
            stale = "Stopped a stale selected-program read before it could retain a loading owner.";
        break;
    case Owner::manualRead: break;
    }
    if (stale) {
        stopPresetReadQuiescence(token, *stale);
        return;
    }
    if (record->owner != Owner::generatedLoad && record->owner != Owner::selectedProgramRead) {
        readAfterQuiescence(token);
        return;
    }

    // The device is asked to select the program once more, so the read meets a settled buffer.
    const PCMLibraryPreset preset = *record->preset;
    const bool generated = record->owner == Owner::generatedLoad;
    const uint64_t generation = record->loadGeneration;
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    const auto wireBank = wireBankForProgramChange(
        preset.bank, preset.program, generated ? "Reselecting " + label : "Confirming " + label + " with Read PCM");
    if (!wireBank) {
        if (generated) {
            cancelPresetReadLane(generation, true);
            disarmPresetIdentityAfterFailedRead();
        } else {
            stopPresetReadQuiescence(token, "Stopped Read PCM because the selected bank is no longer safe to address.");
        }
        return;
    }
    record->phase = Phase::reselecting;
    schedulePresetReadQuiescenceCheck(token);
    setReadStatus(generated ? "MIDI is quiet · reselecting " + label + " before its authoritative read…"
                            : "MIDI is quiet · reselecting " + label + " before one authoritative Read PCM…");
    sendProgramSelection(*wireBank, preset.program, midiChannel(),
                         [weak = weak_from_this(), token, preset, generation, generated](const MIDISendResult& result) {
                             auto self = weak.lock();
                             if (!self)
                                 return;
                             if (generated)
                                 self->generatedLoadReselectCompleted(result, token, preset, generation);
                             else
                                 self->selectedProgramReselectCompleted(result, token, preset);
                         });
}

void EditorSession::generatedLoadReselectCompleted(const MIDISendResult& result, const UUID& token,
                                                   const PCMLibraryPreset& preset, uint64_t generation)
{
    auto& record = reading.pendingPresetReadQuiescence;
    if (!record || record->token != token || record->phase != Phase::reselecting)
        return;
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    if (result.succeeded()) {
        record->phase = Phase::settling;
        schedulePresetReadQuiescenceCheck(token);
        setReadStatus("Reselected " + label + " · waiting for the PCM before one fresh read…");
        mainQueue().asyncAfter(timings.presetLoadSettleDelay, [weak = weak_from_this(), token] {
            if (auto self = weak.lock())
                self->readAfterQuiescence(token);
        });
        return;
    }
    const std::string reason = "the target Program Change could not be confirmed: " + result.errorDescription();
    reading.pendingPresetReadQuiescence.reset();
    if (creative_.recoverAfterReadFailure(std::nullopt, generation, reason))
        return;
    cancelPresetReadLane(generation, true);
    disarmPresetIdentityAfterFailedRead();
    setErrorText(result.errorDescription());
}

void EditorSession::selectedProgramReselectCompleted(const MIDISendResult& result, const UUID& token,
                                                     const PCMLibraryPreset& preset)
{
    auto& record = reading.pendingPresetReadQuiescence;
    if (!record || record->token != token || record->phase != Phase::reselecting)
        return;
    if (result.succeeded()) {
        record->phase = Phase::settling;
        schedulePresetReadQuiescenceCheck(token);
        setReadStatus("Reselected " + PCMLibraryPreset::locationLabel(preset.bank, preset.program) +
                      " · waiting before its one fresh Current Edit Buffer request…");
        mainQueue().asyncAfter(timings.presetLoadSettleDelay, [weak = weak_from_this(), token] {
            if (auto self = weak.lock())
                self->readAfterQuiescence(token);
        });
        return;
    }
    stopPresetReadQuiescence(token, "Read PCM stopped because the target Program Change could not be confirmed.");
    setErrorText(result.errorDescription());
}

void EditorSession::readAfterQuiescence(const UUID& token)
{
    auto& r = reading;
    auto& pending = r.pendingPresetReadQuiescence;
    if (!pending || pending->token != token || pending->phase == Phase::reselecting)
        return;
    if (mainQueue().now() >= pending->expiresAt) {
        presetReadQuiescenceExpired(token);
        return;
    }
    if (inboundLaneIsBusy()) {
        extendPresetReadQuiescence("incomplete SysEx reply");
        return;
    }
    PendingPresetReadQuiescence record = std::move(*pending);
    pending.reset();
    const std::optional<uint64_t> generation =
        record.owner == Owner::generatedLoad ? std::optional(record.loadGeneration) : std::nullopt;

    std::optional<PCMProductID> product;
    std::optional<uint8_t> deviceIDOverride;
    bool qualifiedFollow = false;
    const auto& q = r.productQualifiedExternalSelection;
    const auto& p = r.pendingExternalFollowSelection;
    if (record.owner == Owner::followSelection && q && p && q->wireBank == p->wireBank && q->program == p->program &&
        (!record.preset || record.preset->bank == q->logicalBank)) {
        product = qualifiedSelectionIsLivePCM91(*q) ? PCMProductID::pcm91 : PCMProductID::pcm90;
        deviceIDOverride = q->deviceID;
        qualifiedFollow = true;
    } else if (record.preset && record.preset->bank >= 5 && record.preset->bank <= 8) {
        product = PCMProductID::pcm91; // only a VOR 91 has P5-P8
    } else if (routeProof.creativeRandomProductProofRouteKey == selectedRouteKey()) {
        product = routeProof.confirmedLiveProductForCreativeRandom;
    }
    r.retiredStartupReadRequiresQuiescence = false;
    setReadStatus("MIDI is quiet · reading one fresh Current Edit Buffer…");

    const bool loadsPreset = record.owner == Owner::generatedLoad || record.owner == Owner::followSelection ||
                             record.owner == Owner::selectedProgramRead;
    if (loadsPreset && record.preset) {
        readLoadedPresetBuffer(*record.preset, generation, record.completion, product, deviceIDOverride,
                               qualifiedFollow);
        return;
    }
    dropPendingLibraryLoad();
    const UUID readToken = reads_.arm(product, deviceIDOverride, qualifiedFollow);
    switch (record.owner) {
    case Owner::startupRead: r.startupReadActiveToken = readToken; break;
    case Owner::startupCreativeRead: creative_.expectStartupRead(readToken); break;
    case Owner::startupRandomParametersRead: creative_.expectRandomParametersRead(readToken); break;
    default: break;
    }
    const bool randomParametersMayWait = record.owner == Owner::followSelection || record.owner == Owner::startupRead ||
                                         record.owner == Owner::selectedProgramRead ||
                                         record.owner == Owner::manualRead;
    if (const auto& waiting = creative_.startupRandomParameters();
        randomParametersMayWait && waiting && !waiting->expectedReadToken)
        creative_.expectRandomParametersRead(readToken);
}

bool EditorSession::extendPresetReadQuiescence(const std::string& replyLabel)
{
    auto& record = reading.pendingPresetReadQuiescence;
    if (!record)
        return false;
    const Seconds now = mainQueue().now();
    if (now >= record->expiresAt) {
        presetReadQuiescenceExpired(record->token);
        return true;
    }
    record->phase = Phase::draining;
    record->quietUntil = std::max(record->quietUntil, now + reads_.drainInterval());
    const UUID token = record->token;
    const std::string label = quiescenceLabel(*record);
    cancelActiveReadForQuiescence();
    setReadStatus("Draining an older " + replyLabel + " before reading " + label + "…");
    log("Extended preset-read quiescence after " + replyLabel);
    schedulePresetReadQuiescenceCheck(token);
    return true;
}

void EditorSession::presetReadQuiescenceExpired(const UUID& token)
{
    auto& r = reading;
    if (!r.pendingPresetReadQuiescence || r.pendingPresetReadQuiescence->token != token)
        return;
    const PendingPresetReadQuiescence record = std::move(*r.pendingPresetReadQuiescence);
    const bool incomplete = inboundLaneIsBusy();
    r.pendingPresetReadQuiescence.reset();
    cancelActiveReadForQuiescence();
    // The message still arriving belongs to no read: its completed tail is thrown away.
    if (incomplete) {
        r.quarantinesExpiredPresetReadIngress = true;
        extendUnsolicitedSingleEffectWindow();
    }
    const double wait = std::max(timings.presetReadQuiescenceMaximumWait, reads_.drainInterval());
    const std::string reason = fmt::format("the inbound MIDI lane did not become complete and quiet within {:.2f} s; "
                                           "no new Current Edit Buffer request was sent",
                                           wait);
    switch (record.owner) {
    case Owner::generatedLoad:
        if (creative_.recoverAfterReadFailure(std::nullopt, record.loadGeneration, reason)) {
            setReadStatus("Creative Random stopped after an incomplete MIDI message; its previous state is being "
                          "restored.");
            log("Expired Creative preset-read quiescence and released its read/busy owners");
            return;
        }
        break;
    case Owner::startupCreativeRead: creativeStartup_.cancelQuestion(reason, true); return;
    case Owner::startupRandomParametersRead:
        randomParameters_.cancel("its Read PCM lane never became quiet", false);
        setReadStatus("Random Parameters was not started because its Read PCM lane never became quiet.");
        setErrorText("Random Parameters could not read a known starting state: " + reason);
        log("Expired Random Parameters startup-read quiescence");
        return;
    case Owner::startupRead:
        if (r.startupReadOperationID == record.ownerID) {
            r.startupReadOperationID.reset();
            r.startupReadActiveToken.reset();
        }
        if (creative_.startupRandomParameters()) {
            randomParameters_.cancel("startup Read PCM could not obtain a quiet MIDI lane", false);
            setReadStatus("Random Parameters was not started because startup Read PCM could not obtain a quiet MIDI "
                          "lane.");
            setErrorText("Random Parameters is still waiting for a known PCM state; the earlier MIDI message never "
                         "completed.");
            log("Expired startup Read PCM while Random Parameters was waiting");
            return;
        }
        break;
    default: break;
    }
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    if (r.pendingFollowPresetRead) {
        r.pendingFollowPresetRead->cancel();
        r.pendingFollowPresetRead.reset();
    }
    if (record.owner == Owner::followSelection || record.owner == Owner::selectedProgramRead) {
        r.externalProgramSelectionAwaitingReadback = false;
        r.pendingDeviceOnlyProgramSelection.reset();
        r.pendingExternalFollowSelection.reset();
    }
    setReadStatus("Read PCM stopped before its request: an earlier MIDI SysEx message never completed.");
    setErrorText("The editor released the stalled Read PCM operation because an earlier inbound SysEx message did not "
                 "finish. No Current Edit Buffer request was sent.");
    log("Expired preset-read quiescence; released all read owners");
}

void EditorSession::stopPresetReadQuiescence(const UUID& token, const std::string& message)
{
    auto& r = reading;
    if (!r.pendingPresetReadQuiescence || r.pendingPresetReadQuiescence->token != token)
        return;
    const Owner owner = r.pendingPresetReadQuiescence->owner;
    r.pendingPresetReadQuiescence.reset();
    cancelActiveReadForQuiescence();
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    dropPendingLibraryLoad();
    if (owner == Owner::followSelection || owner == Owner::selectedProgramRead) {
        r.externalProgramSelectionAwaitingReadback = false;
        r.pendingDeviceOnlyProgramSelection.reset();
        r.pendingExternalFollowSelection.reset();
    }
    setReadStatus(message);
    log(message);
}

} // namespace ostrel
