/*
 * Serves the comparison snapshots and their recalls by passing questions and changes on to the
 * parts that own the state. The first group of methods tells whether reads, writes, creative
 * actions or a recall are under way; the second quiets the link and the metadata; the third
 * changes the displayed sound and what is believed about its origin. A recalled sound is shown
 * through showTarget and showFrame and settled by adoptRecalledSound. The host itself stores
 * nothing beyond its two references, so each answer reflects the parts at the moment of the call.
 */
#include "editor/session/wiring/EditorSessionSnapshotsHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/documents/SnapshotFadeDuration.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/core/WholeSoundReasons.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/SoftRowMetadataCache.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

// ---- Where the editor and the device stand

std::pair<std::optional<PCMLibraryPreset>, bool> EditorSessionSnapshotsHost::startingPreset() const
{
    return parts_.identity.soundIdentity().snapshotProvenancePreset();
}

bool EditorSessionSnapshotsHost::isReading() const
{
    // A read counts as running for as long as its token is held.
    return parts_.reading.reads().token().has_value();
}

bool EditorSessionSnapshotsHost::creativeActionPending() const
{
    return parts_.creative.actions().transaction().has_value();
}

bool EditorSessionSnapshotsHost::registerWritePending() const
{
    // Covers both stages: a copy the store still holds back and a write that already has its
    // token.
    return parts_.library.writes().token() || parts_.library.store().pendingCopy();
}

// Either cause is enough: a preset selection that has not settled, or a hardware synchronization
// still pending.
bool EditorSessionSnapshotsHost::deviceIsSettling() const
{
    return session_.presetSelectionIsUnsettled() || session_.hasPendingHardwareSynchronization();
}

bool EditorSessionSnapshotsHost::recallPending() const
{
    return parts_.snapshots.snapshotRecall().isRunning();
}

bool EditorSessionSnapshotsHost::hasRegisterBank(uint8_t bank) const
{
    // Only membership in the received set counts; an outstanding request for the bank is not
    // consulted.
    return parts_.library.bankCache().receivedBanks().count(bank) > 0;
}

bool EditorSessionSnapshotsHost::metadataContextIsCurrent() const
{
    return parts_.metadata.context().liveIsCurrent();
}

std::optional<PCMEffect> EditorSessionSnapshotsHost::factorySound(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

bool EditorSessionSnapshotsHost::goesSingly(uint8_t algorithmID, PCMParameterType type, int offset, bool tempo) const
{
    // The write is described against the current effect, the editor metadata and the device map,
    // so the answer for one parameter may change when any of these does. The map is passed as a
    // raw pointer, which is null when the session has no map.
    const auto write = scalarWriteMetadata(algorithmID, rawValue(type), offset, session_.effect(),
                                           session_.editorMetadata(), session_.deviceMap().get());
    return singleMessageCarries(write, tempo);
}

double EditorSessionSnapshotsHost::fadeSeconds() const
{
    // Looked up on each call rather than kept here, so a changed duration applies from the next
    // call.
    return SnapshotFadeDuration::current(*session_.defaults_).seconds();
}

// ---- The device

void EditorSessionSnapshotsHost::cancelOtherActivity()
{
    auto& s = session_;
    if (parts_.reading.startupRead().retire("the user recalled a comparison Snapshot", false, false))
        parts_.context.eventLog().log(
            "Cancelled the scheduled startup Current Edit Buffer read before Snapshot recall");
    parts_.link.programSelection().supersedeFollow();
    s.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    parts_.library.store().forgetCopy();
    // Remembered before cancel and end run, because the status message should appear only if a
    // scan or a bank request was under way when the recall came.
    const bool wasReading = parts_.library.scans().isReading() || parts_.library.bankReads().isRequesting();
    parts_.library.scans().cancel();
    parts_.library.bankReads().end();
    if (wasReading)
        parts_.library.scans().status().setIfChanged("Library/bank read cancelled by comparison Snapshot recall.");
    parts_.metadata.resets().endDiscoveryForRestoredContext();
    parts_.metadata.displayRefresh().stop();
    parts_.live.edits().forgetPatchUploads();
}

void EditorSessionSnapshotsHost::extendEchoGuard(uint8_t wireBank, uint8_t program, Seconds until)
{
    parts_.link.programSelection().extendEchoGuard(wireBank, program, until);
}

void EditorSessionSnapshotsHost::endedRecallLeftTheWire()
{
    parts_.reading.quiescence().keepDraining();
    parts_.link.programSelection().reassertAfterSupersededSend();
}

void EditorSessionSnapshotsHost::requestPriorityDisplays()
{
    parts_.metadata.displayRefresh().requestPriority();
}

Seconds EditorSessionSnapshotsHost::metadataQuietAt() const
{
    return parts_.metadata.quarantine().repliesIgnoredUntil();
}

// ---- The editor

void EditorSessionSnapshotsHost::showTarget(const PCMEffect& sound, PCMProductID product, bool baseChanged)
{
    auto& s = session_;
    s.setEffect(sound);
    s.adoptSourceProduct(product);
    // The device plays the new base from its Program Change on: the names of the preset before
    // are not shown over the morph.
    if (baseChanged) {
        // Both steps belong together: one empties the cached soft row metadata, the other drops
        // the soft rows kept for the preset.
        parts_.metadata.softRowCache().clear();
        parts_.metadata.resets().forgetPresetSoftRows();
    }
    parts_.metadata.displayTexts().forgetShown();
    s.setIsDirty(false);
}

void EditorSessionSnapshotsHost::showFrame(const PCMEffect& sound)
{
    auto& s = session_;
    s.setEffect(sound);
    parts_.metadata.displayTexts().forgetShown();
    // Raised after the new effect is set and the old texts are forgotten, so a display that reacts
    // to the revision does not pick up the previous frame.
    s.parameterDisplayPresentation().raiseRevision();
    s.setIsDirty(false);
}

// Sets two marks for a sound the device does not have yet: dirty for the editor, and awaiting a
// send for offline mode, which the startup read asks about.
void EditorSessionSnapshotsHost::soundAwaitsSend()
{
    session_.setIsDirty(true);
    parts_.files.offline().setSoundAwaitsSend(true);
}

// Settles a finished recall. Effect and baseline receive the same sound, so clearing the dirty
// mark at the end agrees with them. The base is kept as restore preset and factory base in every
// case, while the loaded and device presets depend on how well it is known.
void EditorSessionSnapshotsHost::adoptRecalledSound(const PCMEffect& sound, const PCMLibraryPreset& base,
                                                    PCMProductID product, bool keepsSoftRowMetadata,
                                                    bool hardwareConfirmed)
{
    auto& s = session_;
    auto& id = parts_.identity.soundIdentity();
    id.setSnapshotRecallProvenanceInvalidated(false);
    // For a register base three things must hold: hardware confirmation, a confirmed preset, and
    // equal ids. The presence test comes before the id is read, since the optional may be empty.
    const bool addressable = !isRegisterBank(base.bank) || (hardwareConfirmed && id.confirmedRegisterSnapshotPreset() &&
                                                            id.confirmedRegisterSnapshotPreset()->id() == base.id());
    s.setEffect(sound);
    id.setCreativeRestorePreset(base);
    s.adoptSourceProduct(product);
    id.setLoadedLibraryPreset(addressable ? std::optional<PCMLibraryPreset>(base) : std::nullopt);
    id.updateActiveFactoryBase(base);
    // With hardware confirmation and an addressable base, loaded and device presets agree.
    // Offline, a base outside the register banks is loaded while the device preset is nullopt; a
    // register base leaves both empty.
    id.setDevicePreset(hardwareConfirmed && addressable ? std::optional<PCMLibraryPreset>(base) : std::nullopt);
    parts_.link.programSelection().forgetReadback();
    // A confirmation that did not match this base must not remain to vouch for a later one.
    if (!addressable)
        id.setConfirmedRegisterSnapshotPreset(std::nullopt);
    id.setLoadedEffectBaseline(sound);
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(hardwareConfirmed);
    // The values have gone by now, so the specifications of a context the recall left may go too.
    if (!keepsSoftRowMetadata)
        parts_.metadata.softRowCache().clear();
    s.applyParameterCatalogStatus(hardwareConfirmed ? "Refreshing exact PCM parameter catalog…"
                                                    : "Using offline parameter catalog",
                                  keepsSoftRowMetadata);
    s.setIsDirty(false);
}

void EditorSessionSnapshotsHost::showOfflineRecall()
{
    parts_.files.offline().setSoundIsEditorOnly(true);
    parts_.metadata.catalog().rebuild();
    // Soft rows are taken from the device map here just when it has no factory preset loaded after
    // the rebuild.
    if (!parts_.metadata.deviceMap().loadedFactoryPreset())
        parts_.metadata.deviceMap().showSoftRows();
}

// Leaves the sound itself untouched and removes what was believed about its origin. The
// invalidated mark set last stays until a later recall is adopted.
void EditorSessionSnapshotsHost::forgetRecallBeliefs()
{
    auto& id = parts_.identity.soundIdentity();
    id.setDevicePreset(std::nullopt);
    id.setConfirmedRegisterSnapshotPreset(std::nullopt);
    // Skips the setter when no preset is loaded, so an empty value is not set again.
    if (id.loadedLibraryPreset())
        id.setLoadedLibraryPreset(std::nullopt);
    id.setCreativeRestorePreset(std::nullopt);
    id.updateActiveFactoryBase(std::nullopt);
    id.setSnapshotRecallProvenanceInvalidated(true);
}

// Unlike adoptRecalledSound, this makes no test for register banks: confirmed alone decides
// whether the base is also named as loaded and on the device. The effect and its baseline are not
// changed.
void EditorSessionSnapshotsHost::keepSupersededBase(const PCMLibraryPreset& base, bool confirmed)
{
    auto& id = parts_.identity.soundIdentity();
    id.setCreativeRestorePreset(base);
    id.updateActiveFactoryBase(base);
    const auto believed = confirmed ? std::optional<PCMLibraryPreset>(base) : std::nullopt;
    id.setDevicePreset(believed);
    id.setLoadedLibraryPreset(believed);
}

// Makes the sound its own baseline, so nothing counts as edited; the preset identity is left as it
// was.
void EditorSessionSnapshotsHost::adoptSound(const PCMEffect& sound)
{
    session_.setEffect(sound);
    parts_.identity.soundIdentity().setLoadedEffectBaseline(sound);
    session_.setIsDirty(false);
}

void EditorSessionSnapshotsHost::soundReachedDevice()
{
    // The offline state is updated first, so whatever the change notice below sets off finds it
    // current.
    parts_.files.offline().soundReachedDevice();
    parts_.context.editedSoundChanged();
}

} // namespace ostrel
