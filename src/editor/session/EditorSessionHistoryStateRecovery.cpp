/*
 * Carries an edited sound from an open offer to one of its outcomes. The offer lives in
 * snapshots.pendingPCMStateRecovery, and the answers that carry an id are checked against it
 * before they act. Restoring either writes the sound over what the device holds or first selects
 * the base preset, waits for it to settle and then uploads the whole sound; keeping it offline
 * changes only the editor. commands.offlineSoundAwaitsSend marks a sound that the editor holds and
 * the device has not yet been sent.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

// When a read shows the device no longer holds the sound being edited, the edited sound is kept in
// an offer. The user puts it back into the device (Restore to PCM), keeps it in the editor for a
// later Send, keeps what the device holds, or saves it as a Native Preset file. Every answer names
// the offer it answers; an answer to an older offer changes nothing.

namespace ostrel {

namespace {

const std::string restoreLabel = "Restore Edited Sound";

bool isRegisterBank(uint8_t bank)
{
    return bank == 9 || bank == 10;
}

} // namespace

// Replaces any offer still open. The fresh token becomes the new offer's id, which is what makes a
// late answer to the replaced one fail the check in isPendingPCMStateRecovery.
void EditorSession::offerPCMStateRecovery(PCMStateRecovery::Reason reason, const PCMEffect& effect,
                                          const PCMEffect& baseline, const std::optional<PCMLibraryPreset>& base,
                                          const std::string& differences)
{
    snapshots.pendingPCMStateRecovery = PCMStateRecovery{makeToken(), reason, effect, baseline, base, differences};
}

bool EditorSession::isPendingPCMStateRecovery(const UUID& id) const
{
    const auto& pending = snapshots.pendingPCMStateRecovery.get();
    return pending && pending->id == id;
}

// Chooses between two routes: recall the base and send the whole sound, or apply the edited effect
// over the current state. While other work is running it does neither and keeps the offer open.
void EditorSession::restoreEditedSoundToPCM(const PCMStateRecovery& answered)
{
    if (!isPendingPCMStateRecovery(answered.id))
        return;
    const PCMStateRecovery recovery = answered; // the caller may hand in the pending offer itself, cleared below
    if (!canStartOperation("Restore to PCM") || !canEditParameters() || creative.pendingCreativeRandomTransaction ||
        creative.pendingCreativeRandomStart || snapshots.pendingHistoryHardwareRestore) {
        setReadStatus("Wait for the pending PCM state read or Creative action to finish, then choose Restore to PCM "
                      "again.");
        snapshots.pendingPCMStateRecovery = recovery; // the question stays, under the same id
        return;
    }
    snapshots.pendingPCMStateRecovery = std::nullopt;

    // The best available knowledge of what the device plays, from the confirmed device preset down
    // to the active factory base. It may stay empty, which counts as not playing the base.
    std::optional<PCMLibraryPreset> current = identity.currentDevicePreset;
    if (!current)
        current = loadedLibraryPreset();
    if (!current)
        current = activeFactoryBasePreset();
    // Recall needs a base outside banks 9 and 10 that is not already current, and a wire bank to
    // reach it. A base in bank 9 therefore takes the direct route below even when another preset
    // is playing, and so does a base for which no wire bank is found.
    if (const auto& base = recovery.base;
        base && !isRegisterBank(base->bank) && (!current || current->id() != base->id()))
        if (const auto wireBank = wireBankForProgramChange(base->bank, base->program, restoreLabel))
            return restoreEditedSoundByRecallingBase(recovery, *base, *wireBank, restoreLabel);

    // The device already plays the base, or it may not be selected: write the difference to what it holds.
    const EditorHistoryState before = currentHistoryState();
    EditorHistoryState after = before;
    after.effect = recovery.effect;
    after.activeComparisonSnapshotSlot.reset();
    recordAndApplyHistoryState(before, after, HistoryScope::effectOnly, restoreLabel, "recover:");
    // The state applied above still carries the old baseline, and applyHistoryState copies a
    // state's baseline into identity. Set before that call, this value would be overwritten.
    identity.loadedEffectBaseline = recovery.baseline;
    refreshDirtyState();
    log(restoreLabel + ": sent the edited state back to the PCM");
}

// Builds the state without applying it. The base is entered as loaded, current and restore preset
// alike, which holds only once the device has been told to select it; keepOfflineSound corrects
// the current preset for that reason.
EditorHistoryState EditorSession::recoveryHistoryState(const PCMStateRecovery& recovery,
                                                       const PCMLibraryPreset& base) const
{
    EditorHistoryState state = currentHistoryState();
    state.effect = recovery.effect;
    state.loadedEffectBaseline = recovery.baseline;
    state.loadedLibraryPreset = base;
    state.currentDevicePreset = base;
    state.addressableCreativeRestorePreset = base;
    state.exactUnlocatedCurrentBufferRestoreAvailable = false;
    state.confirmedRegisterPresetID.reset();
    state.activeFactoryBaseBank = base.bank;
    state.activeFactoryBaseProgram = base.program;
    state.activeComparisonSnapshotSlot.reset();
    state.activeComparisonSnapshotID.reset();
    return state;
}

void EditorSession::restoreEditedSoundByRecallingBase(const PCMStateRecovery& recovery, const PCMLibraryPreset& base,
                                                      uint8_t wireBank, const std::string& label)
{
    // Taken before the recovered state replaces the effect; afterwards the later comparison would
    // set the recovered algorithm against itself.
    const std::optional<uint8_t> previousAlgorithm =
        effect() ? std::optional<uint8_t>(effect()->algorithmID) : std::nullopt;
    // The device gets the whole sound once its base has settled, not piecemeal while it changes.
    commands.offlineSoundAwaitsSend = true;
    recordAndApplyHistoryState(currentHistoryState(), recoveryHistoryState(recovery, base), HistoryScope::fullContext,
                               label, "recover:");

    const std::string location = PCMLibraryPreset::locationLabel(base.bank, base.program);
    log(label + ": recalling " + location + " " + base.name + ", then the whole edited sound");
    setReadStatus(label + " · selecting " + location + ", then sending the edited sound…");
    // The reply may arrive after the session is gone, so the callback holds a weak pointer and
    // does nothing in that case.
    sendProgramSelection(wireBank, base.program, midiChannel(),
                         [weak = weak_from_this(), label, location, previousAlgorithm](const MIDISendResult& result) {
                             if (auto self = weak.lock())
                                 self->editedSoundBaseDidSelect(result, label, location, previousAlgorithm);
                         });
}

void EditorSession::editedSoundBaseDidSelect(const MIDISendResult& result, const std::string& label,
                                             const std::string& location, std::optional<uint8_t> previousAlgorithm)
{
    // Returning here leaves offlineSoundAwaitsSend set, so the sound still counts as waiting for
    // Send.
    if (result.failed()) {
        setErrorText(label + ": the PCM did not take " + location + " (" + result.errorDescription() +
                     "). The edited sound stays in the editor; Send puts it into the PCM.");
        return;
    }
    mainQueue().asyncAfter(timings.programChangeWriteSettle, [weak = weak_from_this(), label, location,
                                                              previousAlgorithm] {
        auto self = weak.lock();
        // The session or its effect can disappear during the settling time.
        if (!self || !self->effect())
            return;
        // Reads the effect now rather than the one in the offer, so edits made while the base
        // settled go out too.
        const PCMEffect sound = *self->effect();
        self->commands.offlineSoundAwaitsSend = false;
        // The last argument is true when the algorithm differs from the one held before the
        // restore, or when no effect was held then. Going from algorithm 4 to 7 gives true, from 4
        // to 4 false.
        self->uploadHistoryEffect(sound, label, self->makeToken(), label + " · " + location + " with the edited sound.",
                                  !previousAlgorithm || sound.algorithmID != *previousAlgorithm);
    });
}

void EditorSession::keepOfflineSound(const UUID& id)
{
    if (!isPendingPCMStateRecovery(id))
        return;
    // A copy, because the next line destroys the offer it comes from.
    const PCMStateRecovery recovery = *snapshots.pendingPCMStateRecovery.get();
    snapshots.pendingPCMStateRecovery = std::nullopt;
    // Must be read before applyHistoryState below, which overwrites currentDevicePreset. It stays
    // empty if neither source knows a preset.
    std::optional<PCMLibraryPreset> location = identity.currentDevicePreset;
    if (!location)
        location = activeFactoryBasePreset();
    EditorHistoryState state;
    if (recovery.base) {
        state = recoveryHistoryState(recovery, *recovery.base);
        // No program change is sent, so the device stays where it was. With a base at bank 2,
        // program 5 and the device at bank 0, program 7, the loaded preset becomes 2/5 while the
        // current device preset stays 0/7.
        state.currentDevicePreset = location;
    } else {
        // Without a base there is no preset to claim, so only the effect and its baseline change
        // and the rest of the context stays.
        state = currentHistoryState();
        state.effect = recovery.effect;
        state.loadedEffectBaseline = recovery.baseline;
    }
    // Nothing goes to the device: Send does that when the user asks.
    commands.offlineSoundAwaitsSend = true;
    history_.whileApplying([&] { applyHistoryState(state, HistoryScope::fullContext, "Kept the offline sound"); });
    takeOfflineSoundMetadataFromMap();
    setReadStatus("The editor keeps your offline sound; Send puts it into the PCM.");
    log("Kept the offline sound in the editor; the PCM keeps its state");
}

// Only closes the offer; the effect in the editor and the device are left as they are.
void EditorSession::keepPCMState(const UUID& id)
{
    if (!isPendingPCMStateRecovery(id))
        return;
    snapshots.pendingPCMStateRecovery = std::nullopt;
    log("Kept the PCM state; the edited sound was not restored");
}

// Leaves the offer open and writes no file; the caller gets a document to save, or nothing plus an
// error text when the base is unknown.
std::optional<NativePresetFileDocument> EditorSession::nativePresetDocumentForRecovery(const PCMStateRecovery& recovery)
{
    if (!recovery.base) {
        setErrorText("The edited sound has no known factory starting point, so it cannot be saved as a Native Preset. "
                     "Choose Restore to PCM instead, then save it as a Snapshot or Store it.");
        return std::nullopt;
    }
    // One clock reading fills both time fields, so they are equal in a new document.
    const TimePoint now = environment().wallClock();
    return NativePresetFileDocument{PCM91NativePreset{1, now, now, recovery.effect.name, recovery.base->bank,
                                                      recovery.base->program, recovery.base->name, sourceProduct(),
                                                      recovery.effect}};
}

void EditorSession::dismissPCMStateRecovery(const UUID& id)
{
    if (isPendingPCMStateRecovery(id))
        snapshots.pendingPCMStateRecovery = std::nullopt;
}

void EditorSession::reofferPCMStateRecovery(const PCMStateRecovery& recovery)
{
    // An offer already open wins, so bringing back an older one cannot displace it.
    if (snapshots.pendingPCMStateRecovery.get())
        return;
    PCMStateRecovery again = recovery;
    // The returning offer gets a new id, so answers still carrying its former id change nothing.
    again.id = makeToken();
    snapshots.pendingPCMStateRecovery = again;
}

void EditorSession::didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file)
{
    // The status shows the name without its extension and the folder apart, while the log below
    // keeps the full path.
    setReadStatus("Saved the edited sound as Native Preset \u201C" + file.stem().string() + "\u201D in " +
                  file.parent_path().string() + "; the PCM keeps its current state.");
    log("Saved the edited sound as Native Preset " + file.string() + "; kept the PCM state");
    scanNativePresetFolder();
}

} // namespace ostrel
