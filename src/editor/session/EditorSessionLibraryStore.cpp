/*
 * Turns store, copy and rename commands for R0/R1 into writes and then brings the session's
 * records in line with them. A command first checks its refusals and leaves an error or status
 * text when one applies. Offline, the change is made on a copy of the offline banks, which is then
 * published. Online, the sound goes to registerWrites_ or registerStore_, and the records change
 * only in a later completion, so the sounds and names it needs are captured by value. Completions
 * hold the session weakly and do nothing once it is gone.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/NumberedRegisterNames.h"
#include "editor/session/RegisterStorageForm.h"
#include "protocol/PCM91PresetDocument.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

// Storing the edited sound, copying presets and renaming slots in R0/R1: the commands with their
// refusals, and what the session records once the device has taken a write.

namespace ostrel {
namespace {

// Its callers use the result only to test for a blank name; the text they store keeps its own
// spaces. "  Hall " gives first 2 and last 5, hence the 4 characters "Hall".
std::string trimmedText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // Cannot be npos here, because the search from the front already found a character that is not
    // blank.
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Stores, copies, renames and preset file writes all form their names here, so a slot is named
// alike by whichever command fills it. The blank checks look at this result, not at the typed
// text.
std::string registerName(const std::string& name)
{
    return PCM91SysEx::sanitizedLexiconText(name, 12);
}

} // namespace

// ---- Commands

void EditorSession::storeInRegister(uint8_t bank, uint8_t program, const std::string& name)
{
    if (!canStartOperation("Store"))
        return;
    if (!isRegisterBank(bank)) {
        setErrorText("Store destination must be R0 or R1.");
        return;
    }
    const std::string stored = registerName(name);
    if (trimmedText(stored).empty()) {
        setErrorText("Preset name cannot be empty.");
        return;
    }
    if (!effect())
        return;
    // A copy, because the write finishes later and the sound may be edited meanwhile.
    // completeStoreOfCurrentEdit compares the live edit with it to find out.
    const PCMEffect edited = *effect();
    // Branches off before the range check below, which concerns only writes to the device.
    if (commands.offlineMode) {
        storeInOfflineBank(edited, bank, program, stored);
        return;
    }
    if (registerStore_.isStoringRange()) {
        setErrorText("The PCM is still storing a range of slots. Store again when it has finished.");
        return;
    }
    // Nothing is recorded at this point; the slot's list entry, the baseline and the dirty flag
    // change in the completion.
    logOperationFailure("Store", [&] {
        registerWrites_.write(edited, bank, program, stored, [weak = weak_from_this(), edited, bank, program, stored] {
            if (auto self = weak.lock())
                self->completeStoreOfCurrentEdit(edited, bank, program, stored);
        });
    });
}

void EditorSession::storeToOpenedRegister()
{
    // The slot the edit came from, when the device is known to hold it there.
    const auto& loaded = loadedLibraryPreset();
    // Three records must name the same slot: the loaded Library preset, the device's current
    // preset and the confirmed register snapshot. If one is missing, or the device has moved from
    // program 5 to 6 since the load, the store is refused rather than overwriting a slot the edit
    // may not belong to.
    const auto& device = identity.currentDevicePreset;
    const auto& confirmed = identity.confirmedRegisterSnapshotPreset;
    if (!loaded || !isRegisterBank(loaded->bank) || !device || device->id() != loaded->id() || !confirmed ||
        confirmed->id() != loaded->id()) {
        setErrorText("The current preset was not opened from R0 or R1. Use Store… to choose a destination.");
        return;
    }
    if (!effect())
        return;
    const PCMLibraryPreset preset = *loaded;
    // The name comes from the edit, not from the slot, so a sound renamed while editing also
    // renames its register.
    storeInRegister(preset.bank, preset.program, effect()->name);
}

void EditorSession::storeRange(uint8_t bank, const std::vector<uint8_t>& requested, const std::string& name)
{
    // The set sorts the programs and drops duplicates: 7, 3, 7 becomes 3, 7. The checks below rely
    // on that order.
    const std::set<uint8_t> distinct(requested.begin(), requested.end());
    const std::vector<uint8_t> programs(distinct.begin(), distinct.end());
    if (programs.empty())
        return;
    // One distinct slot, even if it was requested twice, is an ordinary store under the plain name
    // without a number.
    if (programs.size() == 1) {
        storeInRegister(bank, programs.front(), name);
        return;
    }
    if (!canStartOperation("Store"))
        return;
    // With the programs sorted, testing the last one covers them all: 49 passes, 50 refuses the
    // whole range before any slot is written.
    if (!isRegisterBank(bank) || programs.back() > 49) {
        setErrorText("Store destination must be R0 or R1.");
        return;
    }
    const std::string base = registerName(name);
    if (trimmedText(base).empty()) {
        setErrorText("Preset name cannot be empty.");
        return;
    }
    if (!effect())
        return;
    const PCMEffect edited = *effect();
    const int n = int(programs.size());
    // Names and programs run in parallel: names[k] belongs to programs[k], so the lowest slot gets
    // the first number.
    const auto names = numberedRegisterNames(1, n, base);
    const std::string rangeText = RegisterStore::slotListText(bank, programs);
    if (commands.offlineMode) {
        for (int k = 0; k < n; ++k)
            storeInOfflineBank(edited, bank, programs[size_t(k)], names[size_t(k)]);
        // Comes after the loop, so this summary of the range replaces the status line that
        // storeInOfflineBank set for each slot.
        setReadStatus("Offline · stored " + rangeText + " (" + names.front() + " … " + names.back() +
                      ") in the offline bank.");
        log(fmt::format("Offline: stored {}, {} slots", rangeText, n));
        return;
    }
    auto& l = library;
    // A range starts only when no other range, no Send R0/R1 and no single register write is under
    // way.
    if (registerStore_.isStoringRange() || l.offlineRegisterSend.get() || registerWrites_.isWriting()) {
        setErrorText("The PCM is still writing a register. Store again when it has finished.");
        return;
    }
    registerStore_.storeRange(bank, edited, programs, names);
}

// Online, copyPresetToRegister does the work and may first have to fetch the sound from the
// device. Offline, the sound must already be at hand, in the offline banks or the device map.
void EditorSession::copyPresetToRegisterCommand(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                                                const std::string& name)
{
    if (!canStartOperation("copying a preset to a register"))
        return;
    if (!isRegisterBank(bank)) {
        setErrorText("Copy destination must be R0 or R1.");
        return;
    }
    if (!commands.offlineMode) {
        logOperationFailure("Copy preset to register", [&] { copyPresetToRegister(name, source, bank, program); });
        return;
    }
    std::optional<PCMEffect> sourceEffect;
    if (isRegisterBank(source.bank)) {
        sourceEffect = offlineRegisterEffect(source.bank, source.program);
    } else if (const auto map = deviceMap()) {
        sourceEffect = map->factoryEffect(source.bank, source.program);
    }
    // Reached for an unoccupied source slot and also when there is no device map to look up a
    // factory preset.
    if (!sourceEffect) {
        setReadStatus(PCMLibraryPreset::locationLabel(source.bank, source.program) +
                      " is empty; there is nothing to copy.");
        return;
    }
    storeInOfflineBank(*sourceEffect, bank, program, registerName(name));
}

// The sound comes from the file, not from the editor, so the live edit, its baseline and its dirty
// flag stay untouched. Only the Library's records of the destination slot change, once the write
// has completed.
void EditorSession::writePresetFileToRegister(const PCM91PresetDocument& document, const PCMLibraryPreset& destination)
{
    if (!canStartOperation("writing a preset file"))
        return;
    if (!isRegisterBank(destination.bank)) {
        setErrorText("Preset files can only be written to R0 or R1.");
        return;
    }
    if (!transport->selectedDestinationID()) {
        setErrorText("The preset file was not written because " + routeUnavailableReason(false, true) + ".");
        return;
    }
    // Copied out because the completion can run after the caller's document is gone.
    const PCMEffect written = document.effect;
    const std::string name = registerName(written.name);
    const uint8_t bank = destination.bank;
    const uint8_t program = destination.program;
    logOperationFailure("Load preset file into register", [&] {
        registerWrites_.write(written, bank, program, name, [weak = weak_from_this(), written, bank, program, name] {
            if (auto self = weak.lock())
                self->presetFileStoreMessage(bank, program, written, name);
        });
    });
}

// Completion of writePresetFileToRegister. The texts say "Stored", so it must not run before the
// write is confirmed.
void EditorSession::presetFileStoreMessage(uint8_t bank, uint8_t program, const PCMEffect& written,
                                           const std::string& name)
{
    recordRegisterContents(bank, program, name, ParameterCatalog::algorithmName(written.algorithmID), written);
    const std::string label = PCMLibraryPreset::locationLabel(bank, program);
    libraryScans_.status().setIfChanged("Loaded preset file into " + label + " · " + name);
    setReadStatus("Stored " + label + " " + name + " in PCM.");
    log("Stored " + label + " " + name + " in PCM");
}

void EditorSession::renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name)
{
    // Taken before canStartOperation, since an offline rename changes only the bank held in
    // memory.
    if (commands.offlineMode) {
        renameOfflineRegisterSlot(preset.bank, preset.program, preset.algorithmName, name);
        return;
    }
    if (!canStartOperation("renaming a register preset"))
        return;
    if (!isRegisterBank(preset.bank)) {
        setErrorText("Only R0/R1 presets can be renamed.");
        return;
    }
    auto& l = library;
    // A rename writes the whole sound back under a new name. Without the dumped effect there would
    // be nothing to write but the name.
    const auto dumped = l.bankDumpEffects.find(preset.id());
    if (dumped == l.bankDumpEffects.end()) {
        setErrorText("Read the complete R0/R1 bank before renaming this slot, so the preset data can be preserved.");
        return;
    }
    const std::string renamed = registerName(name);
    if (trimmedText(renamed).empty()) {
        setErrorText("Preset name cannot be empty.");
        return;
    }
    // Renames made during a write wait their turn instead of being refused. If a rename's write
    // fails, writeRegister drops those still queued.
    if (registerWrites_.isWriting()) {
        registerWrites_.queueRename(preset, renamed);
        return;
    }
    const PCMEffect effect = dumped->second;
    logOperationFailure("Rename register preset", [&] { writeRegister(effect, preset, renamed); });
}

void EditorSession::renameOfflineRegisterSlot(uint8_t bank, uint8_t program, const std::string& algorithmName,
                                              const std::string& name)
{
    const std::string label = PCMLibraryPreset::locationLabel(bank, program);
    // Works on a copy: each refusal below leaves the published banks as they were, and a
    // successful rename is announced as one change.
    auto banks = library.offlineRegisterBanks.get();
    const auto it = banks.find(bank);
    // The order matters: the bank must exist before its effects are sized, and the program must be
    // in range before it is used as an index.
    if (!commands.offlineMode || !isRegisterBank(bank) || it == banks.end() || program >= it->second.effects.size() ||
        !it->second.effects[program].isValid()) {
        setReadStatus("Offline · " + label + " is empty in the offline bank.");
        return;
    }
    std::string renamed = registerName(name);
    // Cuts trailing spaces: in "Hall  " the last other character is at 3, so erasing starts at 4.
    // For a name of spaces only, npos + 1 wraps to 0 and the name becomes empty, which the next
    // check refuses.
    renamed.erase(renamed.find_last_not_of(' ') + 1);
    if (trimmedText(renamed).empty()) {
        setErrorText("Preset name cannot be empty.");
        return;
    }
    auto& slot = it->second.effects[program];
    // An unchanged name ends here, with no announcement and no new status text.
    if (slot.name == renamed)
        return;
    slot.name = renamed;
    // Published before the refresh, which takes no argument and so can work only from the
    // session's state.
    library.offlineRegisterBanks = std::move(banks);
    refreshOfflineSlotsAwaitingSend();
    // The loaded preset carries its own copy of the name and has to follow when its slot is
    // renamed.
    if (const auto& loaded = loadedLibraryPreset(); loaded && loaded->bank == bank && loaded->program == program)
        setLoadedLibraryPreset(PCMLibraryPreset{bank, program, renamed, algorithmName});
    const std::string text = "Offline · renamed " + label + " to " + renamed;
    libraryScans_.status().setIfChanged(text);
    setReadStatus(text + " in the offline bank. Send R0/R1 puts it into the PCM.");
    log("Offline: renamed " + label + " to " + renamed);
}

bool EditorSession::registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const
{
    if (!isRegisterBank(bank))
        return false;
    if (commands.offlineMode)
        return offlineRegisterEffect(bank, program).has_value();
    // Name and algorithm can stay blank, because the id is made from bank and program alone.
    return library.bankDumpEffects.count(PCMLibraryPreset{bank, program, {}, {}}.id()) > 0;
}

// Unlike registerSlotHasDumpedEffect, this ignores offline mode and asks only about effects known
// from a dump or a confirmed write.
bool EditorSession::hasDumpedRegisterEffect(uint8_t bank, uint8_t program) const
{
    return isRegisterBank(bank) && library.bankDumpEffects.count(PCMLibraryPreset{bank, program, {}, {}}.id()) > 0;
}

// ---- What a confirmed write leaves behind

PCMLibraryPreset EditorSession::recordRegisterContents(uint8_t bank, uint8_t program, const std::string& name,
                                                       const std::string& algorithmName, const PCMEffect& written)
{
    const PCMLibraryPreset entry{bank, program, name, algorithmName};
    // Replaces the slot's entry or adds one, so that writing to a slot not yet listed makes it
    // appear without a new Library read.
    libraryScans_.presets().modify([&](auto& presets) {
        auto it = std::find_if(presets.begin(), presets.end(),
                               [&](const PCMLibraryPreset& p) { return p.bank == bank && p.program == program; });
        if (it != presets.end())
            *it = entry;
        else
            presets.push_back(entry);
    });
    // The sound may still carry its old name; the name given for the slot wins in both records
    // below.
    PCMEffect named = written;
    named.name = name;
    library.bankDumpEffects[entry.id()] = normalizedForRegisterStorage(named);
    mirrorWrittenRegisterEffect(bank, program, named);
    return entry;
}

void EditorSession::didStoreInRegister(uint8_t bank, uint8_t program, const std::string& name, const PCMEffect& written)
{
    auto& l = library;
    // An empty name falls back to the sound's own, so the list entry and the status text use the
    // same one.
    const std::string stored = name.empty() ? written.name : name;
    // Only a bank the device sent us has a dump date to renew and a cache entry to keep.
    const bool bankWasReceived = l.receivedRegisterBanks.count(bank) > 0;
    const auto entry =
        recordRegisterContents(bank, program, stored, ParameterCatalog::algorithmName(written.algorithmID), written);
    registerStore_.recordStore(bank, program);
    // If the sound went into the slot it was loaded from, the loaded preset takes over the new
    // name and algorithm.
    if (const auto& loaded = loadedLibraryPreset(); loaded && loaded->id() == entry.id())
        setLoadedLibraryPreset(entry);
    if (bankWasReceived) {
        // One clock reading for both, so the published dump date and the one written with the
        // cache agree. The bank is cached only after recordRegisterContents has run.
        const TimePoint now = environment().wallClock();
        l.registerBankDumpDates.modify([&](auto& dates) { dates[bank] = now; });
        writeRegisterBankCache(l.receivedRegisterBanks.at(bank), now);
    }
    libraryScans_.status().setIfChanged("Stored " + PCMLibraryPreset::locationLabel(bank, program) + " " + stored);
}

void EditorSession::completeStoreOfCurrentEdit(const PCMEffect& captured, uint8_t bank, uint8_t program,
                                               const std::string& name)
{
    // Noted before didStoreInRegister, which may replace the loaded preset. Storing "Hall" back
    // into its own slot as "Hall 2" must leave "Hall" in the note as the origin.
    if (const auto& loaded = loadedLibraryPreset())
        registerStore_.lastStored() =
            StoredRegisterNote{loaded->id(), loaded->name, PCMLibraryPreset::locationLabel(bank, program), name};
    didStoreInRegister(bank, program, name, captured);
    PCMEffect stored = captured;
    stored.name = name;
    // Read before the baseline is replaced below. The sound is kept as a modified effect if there
    // is no baseline, or if it differs from the baseline both directly and in comparable form.
    const auto& baseline = identity.loadedEffectBaseline;
    if (!baseline || (*baseline != stored && comparableEffect(*baseline) != comparableEffect(stored)))
        setSavedModifiedEffect(stored);
    // An edit made while the write was pending stays as it is.
    if (effect() == captured) {
        // The edit takes the stored name and becomes the new baseline, so later changes are
        // measured against what was just stored.
        setEffect(stored);
        identity_.setLoadedEffectBaseline(stored);
        setIsDirty(false);
    }
}

void EditorSession::storeInOfflineBank(const PCMEffect& source, uint8_t bank, uint8_t program, const std::string& name)
{
    auto& l = library;
    // The first offline store creates the banks from those received from the device, so the other
    // slots start with known contents.
    if (l.offlineRegisterBanks.get().empty()) {
        l.offlineRegisterBanks = makeOfflineRegisterBanks(l.receivedRegisterBanks);
        refreshOfflineSlotsAwaitingSend();
    }
    auto banks = l.offlineRegisterBanks.get();
    const auto it = banks.find(bank);
    if (it == banks.end() || program >= it->second.effects.size())
        return;
    // The source stays unmodified, because it is compared with the live edit further down.
    PCMEffect stored = source;
    stored.name = name;
    stored.flags |= PCMEffect::validFlag; // the mark of an occupied offline slot
    it->second.effects[program] = normalizedForRegisterStorage(stored);
    l.offlineRegisterBanks = std::move(banks);
    refreshOfflineSlotsAwaitingSend();
    const std::string label = PCMLibraryPreset::locationLabel(bank, program);
    // Copies of other presets come through here too. Only when the source equals the live edit
    // does the editor take the new name, baseline and clean state; otherwise the edit is left
    // alone.
    if (effect() == source) {
        if (const auto& loaded = loadedLibraryPreset())
            registerStore_.lastStored() = StoredRegisterNote{loaded->id(), loaded->name, label, name};
        const auto& baseline = identity.loadedEffectBaseline;
        if (!baseline || (*baseline != stored && comparableEffect(*baseline) != comparableEffect(stored)))
            setSavedModifiedEffect(stored);
        setEffect(stored);
        identity_.setLoadedEffectBaseline(stored);
        setIsDirty(false);
    }
    setReadStatus("Offline · stored " + label + " " + name + " in the offline bank.");
    log("Offline: stored " + label + " " + name);
}

// A source with a known effect is written straight away. Otherwise the device is told to select
// the source, its sound is read back, and the pending copy keeps the destination and name until
// then.
void EditorSession::copyPresetToRegister(const std::string& name, const PCMLibraryPreset& source, uint8_t bank,
                                         uint8_t program)
{
    auto& l = library;
    const std::string copyName = registerName(name);
    if (auto it = l.bankDumpEffects.find(source.id()); it != l.bankDumpEffects.end()) {
        registerWrites_.write(it->second, bank, program, copyName,
                              [weak = weak_from_this(), source, bank, program, copyName] {
                                  if (auto self = weak.lock())
                                      self->finishRegisterCopy(source, bank, program, copyName);
                              });
        return;
    }
    // Identifies this copy, so that callbacks arriving late can tell it from a newer one.
    const UUID token = makeToken();
    // Registered before the send, because the callbacks act only while this token is awaited.
    registerStore_.awaitCopy(PendingRegisterCopy{token, source, bank, program, copyName});
    const std::string sourceLabel = PCMLibraryPreset::locationLabel(source.bank, source.program);
    const auto wireBank =
        wireBankForProgramChange(source.bank, source.program, "Copying " + sourceLabel + " to a register");
    if (!wireBank) {
        // Forgotten on refusal, or a later read of some other sound could be taken for the one
        // this copy waits for.
        registerStore_.forgetCopy();
        return;
    }
    sendProgramSelection(*wireBank, source.program, midiChannel(),
                         [weak = weak_from_this(), token, sourceLabel](const MIDISendResult& result) {
                             auto self = weak.lock();
                             if (!self)
                                 return;
                             auto& store = self->registerStore_;
                             // The copy may have been dropped or replaced while the message went
                             // out; its result then no longer matters.
                             if (!store.copyAwaits(token))
                                 return;
                             if (result.failed()) {
                                 store.forgetCopy();
                                 self->setErrorText(result.errorDescription());
                                 return;
                             }
                             self->setReadStatus("Loaded " + sourceLabel +
                                                 " by MIDI · reading its complete effect before writing the register…");
                             // The read follows the selection after a delay, and the token is
                             // checked once more because the copy can end during that wait.
                             // Capturing weak rather than self keeps the timer from prolonging the
                             // session's life.
                             self->mainQueue().asyncAfter(1.0, [weak, token] {
                                 auto session = weak.lock();
                                 if (!session)
                                     return;
                                 if (session->registerStore_.copyAwaits(token))
                                     session->readPCM();
                             });
                         });
}

// Records a copy the device has taken, using the best knowledge of its sound: the source's dumped
// effect, else the live effect, else none.
void EditorSession::finishRegisterCopy(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                                       const std::string& name)
{
    auto& l = library;
    if (auto it = l.bankDumpEffects.find(source.id()); it != l.bankDumpEffects.end()) {
        // Taken out of the map first, since recordRegisterContents writes to that same map.
        const PCMEffect copied = it->second;
        recordRegisterContents(bank, program, name, source.algorithmName, copied);
    } else if (effect()) {
        recordRegisterContents(bank, program, name, source.algorithmName, *effect());
    } else {
        // With no sound known, only the list entry changes. No effect is recorded, so this adds
        // nothing that a later rename could write back.
        const PCMLibraryPreset entry{bank, program, name, source.algorithmName};
        libraryScans_.presets().modify([&](auto& presets) {
            auto found = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
                return p.bank == bank && p.program == program;
            });
            if (found != presets.end())
                *found = entry;
            else
                presets.push_back(entry);
        });
    }
    const std::string destination = PCMLibraryPreset::locationLabel(bank, program);
    libraryScans_.status().setIfChanged("Copied " + PCMLibraryPreset::locationLabel(source.bank, source.program) +
                                        " to " + destination + " " + name);
    setReadStatus("Stored " + destination + " " + name + " in PCM.");
    log("Stored " + destination + " " + name + " in PCM");
}

} // namespace ostrel
