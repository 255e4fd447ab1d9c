/*
 * Stores the edited sound in one register slot, in several, or in the offline bank, and keeps the
 * records that follow from a store. Online, a single store is one write whose completion updates
 * the records. A range is a job held in rangeJob_: each completion records its slot, takes it off
 * the job and starts the next write, so one write at a time is under way. Offline stores finish
 * within the call. Confirmed stores also advance a counter per bank, from which
 * programsStoredSince tells which slots were stored after a given point.
 */
#include "editor/session/library/RegisterStore.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/core/NumberedRegisterNames.h"
#include "editor/session/core/RegisterStorageForm.h"
#include "editor/session/core/ReportingFailure.h"
#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterWrites.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <exception>
#include <set>

namespace ostrel {

RegisterStore::RegisterStore(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                             LibraryScans& scans, RegisterBankCache& bankCache, OfflineRegisters& offlineRegisters,
                             ObservableObject& owner)
    : context_(context), link_(link), host_(host), writes_(writes), scans_(scans), bankCache_(bankCache),
      offlineRegisters_(offlineRegisters), rangeJob_(owner, std::nullopt), lastStored_(owner, std::nullopt)
{
}

// Sorts the programs, drops duplicates and joins neighbours into ranges. For bank 9 and programs
// 12, 3, 4, 5, 3 the sorted list is 3, 4, 5, 12; the first run spans indexes 0 to 2, and the
// result is "R0 0.3–0.5, 1.2".
std::string RegisterStore::slotListText(uint8_t bank, const std::vector<uint8_t>& requested)
{
    const std::set<uint8_t> distinct(requested.begin(), requested.end());
    const std::vector<uint8_t> programs(distinct.begin(), distinct.end());
    const auto place = [](uint8_t p) { return fmt::format("{}.{}", p / 10, p % 10); };
    std::string groups;
    for (size_t i = 0; i < programs.size();) {
        size_t j = i;
        // The addition is done in int, so a program of 255 does not wrap round to 0 and join a
        // false neighbour.
        while (j + 1 < programs.size() && programs[j + 1] == programs[j] + 1)
            ++j;
        if (!groups.empty())
            groups += ", ";
        groups += place(programs[i]);
        if (j > i)
            groups += "–" + place(programs[j]);
        i = j + 1;
    }
    return fmt::format("R{} {}", int(bank) - 9, groups);
}

std::string RegisterStore::registerName(const std::string& name)
{
    return PCM91SysEx::sanitizedLexiconText(name, 12);
}

// An empty name counts as blank too, since the search finds nothing in it.
bool RegisterStore::isBlankName(const std::string& name)
{
    return name.find_first_not_of(" \t\r\n") == std::string::npos;
}

// ---- Commands

void RegisterStore::storeInRegister(uint8_t bank, uint8_t program, const std::string& name)
{
    if (!context_.canStartOperation("Store"))
        return;
    if (!isRegisterBank(bank)) {
        context_.showError("Store destination must be R0 or R1.");
        return;
    }
    const std::string stored = registerName(name);
    if (isBlankName(stored)) {
        context_.showError("Preset name cannot be empty.");
        return;
    }
    if (!context_.effect())
        return;
    // The sound is captured now. The completion records this copy, and compares it with the edit
    // of that later moment to see whether the user has gone on editing.
    const PCMEffect edited = *context_.effect();
    if (link_.isOffline()) {
        storeInOfflineBank(edited, bank, program, stored);
        return;
    }
    // Tested apart from the write below, because a range job outlives each single write and has
    // its own message.
    if (isStoringRange()) {
        context_.showError("The PCM is still storing a range of slots. Store again when it has finished.");
        return;
    }
    // A second write would replace the one the device is answering, and its answer with it.
    if (writes_.isWriting() || offlineRegisters_.isSending()) {
        context_.showError("The PCM is still writing a register. Store again when it has finished.");
        return;
    }
    reportingFailure(context_, "Store", [&] {
        writes_.write(edited, bank, program, stored, [this, edited, bank, program, stored] {
            completeStoreOfCurrentEdit(edited, bank, program, stored);
        });
    });
}

// Stores without asking for a destination, so three records must name the same slot: the preset
// the session loaded, the one the device is on and the confirmed register. If one is missing or
// differs, the user is sent to choose a slot.
void RegisterStore::storeToOpenedRegister()
{
    const auto& loaded = context_.soundRecord().loadedLibraryPreset();
    const auto device = link_.devicePreset();
    const auto confirmed = host_.confirmedRegisterPreset();
    if (!loaded || !isRegisterBank(loaded->bank) || !device || device->id() != loaded->id() || !confirmed ||
        confirmed->id() != loaded->id()) {
        context_.showError("The current preset was not opened from R0 or R1. Use Store… to choose a destination.");
        return;
    }
    if (!context_.effect())
        return;
    // Copied because the store may replace the loaded preset that `loaded` refers to.
    const PCMLibraryPreset preset = *loaded;
    storeInRegister(preset.bank, preset.program, context_.effect()->name);
}

void RegisterStore::storeRange(uint8_t bank, const std::vector<uint8_t>& requested, const std::string& name)
{
    // The set sorts and removes duplicates, so the names are dealt out in slot order: a request
    // for 7, 5, 7 stores two slots, 5 with the first name and 7 with the second.
    const std::set<uint8_t> distinct(requested.begin(), requested.end());
    const std::vector<uint8_t> programs(distinct.begin(), distinct.end());
    if (programs.empty())
        return;
    // A single slot takes the plain path and keeps its name as given, without going through
    // numberedRegisterNames.
    if (programs.size() == 1) {
        storeInRegister(bank, programs.front(), name);
        return;
    }
    if (!context_.canStartOperation("Store"))
        return;
    // The list is sorted, so testing its last program covers them all; 49, shown as 4.9, is the
    // highest one accepted.
    if (!isRegisterBank(bank) || programs.back() > 49) {
        context_.showError("Store destination must be R0 or R1.");
        return;
    }
    const std::string base = registerName(name);
    if (isBlankName(base)) {
        context_.showError("Preset name cannot be empty.");
        return;
    }
    if (!context_.effect())
        return;
    const PCMEffect edited = *context_.effect();
    const int n = int(programs.size());
    const auto names = numberedRegisterNames(1, n, base);
    if (link_.isOffline()) {
        for (int k = 0; k < n; ++k)
            storeInOfflineBank(edited, bank, programs[size_t(k)], names[size_t(k)]);
        const std::string rangeText = slotListText(bank, programs);
        context_.showStatus("Offline · stored " + rangeText + " (" + names.front() + " … " + names.back() +
                            ") in the offline bank.");
        context_.log(fmt::format("Offline: stored {}, {} slots", rangeText, n));
        return;
    }
    if (isStoringRange() || writes_.isWriting() || offlineRegisters_.isSending()) {
        context_.showError("The PCM is still writing a register. Store again when it has finished.");
        return;
    }
    startRange(bank, edited, programs, names);
}

// Also used by RegisterCopies, so `source` need not be the edited sound. A missing bank or a
// program beyond its effects returns without a message; callers check the bank beforehand.
void RegisterStore::storeInOfflineBank(const PCMEffect& source, uint8_t bank, uint8_t program, const std::string& name)
{
    host_.ensureOfflineRegisterBanks();
    // A working copy: the changed banks take effect as a whole through setBanks.
    auto banks = offlineRegisters_.banks().get();
    const auto it = banks.find(bank);
    if (it == banks.end() || program >= it->second.effects.size())
        return;
    PCMEffect stored = source;
    stored.name = name;
    stored.flags |= PCMEffect::validFlag; // the mark of an occupied offline slot
    // The bank gets the normalized form, while the session below is given the effect as it was
    // before normalization.
    it->second.effects[program] = normalizedForRegisterStorage(stored);
    offlineRegisters_.setBanks(std::move(banks));
    const std::string label = PCMLibraryPreset::locationLabel(bank, program);
    // Only a store of the very sound being edited touches the session's edit state. A copy of some
    // other preset leaves the edit and the last-stored note as they are.
    if (context_.effect() == source) {
        if (const auto& loaded = context_.soundRecord().loadedLibraryPreset())
            lastStored_ = StoredRegisterNote{loaded->id(), loaded->name, label, name};
        host_.noteStoredSound(stored);
        host_.adoptStoredSound(stored);
    }
    context_.showStatus("Offline · stored " + label + " " + name + " in the offline bank.");
    context_.log("Offline: stored " + label + " " + name);
}

// ---- A range

void RegisterStore::startRange(uint8_t bank, const PCMEffect& effect, const std::vector<uint8_t>& programs,
                               const std::vector<std::string>& names)
{
    StoreRangeJob job;
    job.bank = bank;
    job.effect = effect;
    // Slots and names are paired by position and the shorter list sets the end, so no slot enters
    // the job without a name.
    for (size_t k = 0; k < programs.size() && k < names.size(); ++k)
        job.remaining.push_back({programs[k], names[k]});
    job.total = int(job.remaining.size());
    job.description = slotListText(bank, programs);
    if (job.remaining.empty())
        return;
    // The job must be in place before continueRange, which reads it from here and does nothing
    // without one.
    rangeJob_ = job;
    context_.log(fmt::format("Store {}: {} slots, {} … {}", job.description, job.total, job.remaining.front().name,
                             job.remaining.back().name));
    continueRange();
}

// One step of the range: it finishes the job when no slot remains, or else writes the first
// remaining one. For three slots the status reads 1 of 3 with `written` at 0; the completion makes
// that 1, leaves two slots and calls this again for 2 of 3.
void RegisterStore::continueRange()
{
    const auto& current = rangeJob_.get();
    if (!current)
        return;
    // A snapshot for this step, as the completion and the failure handler replace or clear
    // rangeJob_ while its values are still needed.
    const StoreRangeJob job = *current;
    if (job.remaining.empty()) {
        rangeJob_ = std::nullopt;
        context_.showStatus(fmt::format("Stored the current edit to {} ({} slots).", job.description, job.total));
        context_.log(fmt::format("Store {}: {} slot(s) written", job.description, job.total));
        return;
    }
    const StoreRangeJob::Slot slot = job.remaining.front();
    const std::string slotLabel = slotListText(job.bank, {slot.program});
    const auto completion = [this, job, slot] {
        // The job is fetched afresh, because it may have been cleared since the write began; a
        // completion without a job, or with one for another bank, is ignored.
        auto running = rangeJob_.get();
        if (!running || running->bank != job.bank)
            return;
        // The first confirmed slot is the store of the edited sound; the later ones only the Library's.
        if (running->written == 0)
            completeStoreOfCurrentEdit(job.effect, job.bank, slot.program, slot.name);
        else
            didStoreInRegister(job.bank, slot.program, slot.name, job.effect);
        if (!running->remaining.empty())
            running->remaining.erase(running->remaining.begin());
        ++running->written;
        // The shortened job is put back before the next step, which would otherwise write the same
        // slot again.
        rangeJob_ = running;
        continueRange();
    };
    const auto failure = [this, job, slotLabel](const std::string& reason) {
        const auto& running = rangeJob_.get();
        // The count is read before the job is cleared, since `running` refers to the job itself.
        // Slots already written stay written and recorded; nothing is rolled back.
        const int written = running ? running->written : 0;
        rangeJob_ = std::nullopt;
        context_.showError(
            fmt::format("Store stopped at {}: {}. {} slot(s) were written before it.", slotLabel, reason, written));
        context_.log("Store " + job.description + " stopped at " + slotLabel + ": " + reason);
    };
    try {
        writes_.write(job.effect, job.bank, slot.program, slot.name, completion, failure);
    } catch (const std::exception& error) {
        // An exception ends the range just as a refused write does: the job is cleared, so no
        // later slot is tried.
        rangeJob_ = std::nullopt;
        context_.showError("Store stopped at " + slotLabel + ": " + error.what());
        return;
    }
    // The write may already have ended (a send refused at once); only a running job shows progress.
    if (rangeJob_.get() && writes_.isWriting())
        context_.showStatus(fmt::format("Storing {} · {} of {}: {} {}…", job.description, job.written + 1, job.total,
                                        slotLabel, slot.name));
}

// ---- Confirmed stores

PCMLibraryPreset RegisterStore::recordRegisterContents(uint8_t bank, uint8_t program, const std::string& name,
                                                       const std::string& algorithmName, const PCMEffect& written)
{
    // The list entry and the cached effect get the same name. The effect may still carry its old
    // one, for instance after a copy under a new name, so it is renamed in a copy before it is
    // cached. This neither advances the store counter nor renews the bank; didStoreInRegister adds
    // both.
    const PCMLibraryPreset entry{bank, program, name, algorithmName};
    scans_.recordSlot(entry);
    PCMEffect named = written;
    named.name = name;
    bankCache_.slotWritten(bank, program, named);
    return entry;
}

// Records a confirmed store in every place that shows the slot. An empty `name` falls back to the
// effect's own.
void RegisterStore::didStoreInRegister(uint8_t bank, uint8_t program, const std::string& name, const PCMEffect& written)
{
    const std::string stored = name.empty() ? written.name : name;
    // Only a bank the device sent us has a dump date to renew and a cache entry to keep.
    const bool bankWasReceived = bankCache_.receivedBanks().count(bank) > 0;
    // The cache changes from here on, so whether the bank had been received is asked before this
    // call.
    const auto entry =
        recordRegisterContents(bank, program, stored, ParameterCatalog::algorithmName(written.algorithmID), written);
    recordStore(bank, program);
    if (const auto& loaded = context_.soundRecord().loadedLibraryPreset(); loaded && loaded->id() == entry.id())
        context_.soundRecord().setLoadedLibraryPreset(entry);
    if (bankWasReceived)
        bankCache_.renewReceivedBank(bank);
    scans_.status().setIfChanged("Stored " + PCMLibraryPreset::locationLabel(bank, program) + " " + stored);
}

void RegisterStore::completeStoreOfCurrentEdit(const PCMEffect& captured, uint8_t bank, uint8_t program,
                                               const std::string& name)
{
    // The note is taken first because didStoreInRegister may rename the loaded preset. If "Old" is
    // loaded from a slot and stored there again as "New", the note keeps "Old" as the source;
    // taken afterwards it would say "New" twice.
    if (const auto& loaded = context_.soundRecord().loadedLibraryPreset())
        lastStored_ =
            StoredRegisterNote{loaded->id(), loaded->name, PCMLibraryPreset::locationLabel(bank, program), name};
    didStoreInRegister(bank, program, name, captured);
    PCMEffect stored = captured;
    stored.name = name;
    host_.noteStoredSound(stored);
    // An edit made while the write was pending stays as it is.
    if (context_.effect() == captured)
        host_.adoptStoredSound(stored);
}

void RegisterStore::recordStore(uint8_t bank, uint8_t program)
{
    // The counter is shared by the bank's slots and raised before use, so the first store gets 1
    // and a later store always has a higher number than an earlier one in the same bank.
    programGenerations_[bank][program] = ++bankGenerations_[bank];
}

// A bank without stores answers 0, which lies below the number of its first store.
uint64_t RegisterStore::storeGeneration(uint8_t bank) const
{
    const auto it = bankGenerations_.find(bank);
    return it == bankGenerations_.end() ? 0 : it->second;
}

// Takes an earlier storeGeneration value and lists the slots stored after it. With stores to 5, 7
// and 5 again, slot 7 holds 2 and slot 5 holds 3: since 2 gives only 5, since 0 gives both, since
// 3 gives none.
std::vector<uint8_t> RegisterStore::programsStoredSince(uint8_t bank, uint64_t generation) const
{
    std::vector<uint8_t> programs;
    if (const auto it = programGenerations_.find(bank); it != programGenerations_.end())
        for (const auto& [program, stored] : it->second)
            if (stored > generation)
                programs.push_back(program);
    return programs;
}

} // namespace ostrel
