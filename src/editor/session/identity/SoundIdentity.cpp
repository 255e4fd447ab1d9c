/*
 * Keeps several independent records of where the edited sound came from: the loaded preset, the
 * device's preset, a confirmed register, a factory base, a Creative restore preset and a preset
 * inferred by name. Queries rank these records and return the first that qualifies, with different
 * rankings for showing a location, restoring one and labelling a snapshot. History states carry
 * most of the records out through record and back through restore. The loaded baseline is what the
 * edited sound is compared with, and refreshDirtyState passes the result to the context.
 */
#include "editor/session/identity/SoundIdentity.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/core/FactoryPresetMatches.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/IdentityHost.h"

namespace ostrel {
namespace {

bool isRegister(const std::optional<PCMLibraryPreset>& preset)
{
    return preset && isRegisterBank(preset->bank);
}

// Two missing presets do not count as the same slot, so an absent record can never confirm another
// one.
bool sameSlot(const std::optional<PCMLibraryPreset>& a, const std::optional<PCMLibraryPreset>& b)
{
    return a && b && a->id() == b->id();
}

} // namespace

SoundIdentity::SoundIdentity(SessionContext& context, DeviceLink& link, IdentityHost& host, const FactoryOrigin& origin,
                             ObservableObject& owner)
    : context_(context), link_(link), host_(host), origin_(origin), activeFactoryBaseBank_(owner, std::nullopt),
      activeFactoryBaseProgram_(owner, std::nullopt), loadedLibraryPreset_(owner, std::nullopt)
{
}

void SoundIdentity::setLoadedLibraryPreset(std::optional<PCMLibraryPreset> preset)
{
    loadedLibraryPreset_.setIfChanged(std::move(preset));
}

void SoundIdentity::setActiveFactoryBase(std::optional<uint8_t> bank, std::optional<uint8_t> program)
{
    activeFactoryBaseBank_.setIfChanged(bank);
    activeFactoryBaseProgram_.setIfChanged(program);
}

// Any explicit decision about the base, even clearing it, ends the guess made by name. Only banks
// 0 to 8 can be a base: a preset in bank 8 sets it, one in bank 9 clears it just as no preset
// does.
void SoundIdentity::updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset)
{
    nameInferredSnapshotPreset_.reset();
    if (preset && preset->bank < 9)
        setActiveFactoryBase(preset->bank, preset->program);
    else
        setActiveFactoryBase(std::nullopt, std::nullopt);
}

void SoundIdentity::correctBaselineSoftRow(uint8_t algorithmID, size_t slot, uint8_t byte)
{
    auto& baseline = loadedEffectBaseline_;
    // Slots are only comparable within one algorithm, so a correction for another algorithm is
    // dropped, as is a slot past the end of the row. The modified flag is not recomputed here;
    // refreshDirtyState does that.
    if (baseline && baseline->algorithmID == algorithmID && slot < baseline->softRowAssignments.size())
        baseline->softRowAssignments[slot] = byte;
}

void SoundIdentity::correctBaselineSoftRows(uint8_t algorithmID, const std::vector<uint8_t>& assignments)
{
    if (loadedEffectBaseline_ && loadedEffectBaseline_->algorithmID == algorithmID)
        loadedEffectBaseline_->softRowAssignments = assignments;
}

void SoundIdentity::setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
{
    // A preset outside the register banks clears the confirmation instead of being stored, so a
    // value held here is always a register.
    confirmedRegisterSnapshotPreset_ = isRegister(preset) ? preset : std::nullopt;
}

void SoundIdentity::restore(const EditorHistoryState& state)
{
    // The confirmation belonged to the sound being replaced. The one recorded in the state is not
    // taken over here; keepRecordedRegisterConfirmation brings it back when called afterwards.
    confirmedRegisterSnapshotPreset_.reset();
    loadedEffectBaseline_ = state.loadedEffectBaseline;
    setLoadedLibraryPreset(state.loadedLibraryPreset);
    devicePreset_ = state.currentDevicePreset;
    creativeRestorePreset_ = state.addressableCreativeRestorePreset;
    exactUnlocatedRestoreAvailable_ = state.exactUnlocatedCurrentBufferRestoreAvailable;
    setActiveFactoryBase(state.activeFactoryBaseBank, state.activeFactoryBaseProgram);
}

void SoundIdentity::record(EditorHistoryState& state) const
{
    state.loadedEffectBaseline = loadedEffectBaseline_;
    state.loadedLibraryPreset = loadedLibraryPreset();
    state.currentDevicePreset = devicePreset_;
    state.addressableCreativeRestorePreset = creativeRestorePreset_;
    state.exactUnlocatedCurrentBufferRestoreAvailable = exactUnlocatedRestoreAvailable_;
    // Without a confirmation the field is left as the caller passed it, not cleared.
    if (confirmedRegisterSnapshotPreset_)
        state.confirmedRegisterPresetID = confirmedRegisterSnapshotPreset_->id();
    state.activeFactoryBaseBank = activeFactoryBaseBank();
    state.activeFactoryBaseProgram = activeFactoryBaseProgram();
}

void SoundIdentity::keepRecordedRegisterConfirmation(const EditorHistoryState& state)
{
    if (!state.confirmedRegisterPresetID)
        return;
    // The state records only the confirmed preset's ID, so the full preset is recovered from
    // whichever of the two locations carries that ID. If neither does, the present confirmation
    // stays as it is.
    for (const auto* preset : {&state.loadedLibraryPreset, &state.currentDevicePreset}) {
        if (*preset && (*preset)->id() == *state.confirmedRegisterPresetID) {
            setConfirmedRegisterSnapshotPreset(*preset);
            return;
        }
    }
}

std::optional<PCMLibraryPreset> SoundIdentity::activeFactoryBasePreset() const
{
    const auto bank = activeFactoryBaseBank();
    const auto program = activeFactoryBaseProgram();
    if (!bank || !program)
        return std::nullopt;
    // The built-in table is asked first; a loaded or device preset at the same bank and program
    // fills in when the table has no entry. The result can therefore be empty although bank and
    // program are both set.
    if (auto factory = PCMLibraryPreset::builtInFactoryPreset(*bank, *program))
        return factory;
    for (const auto& candidate : {loadedLibraryPreset(), devicePreset_})
        if (candidate && candidate->bank == *bank && candidate->program == *program)
            return candidate;
    return std::nullopt;
}

std::optional<PCMLibraryPreset> SoundIdentity::currentSoundPresetLocation() const
{
    // A sound that lives in a user register never has a factory location.
    if (snapshotRecallProvenanceInvalidated_ || link_.presetSelectionIsUnsettled())
        return std::nullopt;
    // One register among the four records is enough to rule out a location, even when a factory
    // base is also set.
    if (isRegister(loadedLibraryPreset()) || isRegister(devicePreset_) || isRegister(creativeRestorePreset_) ||
        confirmedRegisterSnapshotPreset_)
        return std::nullopt;
    if (auto base = activeFactoryBasePreset())
        return base;
    if (loadedLibraryPreset())
        return loadedLibraryPreset();
    if (devicePreset_)
        return devicePreset_;
    if (auto inferred = validatedNameInferredSnapshotPreset())
        return inferred;
    // An inferred preset that reaches this point has failed its check against the baseline.
    // Stopping here keeps the name lookup below from offering a preset on the strength of the name
    // alone.
    if (exactUnlocatedRestoreAvailable_ || nameInferredSnapshotPreset_)
        return std::nullopt;
    // The name as the device stores it: "Rise’n Hall" comes back as "Rise'n Hall".
    const auto& effect = context_.effect();
    return effect ? uniqueFactoryPreset(effect->name) : std::nullopt;
}

// Judges the recorded state alone, not this object's present records; only the proof of a VOR 91
// comes from the live link.
std::optional<PCMLibraryPreset> SoundIdentity::restorablePresetLocation(const EditorHistoryState& state) const
{
    const bool provenVOR91 = link_.isVOR91Proven();
    // Banks 0 to 4 can always be selected, higher ones only on a proven VOR 91. With a loaded
    // preset in bank 6 and no proof, the search moves on to the device's preset.
    auto selectable = [&](const PCMLibraryPreset& preset) { return preset.bank < 5 || provenVOR91; };

    if (const auto& loaded = state.loadedLibraryPreset) {
        if (isRegisterBank(loaded->bank)) {
            // A loaded register counts only if the device stood on the same slot and that slot was
            // the confirmed one.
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
    // Once a Creative restore preset is recorded, its answer is final: if it is refused, the
    // factory base below is not tried. A register is accepted here without a recorded
    // confirmation.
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

// Any one of the four records in banks 5 to 8 is enough: a loaded preset in bank 2 with a base in
// bank 5 gives true.
bool SoundIdentity::holdsProtectedBank() const
{
    const auto isProtected = [](std::optional<uint8_t> bank) { return bank && *bank >= 5 && *bank <= 8; };
    const auto bankOf = [](const std::optional<PCMLibraryPreset>& preset) {
        return preset ? std::optional<uint8_t>(preset->bank) : std::nullopt;
    };
    return isProtected(bankOf(loadedLibraryPreset())) || isProtected(bankOf(devicePreset_)) ||
           isProtected(bankOf(creativeRestorePreset_)) || isProtected(activeFactoryBaseBank());
}

std::optional<PCMLibraryPreset> SoundIdentity::settledDevicePreset() const
{
    if (link_.presetSelectionIsUnsettled() || !devicePreset_)
        return std::nullopt;
    if (!isRegisterBank(devicePreset_->bank))
        return devicePreset_;
    // A register the device reports counts only once the confirmation names the same slot, and the
    // confirmed record is then returned rather than the device's.
    if (sameSlot(confirmedRegisterSnapshotPreset_, devicePreset_))
        return confirmedRegisterSnapshotPreset_;
    return std::nullopt;
}

std::pair<std::optional<PCMLibraryPreset>, bool> SoundIdentity::snapshotProvenancePreset() const
{
    if (link_.presetSelectionIsUnsettled())
        return {std::nullopt, false};
    // The flag is true only for this case, the device's own settled preset. It is tried before the
    // invalidation check, so an invalidated recall does not hide it; the weaker sources below are
    // hidden.
    if (auto settled = settledDevicePreset())
        return {settled, true};
    if (snapshotRecallProvenanceInvalidated_)
        return {std::nullopt, false};
    if (auto base = activeFactoryBasePreset())
        return {base, false};
    if (nameInferredSnapshotPreset_)
        return {nameInferredSnapshotPreset_, false};
    if (const auto& creative = creativeRestorePreset_)
        return {validatedPresetLocation(*creative, isRegisterBank(creative->bank)), false};
    return {std::nullopt, false};
}

// The guess holds only if the device map gives that preset the baseline's algorithm and exactly
// the same leading Soft Row bytes. The baseline is compared, not the edited sound, so editing does
// not drop the guess.
std::optional<PCMLibraryPreset> SoundIdentity::validatedNameInferredSnapshotPreset() const
{
    const auto& inferred = nameInferredSnapshotPreset_;
    const auto& baseline = loadedEffectBaseline_;
    if (!inferred || !baseline)
        return std::nullopt;
    const auto mapped = host_.mappedSoftRows(inferred->bank, inferred->program);
    if (!mapped || mapped->algorithmID != baseline->algorithmID ||
        baseline->softRowAssignments.size() < size_t(PCMEffect::softRowSlotCount))
        return std::nullopt;
    const std::vector<uint8_t> first(baseline->softRowAssignments.begin(),
                                     baseline->softRowAssignments.begin() + PCMEffect::softRowSlotCount);
    return mapped->assignments == first ? inferred : std::nullopt;
}

// The loaded preset, the device's preset and the confirmation must all name the same register
// slot.
std::optional<PCMLibraryPreset> SoundIdentity::confirmedLoadedRegisterPreset() const
{
    const auto& loaded = loadedLibraryPreset();
    if (!isRegister(loaded) || !sameSlot(devicePreset_, loaded) || !sameSlot(confirmedRegisterSnapshotPreset_, loaded))
        return std::nullopt;
    return loaded;
}

bool SoundIdentity::isEditingRegisterPreset() const
{
    const auto& loaded = loadedLibraryPreset();
    if (isRegister(loaded) || confirmedRegisterSnapshotPreset_)
        return true;
    // A loaded factory preset settles the question before the Creative restore preset is
    // considered, but not before a confirmed register.
    if (loaded)
        return false;
    return isRegister(creativeRestorePreset_);
}

PCM91PresetModificationState SoundIdentity::presetModificationState() const
{
    const auto& current = context_.effect();
    if (!current)
        return PCM91PresetModificationState::unmodified;
    const auto map = context_.deviceMap();
    const auto equal = [&map](const PCMEffect& a, const PCMEffect& b) { return isSameSound(a, b, map); };
    // Checked before the baseline, so a sound equal to both reports saved.
    if (const auto& saved = context_.savedModifiedEffect(); saved && equal(*current, *saved))
        return PCM91PresetModificationState::saved;
    if (!loadedEffectBaseline_)
        return PCM91PresetModificationState::unsaved;
    // An unedited sound still reports found when the baseline itself is a modified factory preset.
    if (equal(*current, *loadedEffectBaseline_))
        return origin_.current().has_value() ? PCM91PresetModificationState::found
                                             : PCM91PresetModificationState::unmodified;
    return PCM91PresetModificationState::unsaved;
}

// Has to run after a change to the edited sound or the baseline, since the flag in the context is
// stored, not computed on demand. A sound that no longer matches its baseline also stops counting
// as the comparison snapshot it came from.
void SoundIdentity::refreshDirtyState()
{
    const bool clean = matchesLoadedBaseline(context_.effect(), loadedEffectBaseline_, context_.deviceMap());
    context_.setModified(!clean);
    if (!clean && host_.holdsComparisonSnapshot())
        context_.leaveComparisonSnapshot();
}

} // namespace ostrel
