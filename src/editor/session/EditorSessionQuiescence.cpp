/*
 * Manages the session's side of a preset read that had to wait for the inbound MIDI lane to fall
 * quiet. The waiting record names its owner and carries that owner's id, generation or preset,
 * which is compared with live state to see whether the read is still wanted. Other methods choose
 * the expected reply format, hand the armed read's token to its owner, and release the owners when
 * the wait expires or is stopped. Which state gets released depends on the owner.
 */
#include "editor/session/EditorSession.h"

namespace ostrel {
namespace {

// Two empty values do not match, so a record without a preset never counts as the same slot.
bool sameSlot(const std::optional<PCMLibraryPreset>& a, const std::optional<PCMLibraryPreset>& b)
{
    return a && b && a->id() == b->id();
}

using Owner = PresetReadQuiescenceOwner;

} // namespace

// Returns the message for a read that must not go ahead, or nothing if its owner still wants it. A
// record made for follow generation 7, for example, is stale once the current generation is 8.
std::optional<std::string> EditorSession::staleQuietReadReason(const PendingPresetReadQuiescence& record) const
{
    switch (record.owner) {
    case Owner::generatedLoad:
        // Both must match: the generation tells one load from the next, and the slot confirms that
        // the same preset is still awaited.
        if (generations_.inFlight() != record.loadGeneration || !sameSlot(presetLoads_.awaitedPreset(), record.preset))
            return "Stopped a stale generated preset read before it could retain a loading owner.";
        break;
    case Owner::followSelection:
        if (programSelection_.followGeneration() != record.followGeneration)
            return "Stopped a superseded Follow PCM read and released its loading owner.";
        // The preset is optional for a follow read; without one, the generation alone decides.
        if (record.preset && !sameSlot(identity_.devicePreset(), record.preset))
            return "Stopped a stale Follow PCM read for a no-longer-selected preset.";
        break;
    case Owner::startupRead:
        if (startupRead_.operation() != record.ownerID)
            return "Stopped a retired startup Read PCM quiet lane.";
        break;
    case Owner::startupCreativeRead: {
        const auto& action = creative_.startupAction();
        if (!action || action->decision.id != record.ownerID)
            return "Stopped a superseded Creative startup read.";
        break;
    }
    case Owner::startupRandomParametersRead: {
        const auto& action = creative_.startupRandomParameters();
        if (!action || action->id != record.ownerID)
            return "Stopped a superseded Random Parameters startup read.";
        break;
    }
    case Owner::selectedProgramRead:
        // Accepts the two sources from which readPCM() picks its program: the device-only
        // selection, or the device's preset while a readback is awaited.
        if (!record.preset ||
            !(sameSlot(record.preset, programSelection_.deviceOnlySelection()) ||
              (programSelection_.isAwaitingReadback() && sameSlot(identity_.devicePreset(), record.preset))))
            return "Stopped a stale selected-program read before it could retain a loading owner.";
        break;
    // A manual read is tied to no selection or action that could be replaced, so it is never stale
    // here.
    case Owner::manualRead: break;
    }
    return std::nullopt;
}

// The most specific evidence comes first: a qualified follow selection, then a bank that implies
// the product, then the proven route. Preset bank 6 gives PCM 91 without any proof, while bank 3
// depends on the route and yields an empty format if nothing is proven.
QuietReadFormat EditorSession::quietReadFormat(const PendingPresetReadQuiescence& record) const
{
    const auto q = programSelection_.qualifiedFollow();
    // The selection applies only if its bank agrees with the record's preset, or if the record has
    // none. It is also the one case that pins the reply to a device ID.
    if (record.owner == Owner::followSelection && q && (!record.preset || record.preset->bank == q->logicalBank))
        return {programSelection_.isVOR91Selection(*q) ? PCMProductID::pcm91 : PCMProductID::pcm90, q->deviceID, true};
    if (record.preset && record.preset->bank >= 5 && record.preset->bank <= 8)
        return {PCMProductID::pcm91, std::nullopt, false}; // only a VOR 91 has P5-P8
    if (const auto proven = provenRouteProduct())
        return {proven, std::nullopt, false};
    return {};
}

void EditorSession::quietReadArmed(PresetReadQuiescenceOwner owner, const UUID& token)
{
    switch (owner) {
    case Owner::startupRead: startupRead_.readArmed(token); break;
    case Owner::startupCreativeRead: creative_.expectStartupRead(token); break;
    case Owner::startupRandomParametersRead: creative_.expectRandomParametersRead(token); break;
    default: break;
    }
    // Random Parameters needs a known starting state, and these four kinds of read can supply it.
    // Generated loads and Creative startup reads are left out.
    const bool randomParametersMayWait = owner == Owner::followSelection || owner == Owner::startupRead ||
                                         owner == Owner::selectedProgramRead || owner == Owner::manualRead;
    // An action that already expects a token keeps it; replacing it would detach the action from
    // the read it is waiting for.
    if (const auto& waiting = creative_.startupRandomParameters();
        randomParametersMayWait && waiting && !waiting->expectedReadToken)
        creative_.expectRandomParametersRead(token);
}

// Releases the owner's own state first. A branch that has settled the matter returns; the others
// fall through to the general teardown and its Read PCM message.
void EditorSession::quietReadExpired(const PendingPresetReadQuiescence& record, bool incomplete,
                                     const std::string& reason)
{
    // The message still arriving belongs to no read: its completed tail is thrown away.
    if (incomplete) {
        ingress_.quarantineExpiredRead();
        extendUnsolicitedSingleEffectWindow();
    }
    switch (record.owner) {
    case Owner::generatedLoad:
        // If no Creative load of this generation can be recovered, control goes on to the general
        // teardown.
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
        // The startup read is ended only if it is still the one this record was made for; a newer
        // operation is left running.
        if (startupRead_.operation() == record.ownerID)
            startupRead_.end();
        // A waiting Random Parameters action depended on this read, so it is cancelled with its
        // own message in place of the general one.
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
    programSelection_.cancelFollowRead();
    // These two owners read back a program selection, so their readback has to end too; otherwise
    // the session would go on awaiting it.
    if (record.owner == Owner::followSelection || record.owner == Owner::selectedProgramRead)
        programSelection_.endFollowReadback();
    setReadStatus("Read PCM stopped before its request: an earlier MIDI SysEx message never completed.");
    setErrorText("The editor released the stalled Read PCM operation because an earlier inbound SysEx message did not "
                 "finish. No Current Edit Buffer request was sent.");
    log("Expired preset-read quiescence; released all read owners");
}

// Teardown for a read that was stopped and did not time out. It sets no status or error text of
// its own, and it also drops the pending Library load.
void EditorSession::quietReadStopped(PresetReadQuiescenceOwner owner)
{
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    dropPendingLibraryLoad();
    if (owner == Owner::followSelection || owner == Owner::selectedProgramRead)
        programSelection_.endFollowReadback();
}

} // namespace ostrel
