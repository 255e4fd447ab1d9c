#include "editor/session/EditorSession.h"

#include "editor/documents/DocumentError.h"
#include "protocol/PCM91SysEx.h"

#include <algorithm>

namespace ostrel {

std::optional<SnapshotFileDocument> EditorSession::pcmBackupDocument() const
{
    const auto& received = library.receivedRegisterBanks;
    if (!effect() && received.empty())
        return std::nullopt;
    PCM91Snapshot backup;
    backup.schemaVersion = 1;
    backup.createdAt = backup.modifiedAt = environment_.wallClock();
    backup.sourceProduct = sourceProduct();
    backup.deviceID = deviceID();
    backup.midiChannel = midiChannel();
    backup.currentEffect = effect();
    for (const auto& [number, bank] : received) // the map keeps them in ascending bank order
        backup.registerBanks.push_back(bank);
    return SnapshotFileDocument{std::move(backup)};
}

void EditorSession::openBackupOrSnapshotSet(std::span<const uint8_t> bytes)
{
    std::optional<PCM91Snapshot> backup;
    try {
        backup = SnapshotFileDocument::decodeSnapshot(bytes);
    } catch (const std::exception&) {
        // Not a backup: perhaps a snapshot set.
    }
    if (backup) {
        openPCMBackup(*backup);
        return;
    }
    std::optional<PCM91SnapshotSet> set;
    try {
        set = SnapshotSetFileDocument::decodeSet(bytes);
    } catch (const std::exception&) {
    }
    if (!set)
        throw DocumentError::fileReadCorrupt(
            "The file is neither a valid PCM Backup nor a valid 24-position Snapshot set.");
    loadComparisonSnapshotSet(*set);
}

int EditorSession::capturedComparisonSnapshotCount() const
{
    const auto& slots = snapshots.comparisonSnapshots.get();
    return int(std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot.has_value(); }));
}

std::optional<SnapshotSetFileDocument> EditorSession::snapshotSetDocumentForSaving()
{
    std::vector<PCM91ComparisonSnapshot> captured;
    for (const auto& slot : snapshots.comparisonSnapshots.get())
        if (slot)
            captured.push_back(*slot);
    std::stable_sort(captured.begin(), captured.end(),
                     [](const auto& a, const auto& b) { return a.slot < b.slot; });
    if (captured.empty()) {
        setErrorText("Capture at least one comparison Snapshot before saving a set.");
        return std::nullopt;
    }
    setErrorText(std::nullopt);
    PCM91SnapshotSet set;
    set.schemaVersion = 1;
    set.createdAt = set.modifiedAt = environment_.wallClock();
    set.name = snapshots.comparisonSnapshotSetName;
    set.snapshots = std::move(captured);
    return SnapshotSetFileDocument{std::move(set)};
}

std::vector<uint8_t> EditorSession::sysExExportDocument() const
{
    const auto& current = effect();
    if (!current)
        throw DocumentError::fileNoSuchFile("Load or edit a preset before exporting SysEx.");
    // Bank 127, program 127: the dump loads into the Current Edit Buffer of whichever unit gets it.
    return PCM91SysEx::singleEffectDump(*current, deviceID(), wireProduct(), 127, 127);
}

void EditorSession::importDumpFile(const PCMImportedDump& imported)
{
    if (!canStartOperation("importing a dump"))
        return;
    if (const auto* bank = std::get_if<PCMEffectBankDump>(&imported.dump)) {
        acceptEffectBankDump(*bank, false, std::nullopt);
        setReadStatus("Imported " + bank->bankLabel + " into Library/PCM Backup · nothing was sent to VOR 91.");
        log("Imported Effect Bank Dump from file");
        return;
    }
    const auto& single = std::get<PCMSingleEffectDump>(imported.dump);
    const TimePoint now = environment_.wallClock();
    openOfflinePreset(PCM91PresetDocument{1, now, now, single.header.product, single.effect});
    setReadStatus("Imported " + single.effect.name + " from " + imported.location() + " · offline only.");
    log("Imported Single Effect Dump from file");
}

} // namespace ostrel
