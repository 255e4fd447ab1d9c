/*
 * Holds at most one offer of an edited sound and carries out the user's answer to it. Restoring
 * takes one of two ways: if the sound has a factory base the device is not known to be on, that
 * program is selected first and the whole sound is uploaded after a settling time; otherwise the
 * sound is applied as a recorded edit. Keeping the sound offline applies it to the editor alone.
 * Answers are matched by id, and the offer is cleared before the work begins. The device callbacks
 * capture this object, so it must still exist when they run.
 */
#include "editor/session/history/EditedSoundRecovery.h"

#include "editor/session/history/EditHistory.h"
#include "editor/session/history/HistoryHost.h"
#include "editor/session/history/HistoryRestore.h"

namespace ostrel {

namespace {

const std::string restoreLabel = "Restore Edited Sound";

} // namespace

EditedSoundRecovery::EditedSoundRecovery(ObservableObject& owner, SessionContext& context, DeviceLink& link,
                                         HistoryHost& host, EditHistory& history, HistoryRestore& restore)
    : context_(context), link_(link), host_(host), history_(history), restore_(restore), pending_(owner, std::nullopt)
{
}

void EditedSoundRecovery::offer(PCMStateRecovery::Reason reason, const PCMEffect& effect, const PCMEffect& baseline,
                                const std::optional<PCMLibraryPreset>& base, const std::string& differences)
{
    // Replaces any standing offer; the fresh id makes a late answer to the replaced one fail
    // isPending.
    pending_ = PCMStateRecovery{context_.makeToken(), reason, effect, baseline, base, differences};
}

bool EditedSoundRecovery::isPending(const UUID& id) const
{
    const auto& pending = pending_.get();
    return pending && pending->id == id;
}

void EditedSoundRecovery::restoreToPCM(const PCMStateRecovery& answered)
{
    if (!isPending(answered.id))
        return;
    const PCMStateRecovery recovery = answered; // the caller may hand in the pending offer itself, cleared below
    // The edit gate also holds while a Creative action or an Undo still owns the device.
    if (!context_.canStartOperation("Restore to PCM") || !context_.canEditParameters()) {
        context_.showStatus("Wait for the pending PCM state read or Creative action to finish, then choose Restore "
                            "to PCM again.");
        pending_ = recovery; // the question stays, under the same id
        return;
    }
    pending_ = std::nullopt;

    // The device link's own preset counts first; the loaded entry and then the factory base are
    // used only when it has none.
    std::optional<PCMLibraryPreset> current = link_.devicePreset();
    if (!current)
        current = context_.soundRecord().loadedLibraryPreset();
    if (!current)
        current = context_.soundRecord().activeFactoryBasePreset();
    // A register base is not recalled. With no known current preset, the device counts as being
    // elsewhere and the base is selected. If wireBank yields no bank, control falls through to the
    // direct write below.
    if (const auto& base = recovery.base;
        base && !isRegisterBank(base->bank) && (!current || current->id() != base->id()))
        if (const auto wireBank = link_.wireBank(base->bank, base->program, restoreLabel))
            return restoreByRecallingBase(recovery, *base, *wireBank);

    // The device already plays the base, or it may not be selected: write the difference to what it holds.
    restore_.recordAndApplySound(recovery.effect, restoreLabel, "recover:");
    // The offer's baseline goes in before editedSoundChanged, so whatever that call works out
    // about the edits sees the sound measured as it was before it was lost.
    context_.soundRecord().setLoadedEffectBaseline(recovery.baseline);
    context_.editedSoundChanged();
    context_.log(restoreLabel + ": sent the edited state back to the PCM");
}

// Starts from the current state, so fields not named here carry over. The fields that say where
// the sound came from change together; setting only some would leave the editor naming two
// different origins. currentDevicePreset is set to the base ahead of the recall, and
// keepOfflineSound, which recalls nothing, overwrites it.
EditorHistoryState EditedSoundRecovery::stateOnBase(const PCMStateRecovery& recovery,
                                                    const PCMLibraryPreset& base) const
{
    EditorHistoryState state = host_.currentState();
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

void EditedSoundRecovery::restoreByRecallingBase(const PCMStateRecovery& recovery, const PCMLibraryPreset& base,
                                                 uint8_t wireBank)
{
    const auto& edited = context_.effect();
    // Must be read before recordAndApply puts the edited sound into the editor; afterwards it
    // would be that sound's own algorithm, and baseDidSelect would find no change.
    const std::optional<uint8_t> previousAlgorithm =
        edited ? std::optional<uint8_t>(edited->algorithmID) : std::nullopt;
    // The device gets the whole sound once its base has settled, not piecemeal while it changes.
    link_.setOfflineSoundAwaitsSend(true);
    // Recorded with full context, so a single Undo brings back the previous sound along with its
    // preset and base.
    restore_.recordAndApply(host_.currentState(), stateOnBase(recovery, base), HistoryScope::fullContext, restoreLabel,
                            "recover:");

    const std::string location = PCMLibraryPreset::locationLabel(base.bank, base.program);
    context_.log(restoreLabel + ": recalling " + location + " " + base.name + ", then the whole edited sound");
    context_.showStatus(restoreLabel + " · selecting " + location + ", then sending the edited sound…");
    // The callback takes copies, because `recovery` and `base` refer to a local of restoreToPCM
    // that may be gone when the reply arrives.
    link_.selectProgram(wireBank, base.program,
                        [this, location, previousAlgorithm](const std::optional<std::string>& error) {
                            baseDidSelect(error, location, previousAlgorithm);
                        });
}

void EditedSoundRecovery::baseDidSelect(const std::optional<std::string>& error, const std::string& location,
                                        std::optional<uint8_t> previousAlgorithm)
{
    // The awaits-send mark stays set on this path, so the sound keeps waiting in the editor for
    // Send.
    if (error) {
        context_.showError(restoreLabel + ": the PCM did not take " + location + " (" + *error +
                           "). The edited sound stays in the editor; Send puts it into the PCM.");
        return;
    }
    context_.after(context_.timings().programChangeWriteSettle, [this, location, previousAlgorithm] {
        // The sound is read after the wait, not captured before it, so edits made meanwhile are
        // uploaded too. If the editor holds none by then, nothing is sent.
        if (!context_.effect())
            return;
        const PCMEffect sound = *context_.effect();
        link_.setOfflineSoundAwaitsSend(false);
        // The last argument is true when the algorithm differs from the one held before the
        // restore, or when there was no sound then: 3 before and 5 now gives true, 5 and 5 gives
        // false.
        restore_.uploadEffect(sound, restoreLabel, restoreLabel + " · " + location + " with the edited sound.",
                              !previousAlgorithm || sound.algorithmID != *previousAlgorithm);
    });
}

void EditedSoundRecovery::keepOfflineSound(const UUID& id)
{
    if (!isPending(id))
        return;
    // A copy, since clearing pending_ on the next line would destroy the offer it is read from.
    const PCMStateRecovery recovery = *pending_.get();
    pending_ = std::nullopt;
    std::optional<PCMLibraryPreset> location = link_.devicePreset();
    if (!location)
        location = context_.soundRecord().activeFactoryBasePreset();
    EditorHistoryState state;
    if (recovery.base) {
        state = stateOnBase(recovery, *recovery.base);
        // No program is selected here, so the device's own location replaces the base that
        // stateOnBase filled in.
        state.currentDevicePreset = location;
    } else {
        // Without a base only the sound and its baseline change; the origin fields stay as the
        // editor has them.
        state = host_.currentState();
        state.effect = recovery.effect;
        state.loadedEffectBaseline = recovery.baseline;
    }
    // Nothing goes to the device: Send does that when the user asks.
    link_.setOfflineSoundAwaitsSend(true);
    // Unlike the restore paths, this runs under whileApplying, so the answer adds no Undo step.
    history_.whileApplying([&] { restore_.apply(state, HistoryScope::fullContext, "Kept the offline sound"); });
    link_.soundBecameEditorOnly();
    context_.showStatus("The editor keeps your offline sound; Send puts it into the PCM.");
    context_.log("Kept the offline sound in the editor; the PCM keeps its state");
}

void EditedSoundRecovery::keepPCMState(const UUID& id)
{
    if (!isPending(id))
        return;
    // The edited sound goes with the offer; neither the editor nor the device is touched.
    pending_ = std::nullopt;
    context_.log("Kept the PCM state; the edited sound was not restored");
}

std::optional<NativePresetFileDocument> EditedSoundRecovery::nativePresetDocument(const PCMStateRecovery& recovery)
{
    // The file names its base by bank and program, so a sound without one cannot be written. The
    // offer is left alone, which keeps Restore to PCM available.
    if (!recovery.base) {
        context_.showError("The edited sound has no known factory starting point, so it cannot be saved as a Native "
                           "Preset. Choose Restore to PCM instead, then save it as a Snapshot or Store it.");
        return std::nullopt;
    }
    const TimePoint now = context_.date();
    return NativePresetFileDocument{PCM91NativePreset{1, now, now, recovery.effect.name, recovery.base->bank,
                                                      recovery.base->program, recovery.base->name,
                                                      context_.sourceProduct(), recovery.effect}};
}

// Clears the offer without a log line; an outdated id leaves a newer offer standing.
void EditedSoundRecovery::dismiss(const UUID& id)
{
    if (isPending(id))
        pending_ = std::nullopt;
}

void EditedSoundRecovery::reoffer(const PCMStateRecovery& recovery)
{
    // Unlike offer, this gives way to a standing question instead of replacing it.
    if (pending_.get())
        return;
    PCMStateRecovery again = recovery;
    again.id = context_.makeToken();
    pending_ = again;
}

// Reports the save and has the preset list rescanned so the new file can appear; it does not clear
// the offer itself.
void EditedSoundRecovery::didSaveAsNativePreset(const std::filesystem::path& file)
{
    context_.showStatus("Saved the edited sound as Native Preset \u201C" + file.stem().string() + "\u201D in " +
                        file.parent_path().string() + "; the PCM keeps its current state.");
    context_.log("Saved the edited sound as Native Preset " + file.string() + "; kept the PCM state");
    host_.rescanNativePresets();
}

} // namespace ostrel
