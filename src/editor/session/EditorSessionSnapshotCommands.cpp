/*
 * Recalls a stored comparison snapshot by checking that it can run, recording it as pending, and
 * then taking one of three routes. Online, it either selects the base preset first or morphs
 * straight from the sound in the editor; without a usable connection it puts the sound into the
 * editor at once. The online steps receive only the recall's id, so the pending record must be
 * complete before they start. Applying a snapshot updates the effect, its baseline and the preset
 * identity together.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The recall command of a comparison snapshot, which decides whether the device must first select
// the snapshot's base, and putting a recalled snapshot into the editor.

namespace ostrel {

namespace {

// An explicit base kind wins; only a snapshot without one is judged by its bank number.
bool isRegisterBase(const PCM91ComparisonSnapshot& snapshot)
{
    if (snapshot.baseKind)
        return *snapshot.baseKind == PCM91ComparisonSnapshotBaseKind::register_;
    return isRegisterBank(snapshot.baseFactoryBank);
}

} // namespace

// Rebuilds a library entry from the snapshot's base fields; the algorithm name is derived from the
// saved effect.
PCMLibraryPreset EditorSession::comparisonSnapshotBase(const PCM91ComparisonSnapshot& snapshot)
{
    PCMLibraryPreset base;
    base.bank = snapshot.baseFactoryBank;
    base.program = snapshot.baseFactoryProgram;
    base.name = snapshot.baseFactoryName;
    base.algorithmName = ParameterCatalog::algorithmName(snapshot.effect.algorithmID);
    return base;
}

// Answers false only when the known current preset has exactly the snapshot's bank and program.
// Unknown provenance and base values out of range both answer true.
bool EditorSession::snapshotRecallRequiresBaseChange(const PCM91ComparisonSnapshot& snapshot) const
{
    if (snapshot.baseFactoryProgram > 49)
        return true;
    const bool registerBase = isRegisterBase(snapshot);
    // The kind and the bank number must agree: a factory base in bank 9 or above, or a register
    // base outside the register banks, cannot count as already selected.
    if ((!registerBase && snapshot.baseFactoryBank >= 9) ||
        (registerBase && !isRegisterBank(snapshot.baseFactoryBank)))
        return true;
    const auto current = snapshotProvenancePreset().first;
    if (!current || current->bank != snapshot.baseFactoryBank)
        return true;
    return current->program != snapshot.baseFactoryProgram;
}

// The refusals come first and leave running activity and the edit history alone; those are reset
// only once the recall is certain to proceed.
void EditorSession::recallComparisonSnapshot(int slot, double fadeDuration)
{
    auto& s = snapshots;
    const auto held = comparisonSnapshots_.snapshot(slot);
    if (!held)
        return;
    const PCM91ComparisonSnapshot& snapshot = *held;
    if (!snapshot.hasValidBase()) {
        setErrorText("Snapshot " + snapshot.name + " has an invalid starting bank/program and cannot be recalled.");
        return;
    }
    if (library.pendingRegisterWriteToken || library.pendingRegisterCopy) {
        setErrorText("Finish the current Store/Copy operation before recalling a comparison Snapshot.");
        setReadStatus("Snapshot recall was not started while a register write is pending.");
        return;
    }
    // The recall stores the current effect as its starting point, so there must be one.
    if (!effect()) {
        setErrorText("Read the PCM or open a preset before recalling a comparison Snapshot.");
        return;
    }
    const bool requiresBaseChange = snapshotRecallRequiresBaseChange(snapshot);
    const bool online = transport->selectedDestinationID() && !offlineMode();
    const auto provenance = snapshotProvenancePreset();
    // The second part of the provenance is the confirmation: matching the base is not enough by
    // itself.
    const bool hardwareBaseIsConfirmed = !requiresBaseChange && provenance.first && provenance.second;
    // NaN, infinity, zero and negative durations become 0, and the next line caps the rest, so 45
    // becomes 30.
    double fade = std::isfinite(fadeDuration) && fadeDuration > 0 ? fadeDuration : 0.0;
    fade = std::min(fade, 30.0);
    // Only one successor is held, so a further recall during the same wait overwrites it. The
    // duration stored is the one already limited above.
    if (s.pendingComparisonSnapshotRecall && isComparisonSnapshotMorphWatchdogActive()) {
        s.pendingComparisonSnapshotSuccessor = ComparisonSnapshotSuccessor{slot, fade};
        setReadStatus("Snapshot " + snapshot.name + " is queued behind the scalar frame already on the MIDI wire.");
        log(fmt::format("Queued latest comparison Snapshot {} until the active scalar frame drains", slot + 1));
        return;
    }
    // A recall queued earlier must not run after this newer one.
    s.pendingComparisonSnapshotSuccessor.reset();
    // The locked controls' mix value goes into a separate target; the snapshot kept in the record
    // stays as saved.
    const PCMEffect target = applyingControlsMixLock(snapshot.effect, lockedControlsMixValue());
    const PCMLibraryPreset base = comparisonSnapshotBase(snapshot);
    const std::string label = "Snapshot " + snapshot.name;
    // Checked before anything is cancelled, so a base that cannot be selected leaves the session's
    // work running.
    if (online && requiresBaseChange && !wireBankForProgramChange(base.bank, base.program, label))
        return;
    // Algorithms above 4 require pcm91 whatever the snapshot's source was; a list with a single
    // product below can still replace this choice.
    PCMProductID product = snapshot.effect.algorithmID > 4 ? PCMProductID::pcm91 : snapshot.sourceProduct;
    // The metadata is kept only if base, algorithm and product all stay the same and it still
    // belongs to the current connection.
    const bool preservesMetadata = !requiresBaseChange && effect()->algorithmID == snapshot.effect.algorithmID &&
                                   wireProduct() == product && liveMetadataContextIsCurrent();
    std::vector<PCMProductID> products;
    if (online) {
        products = refuseAlgorithmOnPCM90Route(target, label);
        if (products.empty())
            return;
        // With two possible products the list stays as it is, and the choice made above remains
        // the one recorded.
        if (products.size() == 1)
            product = products.front();
    }
    const UUID id = makeToken();
    cancelActivityForSnapshotRecall();
    resetEditHistory(false);
    PendingComparisonSnapshotRecall recall;
    recall.id = id;
    recall.phase = requiresBaseChange ? ComparisonSnapshotRecallPhase::selectingFactoryBase
                                      : ComparisonSnapshotRecallPhase::morphingParameters;
    recall.snapshot = snapshot;
    recall.wireProduct = product;
    recall.wireProducts = products;
    recall.base = base;
    // Copied before the editor changes, so the record keeps the sound the recall starts from.
    recall.startingEffect = *effect();
    recall.requiresBaseChange = requiresBaseChange;
    recall.preservesMetadataContext = preservesMetadata;
    recall.fadeDuration = fade;
    recall.hardwareBaseIsConfirmed = hardwareBaseIsConfirmed;
    recall.appliedEffect = target;
    s.pendingComparisonSnapshotRecall = std::move(recall);
    const std::string location = PCMLibraryPreset::locationLabel(base.bank, base.program);
    if (online && requiresBaseChange) {
        setReadStatus(label + " needs " + location + " " + base.name +
                      " · selecting it, then applying the saved values without Read PCM…");
        return selectComparisonSnapshotBase(id);
    }
    if (online) {
        setReadStatus("Applying " + snapshot.name + " to the confirmed " + location +
                      " starting preset · no preset reload…");
        return morphToComparisonSnapshot(id, std::nullopt);
    }
    // Nothing was sent, so the hardware is passed as unconfirmed. The pending record is cleared
    // straight after, as no reply will complete it.
    applyComparisonSnapshotToEditor(snapshot, base, slot, !requiresBaseChange, false, std::nullopt, target);
    s.pendingComparisonSnapshotRecall.reset();
    if (offlineMode()) {
        setReadStatus("Offline · recalled " + snapshot.name + " in the editor.");
        offline_.setSoundIsEditorOnly(true);
        rebuildEditorMetadata();
        // The device map supplies the soft rows only when no factory preset for this algorithm is
        // loaded.
        if (!loadedFactoryPresetForCurrentAlgorithm())
            loadSoftRowPresentationFromDeviceMap();
    } else {
        setReadStatus("Recalled " + snapshot.name + " offline because " + routeUnavailableReason(false, true) + ".");
    }
}

// The optional arguments override the snapshot's own product and effect, which lets a caller
// install a sound with the mix lock already applied.
void EditorSession::applyComparisonSnapshotToEditor(const PCM91ComparisonSnapshot& snapshot,
                                                    const PCMLibraryPreset& base, int slot,
                                                    bool keepsPresetSoftRowMetadata, bool hardwareConfirmed,
                                                    std::optional<PCMProductID> product,
                                                    std::optional<PCMEffect> applied)
{
    auto& id = identity;
    identity.snapshotRecallProvenanceInvalidated = false;
    const bool registerBase = isRegisterBank(base.bank);
    // A factory base always qualifies. A register can have been overwritten since the snapshot was
    // saved, so it qualifies only when the hardware is confirmed and the confirmed register has
    // the same id.
    const bool addressable = !registerBase || (hardwareConfirmed && id.confirmedRegisterSnapshotPreset &&
                                               id.confirmedRegisterSnapshotPreset->id() == base.id());
    const PCMEffect sound = applied ? *applied : snapshot.effect;
    setEffect(sound);
    id.addressableCreativeRestorePreset = base;
    if (edit.sourceProduct.setIfChanged(product.value_or(snapshot.sourceProduct)))
        sourceProductDidChange();
    // A base that does not qualify leaves no preset marked as loaded, although it is still
    // remembered as the restore preset and factory base.
    setLoadedLibraryPreset(addressable ? std::optional<PCMLibraryPreset>(base) : std::nullopt);
    updateActiveFactoryBase(base);
    id.currentDevicePreset = hardwareConfirmed && addressable ? std::optional<PCMLibraryPreset>(base) : std::nullopt;
    reading.externalProgramSelectionAwaitingReadback = false;
    reading.pendingDeviceOnlyProgramSelection.reset();
    if (!addressable)
        id.confirmedRegisterSnapshotPreset.reset();
    // The baseline is the sound actually installed, including any override, which agrees with
    // clearing the dirty flag below.
    id.loadedEffectBaseline = sound;
    metadata.parameterDisplayValueCorrelationIsSafe = hardwareConfirmed;
    if (!keepsPresetSoftRowMetadata)
        clearSoftRowMetadataCaches();
    publishMetadataDiscoveryStatus(hardwareConfirmed ? "Refreshing exact PCM parameter catalog…"
                                                     : "Using offline parameter catalog");
    setIsDirty(false);
    setActiveComparisonSnapshotSlot(slot);
    // Opens a window of 1.25 on the main queue's clock: set at 10.0, it ends at 11.25.
    reading.ignoreHardwareFeedbackUntil = mainQueue().now() + 1.25;
    refreshSnapshotStatus();
}

} // namespace ostrel
