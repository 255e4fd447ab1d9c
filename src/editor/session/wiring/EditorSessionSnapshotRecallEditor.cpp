/*
 * Carries out what a snapshot recall needs from the rest of the session. Its queries tell where
 * the link, the register writes and the metadata stand, and cancelOtherActivity ends competing
 * work. showTarget and showFrame change the displayed sound but leave the baseline and the preset
 * identity alone; adoptRecalledSound moves all of these together. forgetRecallBeliefs and
 * keepSupersededBase change the believed origin without touching the sound. That origin lives in
 * the sound identity part, which these methods share.
 */
#include "editor/session/wiring/EditorSessionSnapshotRecallEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSessionWhileAlive.h"

#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>
#include <utility>

namespace ostrel {

std::pair<std::optional<PCMLibraryPreset>, bool> EditorSessionSnapshotRecallEditor::startingPreset() const
{
    return parts_.soundIdentity.snapshotProvenancePreset();
}

bool EditorSessionSnapshotRecallEditor::registerWritePending() const
{
    // A write in progress shows as a token, a copy still waiting in the store as a pending copy;
    // either one counts.
    return session_.parts().library.writes().token() || session_.parts().library.store().pendingCopy();
}

bool EditorSessionSnapshotRecallEditor::isOnline() const
{
    // A selected destination is not enough: with offline mode on, the answer is false even when
    // one is chosen.
    return session_.transport().selectedDestinationID() && !session_.parts().offline.isOn();
}

bool EditorSessionSnapshotRecallEditor::metadataContextIsCurrent() const
{
    return parts_.metadataContext.liveIsCurrent();
}

std::optional<PCMEffect> EditorSessionSnapshotRecallEditor::factorySound(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    // Without a device map there is no factory sound to give, so the result is nullopt.
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

PCMEffect EditorSessionSnapshotRecallEditor::withControlsMixLock(const PCMEffect& sound) const
{
    // The lock is read at the time of the call and applied to the sound passed in, not to the
    // session's effect.
    return CreativeActions::withControlsMix(sound, session_.parts().creativeActions.lockedControlsMix());
}

double EditorSessionSnapshotRecallEditor::writesWaitFor() const
{
    return session_.parts().liveEdits.writesWaitFor();
}

void EditorSessionSnapshotRecallEditor::cancelOtherActivity()
{
    auto& s = session_;
    // The log entry depends on the result of retire, so a cancellation is reported just when
    // retire returns true.
    if (parts_.startupRead.retire("the user recalled a comparison Snapshot", false, false))
        s.parts().eventLog.log("Cancelled the scheduled startup Current Edit Buffer read before Snapshot recall");
    parts_.programSelection.supersedeFollow();
    // Startup actions are given up here along with creative work; the startup read makes the same
    // call but preserves them.
    s.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    s.parts().library.store().forgetCopy();
    // Taken before the two cancellations below, which may leave both parts idle; asked afterwards,
    // it could miss the read that was cut off and leave the status text unchanged.
    const bool wasReading = s.parts().library.scans().isReading() || parts_.library.bankReads().isRequesting();
    s.parts().library.scans().cancel();
    parts_.library.bankReads().end();
    if (wasReading)
        s.parts().library.scans().status().setIfChanged("Library/bank read cancelled by comparison Snapshot recall.");
    parts_.metadataResets.endDiscoveryForRestoredContext();
    parts_.displayRefresh.stop();
    s.parts().liveEdits.forgetPatchUploads();
}

void EditorSessionSnapshotRecallEditor::forgetEditHistory()
{
    session_.resetEditHistory(false);
}

void EditorSessionSnapshotRecallEditor::forgetRegisterConfirmation()
{
    // Without this confirmation adoptRecalledSound treats a base in a register bank as not
    // addressable.
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(std::nullopt);
}

void EditorSessionSnapshotRecallEditor::extendEchoGuard(uint8_t wireBank, uint8_t program, Seconds until)
{
    parts_.programSelection.extendEchoGuard(wireBank, program, until);
}

void EditorSessionSnapshotRecallEditor::endedRecallLeftTheWire()
{
    parts_.readQuiescence.keepDraining();
    parts_.programSelection.reassertAfterSupersededSend();
}

void EditorSessionSnapshotRecallEditor::requestPriorityDisplays()
{
    parts_.displayRefresh.requestPriority();
}

Seconds EditorSessionSnapshotRecallEditor::metadataQuietAt() const
{
    return parts_.metadataReplyQuarantine.repliesIgnoredUntil();
}

void EditorSessionSnapshotRecallEditor::refreshParameterMetadata()
{
    session_.parts().metadataDiscovery.refresh({});
}

// Shows the sound the recall is heading for. Baseline, restore preset and loaded preset keep their
// old values until adoptRecalledSound, and the dirty mark is cleared so that the target does not
// pass for a user's edit.
void EditorSessionSnapshotRecallEditor::showTarget(const PCMEffect& sound, PCMProductID product, bool baseChanged)
{
    auto& s = session_;
    s.setEffect(sound);
    s.adoptSourceProduct(product);
    // The device plays the new base from its Program Change on: the names of the preset before
    // are not shown over the morph.
    if (baseChanged) {
        parts_.softRowMetadataCache.clear();
        parts_.metadataResets.forgetPresetSoftRows();
    }
    // Done whether or not the base changed, since the texts belong to the values just replaced.
    parts_.parameterDisplayTexts.forgetShown();
    s.setIsDirty(false);
}

// Unlike showTarget, a frame leaves the source product and the soft row names alone, and raises
// the display revision so that the new values count as a new presentation.
void EditorSessionSnapshotRecallEditor::showFrame(const PCMEffect& sound)
{
    auto& s = session_;
    s.setEffect(sound);
    parts_.parameterDisplayTexts.forgetShown();
    s.parameterDisplayPresentation().raiseRevision();
    s.setIsDirty(false);
}

void EditorSessionSnapshotRecallEditor::adoptRecalledSound(const PCMEffect& sound, const PCMLibraryPreset& base,
                                                           PCMProductID product, bool keepsSoftRowMetadata,
                                                           bool hardwareConfirmed)
{
    auto& s = session_;
    auto& id = parts_.soundIdentity;
    id.setSnapshotRecallProvenanceInvalidated(false);
    // A base outside the register banks is addressable at once. One inside them also needs
    // hardware confirmation and a confirmed preset with the same id; if the confirmed preset has
    // another id, the base is still kept for restoring but is not named as loaded.
    const bool addressable = !isRegisterBank(base.bank) || (hardwareConfirmed && id.confirmedRegisterSnapshotPreset() &&
                                                            id.confirmedRegisterSnapshotPreset()->id() == base.id());
    s.setEffect(sound);
    id.setCreativeRestorePreset(base);
    s.adoptSourceProduct(product);
    s.parts().soundIdentity.setLoadedLibraryPreset(addressable ? std::optional<PCMLibraryPreset>(base) : std::nullopt);
    parts_.soundIdentity.updateActiveFactoryBase(base);
    // Stricter than the loaded preset above: an offline recall of a base outside the register
    // banks sets the loaded preset to that base but the device preset to nullopt.
    id.setDevicePreset(hardwareConfirmed && addressable ? std::optional<PCMLibraryPreset>(base) : std::nullopt);
    parts_.programSelection.forgetReadback();
    if (!addressable)
        id.setConfirmedRegisterSnapshotPreset(std::nullopt);
    id.setLoadedEffectBaseline(sound);
    parts_.parameterDisplayTexts.setValuesAreTheDevicesOwn(hardwareConfirmed);
    // The values have gone by now, so the specifications of a context the recall left may go too.
    if (!keepsSoftRowMetadata)
        parts_.softRowMetadataCache.clear();
    s.applyParameterCatalogStatus(hardwareConfirmed ? "Refreshing exact PCM parameter catalog…"
                                                    : "Using offline parameter catalog",
                                  keepsSoftRowMetadata);
    s.setIsDirty(false);
}

void EditorSessionSnapshotRecallEditor::showOfflineRecall()
{
    session_.parts().offline.setSoundIsEditorOnly(true);
    session_.parts().metadataCatalog.rebuild();
    // Asked after the rebuild, so the state the rebuild leaves behind decides whether the soft
    // rows are shown from the device map.
    if (!session_.parts().deviceMapMetadata.loadedFactoryPreset())
        parts_.deviceMapMetadata.showSoftRows();
}

// Cuts the ties between the sound and any preset and marks the provenance as invalidated, a mark
// that adoptRecalledSound takes away again. The effect, its baseline and the dirty mark stay as
// they are.
void EditorSessionSnapshotRecallEditor::forgetRecallBeliefs()
{
    auto& s = session_;
    auto& id = parts_.soundIdentity;
    id.setDevicePreset(std::nullopt);
    id.setConfirmedRegisterSnapshotPreset(std::nullopt);
    if (s.parts().soundIdentity.loadedLibraryPreset())
        s.parts().soundIdentity.setLoadedLibraryPreset(std::nullopt);
    id.setCreativeRestorePreset(std::nullopt);
    parts_.soundIdentity.updateActiveFactoryBase(std::nullopt);
    id.setSnapshotRecallProvenanceInvalidated(true);
}

// The base stays the restore preset and the factory base either way. Confirmed decides the rest:
// when false, the device preset and the loaded preset both become nullopt, even if they named a
// preset before.
void EditorSessionSnapshotRecallEditor::keepSupersededBase(const PCMLibraryPreset& base, bool confirmed)
{
    auto& s = session_;
    parts_.soundIdentity.setCreativeRestorePreset(base);
    parts_.soundIdentity.updateActiveFactoryBase(base);
    const auto believed = confirmed ? std::optional<PCMLibraryPreset>(base) : std::nullopt;
    parts_.soundIdentity.setDevicePreset(believed);
    s.parts().soundIdentity.setLoadedLibraryPreset(believed);
}

void EditorSessionSnapshotRecallEditor::setBaseline(const PCMEffect& sound)
{
    parts_.soundIdentity.setLoadedEffectBaseline(sound);
}

void EditorSessionSnapshotRecallEditor::sendChangedPatches(const PCMEffect& from, const PCMEffect& to,
                                                           const std::string& label, bool forceAll)
{
    session_.parts().liveEdits.sendChangedPatches(from, to, label, forceAll);
}

} // namespace ostrel
