/*
 * Renames a register slot by writing its known effect back under another name, or by editing the
 * offline bank in Offline mode. Online, the request passes its checks, then either joins the queue
 * of a write in progress or starts a write of its own. The list, the bank cache and the loaded
 * preset take the new name only in the write's completion, so a refused write leaves the old name
 * showing.
 */
#include "editor/session/library/RegisterRenames.h"

#include "editor/session/core/ReportingFailure.h"
#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"

#include <utility>

namespace ostrel {

RegisterRenames::RegisterRenames(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                                 LibraryScans& scans, RegisterBankCache& bankCache, OfflineRegisters& offlineRegisters)
    : context_(context), link_(link), host_(host), writes_(writes), scans_(scans), bankCache_(bankCache),
      offlineRegisters_(offlineRegisters)
{
}

void RegisterRenames::renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name)
{
    // Tested before canStartOperation, so an offline rename does not depend on that check; the
    // offline method makes its own checks of bank and slot.
    if (link_.isOffline()) {
        renameOfflineRegisterSlot(preset.bank, preset.program, preset.algorithmName, name);
        return;
    }
    if (!context_.canStartOperation("renaming a register preset"))
        return;
    if (!isRegisterBank(preset.bank)) {
        context_.showError("Only R0/R1 presets can be renamed.");
        return;
    }
    // A write replaces the slot's whole effect, not just its name, so without the dumped effect
    // there is nothing to write back.
    const auto dumped = bankCache_.dumpedEffect(preset.bank, preset.program);
    if (!dumped) {
        context_.showError(
            "Read the complete R0/R1 bank before renaming this slot, so the preset data can be preserved.");
        return;
    }
    const std::string renamed = RegisterStore::registerName(name);
    if (RegisterStore::isBlankName(renamed)) {
        context_.showError("Preset name cannot be empty.");
        return;
    }
    // Only the preset and the cleaned name are queued, not the effect fetched above.
    if (writes_.isWriting()) {
        writes_.queueRename(preset, renamed);
        return;
    }
    reportingFailure(context_, "Rename register preset", [&] { writeRegister(*dumped, preset, renamed); });
}

void RegisterRenames::writeRegister(const PCMEffect& effect, const PCMLibraryPreset& preset, const std::string& name)
{
    writes_.write(
        effect, preset.bank, preset.program, name, [this, preset, name] { renamed(preset, name); },
        // A refused rename: the renames after it are not made.
        [this](const std::string&) { writes_.dropQueuedRenames(); });
}

// Runs once the write is confirmed and brings each record of the slot into line. The algorithm
// name is carried over, as a rename leaves the sound alone.
void RegisterRenames::renamed(const PCMLibraryPreset& preset, const std::string& name)
{
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    const PCMLibraryPreset renamed{preset.bank, preset.program, name, preset.algorithmName};
    scans_.replaceListedPreset(renamed);
    bankCache_.slotRenamed(renamed.bank, renamed.program, renamed.name);
    // The loaded preset is replaced only if it is this very slot; otherwise the session would seem
    // to have loaded another one.
    if (const auto& loaded = context_.soundRecord().loadedLibraryPreset(); loaded && loaded->id() == preset.id())
        context_.soundRecord().setLoadedLibraryPreset(renamed);
    scans_.status().setIfChanged("Renamed " + label + " to " + name);
    context_.showStatus("Renamed " + label + " to " + name + " in PCM.");
}

void RegisterRenames::renameOfflineRegisterSlot(uint8_t bank, uint8_t program, const std::string& algorithmName,
                                                const std::string& name)
{
    const std::string label = PCMLibraryPreset::locationLabel(bank, program);
    // This is a working copy of the banks. Nothing changes for others until setBanks, so the early
    // returns below leave the offline registers untouched.
    auto banks = offlineRegisters_.banks().get();
    const auto it = banks.find(bank);
    // The order matters: the bank must exist before its effects are counted, and the program must
    // be within that count before the slot is read.
    if (!link_.isOffline() || !isRegisterBank(bank) || it == banks.end() || program >= it->second.effects.size() ||
        !it->second.effects[program].isValid()) {
        context_.showStatus("Offline · " + label + " is empty in the offline bank.");
        return;
    }
    std::string renamed = RegisterStore::registerName(name);
    // Cuts trailing spaces: in "Hall  " the last other character is at 3, so the erase starts at 4
    // and leaves "Hall". With spaces alone the search gives npos, npos + 1 is 0, and the whole
    // name goes, which the blank test then refuses.
    renamed.erase(renamed.find_last_not_of(' ') + 1);
    if (RegisterStore::isBlankName(renamed)) {
        context_.showError("Preset name cannot be empty.");
        return;
    }
    auto& slot = it->second.effects[program];
    // An unchanged name ends here without a status, so the banks are not set again for nothing.
    if (slot.name == renamed)
        return;
    slot.name = renamed;
    offlineRegisters_.setBanks(std::move(banks));
    // Bank and program are compared directly, as no preset is passed in to compare IDs with.
    if (const auto& loaded = context_.soundRecord().loadedLibraryPreset(); loaded && loaded->bank == bank && loaded->program == program)
        context_.soundRecord().setLoadedLibraryPreset(PCMLibraryPreset{bank, program, renamed, algorithmName});
    const std::string text = "Offline · renamed " + label + " to " + renamed;
    scans_.status().setIfChanged(text);
    context_.showStatus(text + " in the offline bank. Send R0/R1 puts it into the PCM.");
    context_.log("Offline: renamed " + label + " to " + renamed);
}

} // namespace ostrel
