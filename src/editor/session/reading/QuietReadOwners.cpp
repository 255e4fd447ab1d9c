/*
 * Decides, owner by owner, whether a delayed Current Edit Buffer read is still wanted, how it
 * asks, who receives its token and what is released when it does not happen. Each decision
 * switches on the record's owner and compares the generation, id or preset stored in the record
 * with the live state of the link, selection, start-up read or host. ReadQuiescence does the
 * waiting; this code holds no state of its own beyond references. The path also runs backwards: a
 * stale reply is traced to the owner of the armed read, and a new record for that owner goes to
 * ReadQuiescence::begin.
 */
#include "editor/session/reading/QuietReadOwners.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/QuietReadHost.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingLanes.h"

#include <fmt/format.h>

namespace ostrel {
namespace {

// Two empty presets do not match: an owner that names no preset cannot prove that it still holds
// the slot. Only the ids are compared, so other differences between two copies of a preset do not
// make a read stale.
bool sameSlot(const std::optional<PCMLibraryPreset>& a, const std::optional<PCMLibraryPreset>& b)
{
    return a && b && a->id() == b->id();
}

using Owner = PresetReadQuiescenceOwner;

} // namespace

// The references are taken out of `lanes` one by one and the struct itself is not kept, so only
// the objects it refers to must outlive this one.
QuietReadOwners::QuietReadOwners(SessionContext& context, DeviceLink& link, QuietReadHost& host,
                                 const ReadingLanes& lanes)
    : context_(context), link_(link), host_(host), reads_(lanes.reads), quiescence_(lanes.quiescence),
      generations_(lanes.generations), selection_(lanes.selection), startup_(lanes.startup), ingress_(lanes.ingress)
{
}

// ReadQuiescence asks this once the lane is quiet and before anything is sent. A returned text
// ends the wait and becomes the status line and log entry, so it is worded for the user.
std::optional<std::string> QuietReadOwners::staleReason(const PendingPresetReadQuiescence& record) const
{
    switch (record.owner) {
    case Owner::generatedLoad:
        // Both must still hold, because a newer load can carry the same preset under another
        // generation. With no load in flight the optional is empty, which differs from every
        // number, so the record is stale.
        if (generations_.inFlight() != record.loadGeneration || !sameSlot(link_.loadingPreset(), record.preset))
            return "Stopped a stale generated preset read before it could retain a loading owner.";
        break;
    case Owner::followSelection:
        if (selection_.followGeneration() != record.followGeneration)
            return "Stopped a superseded Follow PCM read and released its loading owner.";
        // A Follow read may carry no preset; then the generation check above is its only
        // condition.
        if (record.preset && !sameSlot(link_.devicePreset(), record.preset))
            return "Stopped a stale Follow PCM read for a no-longer-selected preset.";
        break;
    case Owner::startupRead:
        // An ended start-up read has no operation, and an empty optional never equals an id, so
        // ending it is enough to retire the record.
        if (startup_.operation() != record.ownerID)
            return "Stopped a retired startup Read PCM quiet lane.";
        break;
    case Owner::startupCreativeRead: {
        const auto action = host_.startupCreativeAction();
        if (!action || action->id != record.ownerID)
            return "Stopped a superseded Creative startup read.";
        break;
    }
    case Owner::startupRandomParametersRead: {
        const auto action = host_.startupRandomParameters();
        if (!action || action->id != record.ownerID)
            return "Stopped a superseded Random Parameters startup read.";
        break;
    }
    case Owner::selectedProgramRead:
        // The preset counts as selected in two ways: as the device-only selection, or as the
        // device's preset while a readback is still awaited. A record without a preset is refused
        // here, which lets ReadQuiescence::reselect dereference it.
        if (!record.preset || !(sameSlot(record.preset, selection_.deviceOnlySelection()) ||
                                (selection_.isAwaitingReadback() && sameSlot(link_.devicePreset(), record.preset))))
            return "Stopped a stale selected-program read before it could retain a loading owner.";
        break;
    // The user's own read depends on no generation or id, so nothing can make it stale.
    case Owner::manualRead: break;
    }
    return std::nullopt;
}

// The first rule that matches wins, from the most specific knowledge to the least: the qualified
// Follow selection, the preset's bank, then the product the link has proven.
QuietReadFormat QuietReadOwners::readFormat(const PendingPresetReadQuiescence& record) const
{
    const auto q = selection_.qualifiedFollow();
    // Only this case gives a device ID and the one retry. A preset from another bank than the
    // qualified one must not use them: with logicalBank 2 and a preset in bank 6, this is passed
    // over and the bank rule below answers pcm91.
    if (record.owner == Owner::followSelection && q && (!record.preset || record.preset->bank == q->logicalBank))
        return {selection_.isVOR91Selection(*q) ? PCMProductID::pcm91 : PCMProductID::pcm90, q->deviceID, true};
    if (record.preset && record.preset->bank >= 5 && record.preset->bank <= 8)
        return {PCMProductID::pcm91, std::nullopt, false}; // only a VOR 91 has P5-P8
    if (const auto proven = link_.provenProduct())
        return {proven, std::nullopt, false};
    return {};
}

// The token is how an owner recognises its reply, and how staleReplyArrived() later finds the
// owner of an armed read.
void QuietReadOwners::readArmed(PresetReadQuiescenceOwner owner, const UUID& token)
{
    switch (owner) {
    case Owner::startupRead: startup_.readArmed(token); break;
    case Owner::startupCreativeRead: host_.expectStartupCreativeRead(token); break;
    case Owner::startupRandomParametersRead: host_.expectRandomParametersRead(token); break;
    default: break;
    }
    const bool randomParametersMayWait = owner == Owner::followSelection || owner == Owner::startupRead ||
                                         owner == Owner::selectedProgramRead || owner == Owner::manualRead;
    // An action that already expects a token keeps it; overwriting it would detach the action from
    // the read it is waiting for.
    if (const auto waiting = host_.startupRandomParameters();
        randomParametersMayWait && waiting && !waiting->expectedReadToken)
        host_.expectRandomParametersRead(token);
}

void QuietReadOwners::expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason)
{
    // The message still arriving belongs to no read: its completed tail is thrown away.
    if (incomplete) {
        ingress_.quarantineExpiredRead();
        ingress_.ignoreUnsolicitedEffectsFor(reads_.drainInterval());
    }
    // Cases that return have told the user about their own action and skip the general release at
    // the end; cases that break fall through to it.
    switch (record.owner) {
    case Owner::generatedLoad:
        // True means the host has taken over the recovery of this generation. Otherwise the load
        // is released like any other read.
        if (host_.recoverCreativeLoad(record.loadGeneration, reason)) {
            context_.showStatus("Creative Random stopped after an incomplete MIDI message; its previous state is "
                                "being restored.");
            context_.log("Expired Creative preset-read quiescence and released its read/busy owners");
            return;
        }
        break;
    case Owner::startupCreativeRead: host_.cancelStartupQuestion(reason); return;
    case Owner::startupRandomParametersRead:
        host_.cancelRandomParameters("its Read PCM lane never became quiet");
        context_.showStatus("Random Parameters was not started because its Read PCM lane never became quiet.");
        context_.showError("Random Parameters could not read a known starting state: " + reason);
        context_.log("Expired Random Parameters startup-read quiescence");
        return;
    case Owner::startupRead:
        // A start-up read begun since then has another id and must not be ended by the expiry of
        // the old one.
        if (startup_.operation() == record.ownerID)
            startup_.end();
        // Random Parameters may be waiting for this start-up read to supply its state, so it is
        // cancelled too and its message replaces the general one.
        if (host_.startupRandomParameters()) {
            host_.cancelRandomParameters("startup Read PCM could not obtain a quiet MIDI lane");
            context_.showStatus("Random Parameters was not started because startup Read PCM could not obtain a "
                                "quiet MIDI lane.");
            context_.showError("Random Parameters is still waiting for a known PCM state; the earlier MIDI message "
                               "never completed.");
            context_.log("Expired startup Read PCM while Random Parameters was waiting");
            return;
        }
        break;
    default: break;
    }
    // Told first: releasing a load whose program the device took says last what the editor shows.
    context_.showStatus("Read PCM stopped before its request: an earlier MIDI SysEx message never completed.");
    context_.showError("The editor released the stalled Read PCM operation because an earlier inbound SysEx message "
                       "did not finish. No Current Edit Buffer request was sent.");
    host_.supersedePresetOperations();
    selection_.cancelFollowRead();
    if (record.owner == Owner::followSelection || record.owner == Owner::selectedProgramRead)
        selection_.endFollowReadback();
    context_.log("Expired preset-read quiescence; released all read owners");
}

void QuietReadOwners::stopped(PresetReadQuiescenceOwner owner)
{
    // No status is shown here: ReadQuiescence::stop writes its message after this returns, so the
    // reason for the stop has the last word.
    host_.supersedePresetOperations();
    host_.dropPendingLibraryLoad();
    if (owner == Owner::followSelection || owner == Owner::selectedProgramRead)
        selection_.endFollowReadback();
}

void QuietReadOwners::staleReplyArrived()
{
    if (!reads_.token()) {
        ingress_.ignoreUnsolicitedEffectsFor(reads_.drainInterval());
        // There is no armed read to start over, so the generation is only marked.
        // ReadQuiescence::begin clears the mark when the wait for that same generation starts.
        if (const auto generation = generations_.inFlight()) {
            quiescence_.setLoadRequiringQuiet(generation);
            context_.log(fmt::format(
                "Generation {} requires quiet/reselect/read after a stale pre-token Current Edit Buffer", *generation));
        }
        return;
    }
    // The read started before this reply left the device: it starts over once the lane is quiet.
    const UUID token = *reads_.token();
    PendingPresetReadQuiescence request;
    const auto creativeAction = host_.startupCreativeAction();
    const auto randomAction = host_.startupRandomParameters();
    // The order matters: a load in flight with a known preset claims the read without a token
    // check, the start-up owners must match the armed token, and whatever is left restarts as a
    // manual read.
    if (generations_.inFlight() && link_.loadingPreset()) {
        request.owner = Owner::generatedLoad;
        request.loadGeneration = *generations_.inFlight();
        request.preset = link_.loadingPreset();
        // The completion travels with the new record, so the caller of the load is still answered
        // after the restart.
        request.completion = host_.loadingCompletion();
    } else if (creativeAction && creativeAction->expectedReadToken == token) {
        request.owner = Owner::startupCreativeRead;
        request.ownerID = creativeAction->id;
    } else if (randomAction && randomAction->expectedReadToken == token) {
        request.owner = Owner::startupRandomParametersRead;
        request.ownerID = randomAction->id;
    } else if (startup_.token() == token && startup_.operation()) {
        request.owner = Owner::startupRead;
        request.ownerID = *startup_.operation();
    } else {
        request.owner = Owner::manualRead;
        // For a manual read the preset supplies the label and the bank rule in readFormat(); it is
        // not shown as loading in the Library.
        request.preset = link_.devicePreset();
    }
    quiescence_.begin(std::move(request));
}

} // namespace ostrel
