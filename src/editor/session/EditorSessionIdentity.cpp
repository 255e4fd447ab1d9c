/*
 * Works out which preset the edited sound belongs to, and whether the session may edit or start
 * something new right now. The location queries try their sources in a fixed order and the first
 * usable one wins, so moving a test changes the answer. Several of them give up while
 * presetSelectionIsUnsettled is true, because a load, read or program change under way can still
 * move the selection. canEditParameters and canStartOperation both lean on
 * hasPendingHardwareSynchronization and write the reason for a refusal to the read status. Banks
 * below 9 count as factory banks here, while 9 and 10 are shown as R0 and R1.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "platform/TextFolding.h"

namespace ostrel {
namespace {

bool isRegister(const std::optional<PCMLibraryPreset>& preset)
{
    return preset && isRegisterBank(preset->bank);
}

// Two absent presets are not the same slot. Only the ids are compared, so presets that differ in
// some other field can still match.
bool sameSlot(const std::optional<PCMLibraryPreset>& a, const std::optional<PCMLibraryPreset>& b)
{
    return a && b && a->id() == b->id();
}

} // namespace

void EditorSession::setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset)
{
    identity.loadedLibraryPresetStorage.setIfChanged(std::move(preset));
}

void EditorSession::assignIfChanged(Published<std::optional<uint8_t>>& property, std::optional<uint8_t> value)
{
    property.setIfChanged(value);
}

// Bank and program are set or cleared as a pair, so no half location is left behind: bank 3,
// program 12 stores both, while bank 9 or an absent preset clears both. The name-inferred preset
// is dropped in either case.
void EditorSession::updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset)
{
    identity.nameInferredComparisonSnapshotPreset.reset();
    if (preset && preset->bank < 9) {
        assignIfChanged(identity.activeFactoryBaseBankStorage, preset->bank);
        assignIfChanged(identity.activeFactoryBaseProgramStorage, preset->program);
    } else {
        assignIfChanged(identity.activeFactoryBaseBankStorage, std::nullopt);
        assignIfChanged(identity.activeFactoryBaseProgramStorage, std::nullopt);
    }
}

std::optional<PCMLibraryPreset> EditorSession::activeFactoryBasePreset() const
{
    const auto bank = activeFactoryBaseBank();
    const auto program = activeFactoryBaseProgram();
    if (!bank || !program)
        return std::nullopt;
    if (auto factory = PCMLibraryPreset::builtInFactoryPreset(*bank, *program))
        return factory;
    // Without a built-in entry, a preset at hand with the same bank and program serves instead.
    // The loaded one is tried before the device's.
    for (const auto& candidate : {loadedLibraryPreset(), identity.currentDevicePreset})
        if (candidate && candidate->bank == *bank && candidate->program == *program)
            return candidate;
    return std::nullopt;
}

std::optional<PCMLibraryPreset> EditorSession::currentSoundPresetLocation() const
{
    // A sound that lives in a user register never has a factory location.
    if (identity.snapshotRecallProvenanceInvalidated || presetSelectionIsUnsettled())
        return std::nullopt;
    if (isRegister(loadedLibraryPreset()) || isRegister(identity.currentDevicePreset) ||
        isRegister(identity.addressableCreativeRestorePreset) || identity.confirmedRegisterSnapshotPreset)
        return std::nullopt;
    if (auto base = activeFactoryBasePreset())
        return base;
    if (loadedLibraryPreset())
        return loadedLibraryPreset();
    if (identity.currentDevicePreset)
        return identity.currentDevicePreset;
    if (auto inferred = validatedNameInferredSnapshotPreset())
        return inferred;
    // Past this point only the sound's name is left to go by. A restore already known to have no
    // location, or an inferred preset that failed the validation above, must therefore stop here.
    if (identity.exactUnlocatedCurrentBufferRestoreAvailable || identity.nameInferredComparisonSnapshotPreset)
        return std::nullopt;
    if (!effect())
        return std::nullopt;
    // A name counts only if it is unique. If two factory presets are called Hall and the effect is
    // called hall, the second hit gives no location instead of keeping the first.
    std::optional<PCMLibraryPreset> match;
    for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets()) {
        if (!equalsIgnoringCaseAndDiacritics(preset.name, effect()->name))
            continue;
        if (match)
            return std::nullopt; // the name is not unique
        match = preset;
    }
    return match;
}

// Judges a saved history state, not the live identity. The PCM91 proof is the exception: it is
// taken from the session now, so a state pointing at bank 7 may yield a location at one time and
// none at another.
std::optional<PCMLibraryPreset> EditorSession::restorablePresetLocation(const EditorHistoryState& state) const
{
    const bool provenVOR91 = isLivePCM91Proven();
    auto selectable = [&](const PCMLibraryPreset& preset) { return preset.bank < 5 || provenVOR91; };

    if (const auto& loaded = state.loadedLibraryPreset) {
        // A register needs two agreements, the device on the same slot and the confirmed id naming
        // it. If either is missing, the search goes on to the device preset instead of ending.
        if (isRegisterBank(loaded->bank)) {
            if (sameSlot(loaded, state.currentDevicePreset) && state.confirmedRegisterPresetID == loaded->id())
                return loaded;
        } else if (selectable(*loaded)) {
            return loaded;
        }
    }
    if (const auto& device = state.currentDevicePreset) {
        if (isRegisterBank(device->bank)) {
            if (state.confirmedRegisterPresetID == device->id())
                return device;
        } else if (selectable(*device)) {
            return device;
        }
    }
    // From here on a rejected candidate ends the search. Bank 3, program 50 is refused by the
    // range test, bank 9, program 49 is returned as it stands, and bank 6, program 0 needs the
    // PCM91 proof before the built-in table is asked.
    if (const auto& creative = state.addressableCreativeRestorePreset) {
        if (creative->bank > 10 || creative->program > 49)
            return std::nullopt;
        if (isRegisterBank(creative->bank))
            return creative;
        if (creative->bank >= 5 && !provenVOR91)
            return std::nullopt;
        return PCMLibraryPreset::builtInFactoryPreset(creative->bank, creative->program);
    }
    if (state.activeFactoryBaseBank && state.activeFactoryBaseProgram) {
        if (*state.activeFactoryBaseBank >= 5 && !provenVOR91)
            return std::nullopt;
        return PCMLibraryPreset::builtInFactoryPreset(*state.activeFactoryBaseBank, *state.activeFactoryBaseProgram);
    }
    return std::nullopt;
}

std::optional<PCMLibraryPreset> EditorSession::settledDevicePreset() const
{
    const auto& device = identity.currentDevicePreset;
    if (presetSelectionIsUnsettled() || !device)
        return std::nullopt;
    if (!isRegisterBank(device->bank))
        return device;
    // The confirmed preset is returned rather than the device's, since sameSlot vouches only for
    // the id and the other fields may differ. An unconfirmed register counts as not settled.
    if (sameSlot(identity.confirmedRegisterSnapshotPreset, device))
        return identity.confirmedRegisterSnapshotPreset;
    return std::nullopt;
}

// The flag is true only when the preset is the settled device preset. Every weaker source, and no
// source at all, comes back with false.
std::pair<std::optional<PCMLibraryPreset>, bool> EditorSession::snapshotProvenancePreset() const
{
    if (presetSelectionIsUnsettled())
        return {std::nullopt, false};
    // Asked before the invalidation flag, so a settled device preset still counts after a recall
    // has invalidated the other sources.
    if (auto settled = settledDevicePreset())
        return {settled, true};
    if (identity.snapshotRecallProvenanceInvalidated)
        return {std::nullopt, false};
    if (auto base = activeFactoryBasePreset())
        return {base, false};
    if (identity.nameInferredComparisonSnapshotPreset)
        return {identity.nameInferredComparisonSnapshotPreset, false};
    if (const auto& creative = identity.addressableCreativeRestorePreset)
        return {validatedPresetLocation(*creative, isRegisterBank(creative->bank)), false};
    return {std::nullopt, false};
}

// An inferred preset is accepted only if the device map's preset at that slot has the baseline's
// algorithm and the same soft-row assignments. A missing map, slot or baseline means no answer,
// not a match.
std::optional<PCMLibraryPreset> EditorSession::validatedNameInferredSnapshotPreset() const
{
    const auto& inferred = identity.nameInferredComparisonSnapshotPreset;
    const auto& baseline = identity.loadedEffectBaseline;
    if (!inferred || !baseline)
        return std::nullopt;
    const auto map = deviceMap();
    const auto preset = map ? map->preset(inferred->bank, inferred->program) : std::nullopt;
    if (!preset || preset->algorithmID != baseline->algorithmID)
        return std::nullopt;
    const auto encoded = encodedSoftRowAssignments(*preset);
    // The size test must stay ahead of the copy below, which reads softRowSlotCount entries from
    // the baseline and would otherwise run past its end. Entries beyond that count are not
    // compared.
    if (!encoded || baseline->softRowAssignments.size() < size_t(PCMEffect::softRowSlotCount))
        return std::nullopt;
    const std::vector<uint8_t> first(baseline->softRowAssignments.begin(),
                                     baseline->softRowAssignments.begin() + PCMEffect::softRowSlotCount);
    return *encoded == first ? inferred : std::nullopt;
}

// A factory preset clears the confirmation just as an absent one does, so the stored value is
// either a register preset or empty.
void EditorSession::setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
{
    identity.confirmedRegisterSnapshotPreset = isRegister(preset) ? preset : std::nullopt;
}

bool EditorSession::presetSelectionIsUnsettled() const
{
    // Only these three owners make the selection unsettled by themselves. With another owner the
    // answer still depends on the flags below.
    if (const auto& quiescence = reading.pendingPresetReadQuiescence) {
        switch (quiescence->owner) {
        case PresetReadQuiescenceOwner::generatedLoad:
        case PresetReadQuiescenceOwner::followSelection:
        case PresetReadQuiescenceOwner::selectedProgramRead: return true;
        default: break;
        }
    }
    return reading.externalProgramSelectionAwaitingReadback || reading.pendingDeviceOnlyProgramSelection ||
           reading.pendingFollowPresetRead || library.isLoadingLibraryPreset || reading.inFlightPresetLoadGeneration ||
           reading.activePresetReadGeneration || reading.pendingExternalProgramSelectionRecovery ||
           reading.activeExternalProgramSelectionRecoveryToken || !reading.activeAppProgramSelectionSendTokens.empty();
}

// Looks at superseded program sends, while presetSelectionIsUnsettled looks at the active ones.
// The two questions overlap but neither can stand in for the other.
bool EditorSession::hasPendingHardwareSynchronization() const
{
    return randomFade_.isRunning() || knownScalar_.isRunning() || nativeRecall_.isRunning() ||
           restore_.ownsDevice() || reading.pendingExternalProgramSelectionRecovery ||
           reading.activeExternalProgramSelectionRecoveryToken ||
           !reading.supersededAppProgramSelectionSendTokens.empty();
}

// Has a side effect: a refusal replaces the read status, so call it when an edit is really being
// tried. The first matching cause supplies the text, and the broad test comes last because it is
// also true during the fades and the native recall, which have messages of their own.
bool EditorSession::canEditParameters()
{
    const char* refusal = nullptr;
    if (snapshotRecall_.isRunning())
        refusal = "Finish recalling the comparison Snapshot before editing parameters.";
    else if (randomFade_.isRunning())
        refusal = "Finish the Random Parameters Fade before editing another value.";
    else if (knownScalar_.isRunning())
        refusal = "Finish the saved-effect Fade before editing another value.";
    else if (nativeRecall_.isRunning())
        refusal = "Finish loading the Native Preset before editing another value.";
    else if (creative_.startupAction())
        refusal = "Choose how the pending Creative action should handle startup Read PCM before editing parameters.";
    else if (creative_.startupRandomParameters())
        refusal = "Wait for Random Parameters to receive the current PCM state before editing parameters.";
    else if (creative_.deferredStart())
        refusal = "Wait for the selected Library preset before editing parameters for the pending Creative action.";
    else if (creative_.probe() || creative_.transaction() || hasPendingHardwareSynchronization())
        refusal = "Finish loading Creative Random before editing parameters.";
    if (!refusal)
        return true;
    setReadStatus(std::string(refusal));
    return false;
}

// The operation is appended to the cause, so it must read well after "wait before": passing
// "saving" during a recall gives "Snapshot recall is in progress · wait before saving."
bool EditorSession::canStartOperation(const std::string& operation)
{
    const char* cause = nullptr;
    if (snapshotRecall_.isRunning())
        cause = "Snapshot recall is in progress · wait before ";
    else if (randomFade_.isRunning())
        cause = "Random Parameters Fade is in progress · wait before ";
    else if (knownScalar_.isRunning())
        cause = "A saved-effect Fade is in progress · wait before ";
    else if (nativeRecall_.isRunning())
        cause = "Native Preset synchronization is in progress · wait before ";
    else if (hasPendingHardwareSynchronization())
        cause = "Undo/Redo hardware synchronization is in progress · wait before ";
    if (!cause)
        return true;
    setReadStatus(cause + operation + ".");
    if (snapshotRecall_.isRunning())
        log("Blocked " + operation + " during serialized Snapshot recall");
    return false;
}

std::optional<std::string> EditorSession::deviceMapSoftRowName(uint8_t position) const
{
    if (loadedFactoryPresetForCurrentAlgorithm() && effect()) {
        const auto map = deviceMap();
        if (auto algorithm = map ? map->algorithm(effect()->algorithmID) : std::nullopt) {
            // A position packs the row into the high four bits and the column into the low four,
            // so row 2, column 3 is 0x23.
            for (const auto& entry : algorithm->softRowDictionary.entries)
                if ((((entry.row & 0x0F) << 4) | (entry.column & 0x0F)) == position)
                    return entry.name;
        }
    }
    // Also reached when the map knows the algorithm but has no entry for this position.
    const auto& descriptors = softRowPresentation.descriptors.get();
    if (auto it = descriptors.find(position); it != descriptors.end())
        return it->second;
    return std::nullopt;
}

// Bank 9 gives R0 and bank 10 gives R1. The caller supplies the date format, which is used only if
// a dump date is recorded for the bank.
std::string EditorSession::registerBankDumpDateText(uint8_t bank,
                                                    const std::function<std::string(TimePoint)>& formatDate) const
{
    std::string text = "R" + std::to_string(int(bank) - 9);
    const auto& dates = library.registerBankDumpDates.get();
    if (auto it = dates.find(bank); it != dates.end())
        return text + ": " + formatDate(it->second);
    return text + ": no saved dump";
}

} // namespace ostrel
