#include "editor/session/files/SoundOpenings.h"

#include "editor/session/files/FilesHost.h"
#include "editor/session/files/SessionDocuments.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace ostrel {

namespace {

const std::string anotherPreset = "the user opened another preset";

} // namespace

void SoundOpenings::openOfflinePreset(const PCM91PresetDocument& document)
{
    if (!context_.canStartOperation("opening an offline preset"))
        return;
    // Live edits must not reach a PCM that never received this sound.
    host_.adoptOpenedSound({.effect = document.effect,
                            .product = document.sourceProduct,
                            .baseline = document.effect,
                            .cancelReason = anotherPreset,
                            .retireReason = "the user opened an offline preset",
                            .offlineSound = true});
    const std::string& name = document.effect.name;
    context_.log("Opened offline preset " + name);
    context_.showStatus("Opened offline preset " + name + " · edits stay in the editor until Send to PCM.");
}

void SoundOpenings::openNativePreset(const PCM91NativePreset& preset, const std::function<void()>& opened)
{
    host_.dropStaleNativePresetRecall();
    if (!context_.canStartOperation("opening a Native Preset"))
        return;
    const std::optional<PCMEffect> previous = context_.effect();
    const UUID recallID = context_.makeToken();
    const PCMEffect opening = context_.withControlsMixLock(preset.effect);
    const PCMLibraryPreset base = nativePresetBase(preset);
    host_.adoptOpenedSound({.effect = opening,
                            .product = preset.sourceProduct,
                            .base = base,
                            .loaded = base,
                            .baseline = opening,
                            .cancelReason = anotherPreset,
                            .retireReason = "the user opened a Native Preset",
                            .nativeRecallID = recallID});
    // Hardware feedback that the editor's own Program Change causes is not the user's.
    link_.ignoreHardwareFeedbackUntil(context_.now() + 3.0);
    context_.log("Opened Native Preset " + preset.name + " in the editor");
    if (opened)
        opened();
    host_.recallNativePreset({recallID, preset, base, opening, previous, {}});
}

void SoundOpenings::openOfflineBankPreset(const PCMLibraryPreset& preset, const std::function<void()>& completion)
{
    const bool isRegister = isRegisterBank(preset.bank);
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    const std::optional<PCMEffect> opened = isRegister ? host_.offlineRegisterEffect(preset.bank, preset.program)
                                                       : host_.factoryEffect(preset.bank, preset.program);
    if (!opened) {
        const std::string refusal =
            "Offline · " + label + (isRegister ? " is empty in the offline bank." : " is not in the device map.");
        context_.showStatus(refusal);
        // The Library, where the user chose the slot, shows no read status: it says why there,
        // and what opens instead.
        host_.setLibraryStatus(refusal + (isRegister ? " Store a sound into it, or Go Online and read R0/R1."
                                                     : " Factory presets open offline only from the device map: "
                                                       "import a .syx dump, or Go Online and read the VOR 91."));
        return;
    }
    const std::optional<PCMLibraryPreset> base = isRegister ? std::nullopt : std::optional(preset);
    // The baseline is without the lock, so a locked Controls Mix that differs from the preset's
    // shows as an edit.
    host_.adoptOpenedSound({.effect = context_.withControlsMixLock(*opened),
                            .base = base,
                            .loaded = preset,
                            .baseline = opened,
                            .cancelReason = anotherPreset,
                            .retireReason = "the user opened " + label + " offline",
                            .undoLabel = "Load " + label + " " + preset.name,
                            .offlineSound = true,
                            .catalogStatus = "Offline"});
    context_.showStatus("Offline · opened " + label + " " + preset.name + ".");
    context_.log("Offline: opened " + label + " from the " + (isRegister ? "offline bank" : "device map"));
    if (completion)
        completion();
}

void SoundOpenings::openPCMBackup(const PCM91Snapshot& backup)
{
    if (!context_.canStartOperation("opening a PCM backup"))
        return;
    const std::string reason = "the user opened a PCM backup";
    // The device keeps playing its own sound: the backup's waits in the editor, as an offline
    // preset's does, and live edits reach the device only once Send to PCM has put it there.
    const bool holdsSound = backup.currentEffect.has_value();
    host_.adoptOpenedSound({.effect = backup.currentEffect,
                            .product = backup.sourceProduct,
                            .baseline = backup.currentEffect,
                            .cancelReason = reason,
                            .retireReason = reason,
                            .offlineSound = holdsSound});
    if (backup.deviceID >= 0 && backup.deviceID <= 127)
        link_.setDeviceID(int(backup.deviceID));
    else
        context_.log("PCM Backup carries Device ID " + std::to_string(backup.deviceID) + "; kept Device ID " +
                     std::to_string(context_.deviceID()));
    // A damaged backup must not leave the session with a channel no MIDI message can carry.
    if (backup.midiChannel >= 1 && backup.midiChannel <= 16)
        link_.setMidiChannel(int(backup.midiChannel));

    // A bank number that occurs twice counts once: the first, as a project does. Only R0 and R1
    // are registers; any other number would write over the factory banks' names.
    std::vector<PCM91SnapshotBank> kept;
    for (const auto& bank : backup.registerBanks) {
        if (!isRegisterBank(bank.logicalBank)) {
            context_.log("PCM Backup: skipped a register bank numbered " + std::to_string(bank.logicalBank));
            continue;
        }
        const bool seen =
            std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.logicalBank == bank.logicalBank; });
        if (!seen)
            kept.push_back(bank);
    }
    host_.showBackupInLibrary(kept);
    const std::string count = std::to_string(kept.size());
    host_.setLibraryStatus("Opened PCM Backup · " + count + " register bank(s)");
    context_.log("Opened PCM Backup with " + count + " register bank(s)");
    if (holdsSound) {
        const std::string& name = backup.currentEffect->name;
        context_.log("PCM Backup sound " + name + " stays in the editor until Send to PCM");
        context_.showStatus("Opened PCM Backup " + name + " · edits stay in the editor until Send to PCM.");
    }
}

void SoundOpenings::openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName)
{
    if (!context_.canStartOperation("opening an Offline Project"))
        return;
    if (!link_.isOffline())
        host_.setOfflineMode(true);
    std::map<uint8_t, PCM91SnapshotBank> byNumber;
    for (const auto& bank : project.registerBanks)
        byNumber.emplace(bank.logicalBank, bank); // the first bank of a number counts
    host_.setOfflineRegisterBanks(makeOfflineRegisterBanks(byNumber));
    if (const auto& sound = project.currentEffect) {
        std::optional<PCMLibraryPreset> base;
        std::optional<PCMEffect> factory;
        if (project.currentBaseFactoryBank && project.currentBaseFactoryProgram) {
            base = PCMLibraryPreset::builtInFactoryPreset(*project.currentBaseFactoryBank,
                                                          *project.currentBaseFactoryProgram);
            if (base)
                factory = host_.factoryEffect(base->bank, base->program);
        }
        // Against its factory content the saved sound shows as the modification it is.
        host_.adoptOpenedSound({.effect = context_.withControlsMixLock(*sound),
                                .base = base,
                                .loaded = base,
                                .baseline = factory.value_or(*sound),
                                .cancelReason = anotherPreset,
                                .retireReason = "the user opened an Offline Project",
                                .offlineSound = true,
                                .catalogStatus = "Offline"});
    }
    context_.showStatus("Offline · opened project " + displayName + ".");
    context_.log("Offline: opened project " + displayName);
}

void SoundOpenings::importDumpFile(const PCMImportedDump& imported)
{
    if (!context_.canStartOperation("importing a dump"))
        return;
    if (const auto* bank = std::get_if<PCMEffectBankDump>(&imported.dump)) {
        host_.acceptEffectBankDump(*bank);
        context_.showStatus("Imported " + bank->bankLabel + " into Library/PCM Backup · nothing was sent to VOR 91.");
        context_.log("Imported Effect Bank Dump from file");
        return;
    }
    const auto& single = std::get<PCMSingleEffectDump>(imported.dump);
    const TimePoint now = context_.date();
    openOfflinePreset(PCM91PresetDocument{1, now, now, single.header.product, single.effect});
    context_.showStatus("Imported " + single.effect.name + " from " + imported.location() + " · offline only.");
    context_.log("Imported Single Effect Dump from file");
}

} // namespace ostrel
