#include "editor/session/files/SessionDocuments.h"

#include "editor/session/files/FilesHost.h"
#include "editor/session/files/SoundOpenings.h"

#include "editor/documents/DocumentError.h"
#include "protocol/PCM91SysEx.h"

#include <algorithm>

namespace ostrel {
namespace {

// A project and a backup begin alike: the sound, its product and the device's settings, dated now.
template <typename Document> Document startDocument(SessionContext& context)
{
    Document document;
    document.schemaVersion = 1;
    document.createdAt = document.modifiedAt = context.date();
    document.sourceProduct = context.sourceProduct();
    document.deviceID = context.deviceID();
    document.midiChannel = context.midiChannel();
    document.currentEffect = context.effect();
    return document;
}

} // namespace

std::map<uint8_t, PCM91SnapshotBank> makeOfflineRegisterBanks(const std::map<uint8_t, PCM91SnapshotBank>& received)
{
    std::map<uint8_t, PCM91SnapshotBank> result;
    for (uint8_t number : {uint8_t(9), uint8_t(10)}) {
        PCM91SnapshotBank bank;
        if (auto it = received.find(number); it != received.end())
            bank = it->second;
        else
            bank = PCM91SnapshotBank{number, "User", {"0", "1", "2", "3", "4"}, {}};
        while (bank.effects.size() < PCM91SnapshotBank::programCount)
            bank.effects.push_back(PCMEffect::emptyRegister());
        result[number] = std::move(bank);
    }
    return result;
}

PCMLibraryPreset nativePresetBase(const PCM91NativePreset& preset)
{
    const auto factory = PCMLibraryPreset::builtInFactoryPreset(preset.baseFactoryBank, preset.baseFactoryProgram);
    return PCMLibraryPreset{preset.baseFactoryBank, preset.baseFactoryProgram, preset.baseFactoryName,
                            factory ? factory->algorithmName : "Factory"};
}

std::optional<PresetFileDocument> SessionDocuments::offlinePreset() const
{
    const auto& current = context_.effect();
    if (!current)
        return std::nullopt;
    const TimePoint now = context_.date();
    return PresetFileDocument{PCM91PresetDocument{1, now, now, context_.sourceProduct(), *current}};
}

PCM91OfflineProject SessionDocuments::offlineProject() const
{
    const auto& offline = host_.offlineRegisterBanks();
    const auto banks = offline.empty() ? makeOfflineRegisterBanks(host_.receivedRegisterBanks()) : offline;
    auto project = startDocument<PCM91OfflineProject>(context_);
    if (const auto base = host_.activeFactoryBase()) {
        project.currentBaseFactoryBank = base->first;
        project.currentBaseFactoryProgram = base->second;
    }
    for (uint8_t number : {uint8_t(9), uint8_t(10)})
        if (auto it = banks.find(number); it != banks.end())
            project.registerBanks.push_back(it->second);
    return project;
}

std::optional<SnapshotFileDocument> SessionDocuments::pcmBackup() const
{
    const auto& received = host_.receivedRegisterBanks();
    if (!context_.effect() && received.empty())
        return std::nullopt;
    auto backup = startDocument<PCM91Snapshot>(context_);
    for (const auto& [number, bank] : received) // the map keeps them in ascending bank order
        backup.registerBanks.push_back(bank);
    return SnapshotFileDocument{std::move(backup)};
}

int SessionDocuments::capturedSnapshotCount() const
{
    const auto& slots = host_.comparisonSnapshots();
    return int(std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot.has_value(); }));
}

std::optional<SnapshotSetFileDocument> SessionDocuments::snapshotSetForSaving()
{
    std::vector<PCM91ComparisonSnapshot> captured;
    for (const auto& slot : host_.comparisonSnapshots())
        if (slot)
            captured.push_back(*slot);
    std::stable_sort(captured.begin(), captured.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    if (captured.empty()) {
        context_.showError("Capture at least one comparison Snapshot before saving a set.");
        return std::nullopt;
    }
    context_.clearError();
    PCM91SnapshotSet set;
    set.schemaVersion = 1;
    set.createdAt = set.modifiedAt = context_.date();
    set.name = host_.comparisonSnapshotSetName();
    set.snapshots = std::move(captured);
    return SnapshotSetFileDocument{std::move(set)};
}

std::optional<NativePresetFileDocument> SessionDocuments::nativePresetForSaving()
{
    const auto& current = context_.effect();
    if (!current)
        return std::nullopt;
    if (const auto base = host_.currentSoundPresetLocation()) {
        const TimePoint now = context_.date();
        return NativePresetFileDocument{PCM91NativePreset{1, now, now, current->name, base->bank, base->program,
                                                          base->name, context_.sourceProduct(), *current}};
    }
    const auto isRegister = [](const std::optional<PCMLibraryPreset>& preset) {
        return preset && isRegisterBank(preset->bank);
    };
    if (isRegister(context_.soundRecord().loadedLibraryPreset()) || isRegister(link_.devicePreset()))
        context_.showError("An R0/R1 preset can't be saved as a Native Preset: a Native Preset is a factory preset "
                           "plus your changes. Save it whole as an Offline Preset instead (Ctrl+S or the green Save "
                           "button in the toolbar).");
    else
        context_.showError("A Native Preset needs a known factory starting point. Open a factory preset from Library "
                           "first, edit it, then choose Save as Native Preset.");
    return std::nullopt;
}

std::vector<uint8_t> SessionDocuments::sysExExport() const
{
    const auto& current = context_.effect();
    if (!current)
        throw DocumentError::fileNoSuchFile("Load or edit a preset before exporting SysEx.");
    // Bank 127, program 127: the dump loads into the Current Edit Buffer of whichever unit gets it.
    return PCM91SysEx::singleEffectDump(*current, context_.deviceID(), link_.wireProduct(), 127, 127);
}

void SessionDocuments::openBackupOrSnapshotSet(std::span<const uint8_t> bytes)
{
    std::optional<PCM91Snapshot> backup;
    try {
        backup = SnapshotFileDocument::decodeSnapshot(bytes);
    } catch (const std::exception&) {
        // Not a backup: perhaps a snapshot set.
    }
    if (backup) {
        openings_.openPCMBackup(*backup);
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
    host_.loadComparisonSnapshotSet(*set);
}

} // namespace ostrel
