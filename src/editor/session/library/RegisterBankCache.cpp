/*
 * Keeps what is known of the device's registers in three forms: whole banks in received_, single
 * sounds by slot ID in dumped_, and the rows of the library list. A dump from the device fills all
 * three and is dated and saved to a file, from which a later session restores them. Single stores
 * and renames are carried into the first two, so they stand for the device without another dump. A
 * change to received_ is followed by a refresh of the offline registers, whose awaited slots are
 * compared with it.
 */
#include "editor/session/library/RegisterBankCache.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/documents/DocumentError.h"
#include "editor/documents/PersistedRegisterBankCache.h"
#include "editor/session/core/RegisterStorageForm.h"
#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "platform/FileIO.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

// Whole R0/R1 banks from the device: a dump is taken whenever it completes, requested or not;
// one that answers the bank read keeps the slots this session stored after the request.

namespace ostrel {
namespace {

// The key of dumped_. It has to equal the id() of the list entries, which is why it is taken from
// a preset with empty name and algorithm and not formatted here.
std::string slotID(uint8_t bank, uint8_t program)
{
    return PCMLibraryPreset{bank, program, {}, {}}.id();
}

// Text of nothing but blanks gives an empty string. For " Hall  " the first kept character is at 1
// and the last at 4, so 4 - 1 + 1 = 4 characters remain.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

RegisterBankCache::RegisterBankCache(SessionContext& context, LibraryHost& host, LibraryScans& scans,
                                     RegisterBankReads& reads, const RegisterStore& store,
                                     OfflineRegisters& offlineRegisters, ObservableObject& owner)
    : context_(context), host_(host), scans_(scans), reads_(reads), store_(store), offlineRegisters_(offlineRegisters),
      dumpDates_(owner, {})
{
}

std::string RegisterBankCache::dumpDateText(TimePoint time)
{
    const std::time_t seconds = toTimeT(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char buffer[64];
    // Local time; %e pads a one-digit day with a blank. If the text did not fit, the length would
    // be 0 and the result empty.
    const size_t length = std::strftime(buffer, sizeof buffer, "%b %e, %Y %H:%M", &parts);
    return std::string(buffer, length);
}

std::optional<PCMEffect> RegisterBankCache::dumpedEffect(uint8_t bank, uint8_t program) const
{
    return dumpedEffect(slotID(bank, program));
}

std::optional<PCMEffect> RegisterBankCache::dumpedEffect(const std::string& slot) const
{
    const auto it = dumped_.find(slot);
    return it == dumped_.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
}

bool RegisterBankCache::hasDumpedRegisterEffect(uint8_t bank, uint8_t program) const
{
    return isRegisterBank(bank) && dumped_.count(slotID(bank, program)) > 0;
}

// Reads dumpDates_, so banks that were filled without a date show as having no saved dump.
std::string RegisterBankCache::lastMIDIDumpText() const
{
    return "Last successful MIDI dump — " + bankDateText(9) + " · " + bankDateText(10);
}

std::string RegisterBankCache::bankDateText(uint8_t bank, const std::function<std::string(TimePoint)>& formatDate) const
{
    const std::string text = "R" + std::to_string(int(bank) - 9);
    if (const auto it = dumpDates_.get().find(bank); it != dumpDates_.get().end())
        return text + ": " + formatDate(it->second);
    return text + ": no saved dump";
}

// ---- Whole banks

void RegisterBankCache::acceptEffectBankDump(const PCMEffectBankDump& dump, bool fromDevice,
                                             const std::optional<UUID>& tokenAtArrival)
{
    // The label decides before the bank number does, and in either case of letters. The unsigned
    // char matters: toupper is undefined for negative values.
    std::string upperLabel = dump.bankLabel;
    std::transform(upperLabel.begin(), upperLabel.end(), upperLabel.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    uint8_t bank = dump.bank;
    if (upperLabel.find("R0") != std::string::npos)
        bank = 9;
    else if (upperLabel.find("R1") != std::string::npos)
        bank = 10;
    else if (dump.header.product == PCMProductID::pcm90 && (dump.bank == 5 || dump.bank == 6))
        bank = uint8_t(dump.bank + 4);

    // The dump that answers the bank read ends it.
    const auto answer = fromDevice ? reads_.takeDump(dump.header, dump.bank, bank, tokenAtArrival) : std::nullopt;
    host_.adoptDumpSender(dump.header);

    // A copy, since slots may be replaced below while the dump itself stays as it arrived.
    std::vector<PCMEffect> effects = dump.effects;
    // Only an answer carries the store generation of its request, so only here can later stores be
    // told from earlier ones. If program 12 was stored while the dump was on its way, the dump's
    // slot 12 gives way to the one in received_, logged as 1.2.
    if (answer) {
        const auto received = received_.find(bank);
        if (received != received_.end()) {
            std::vector<std::string> kept;
            // The slot must exist in both banks, or there is nothing to copy from or to.
            for (const uint8_t program : store_.programsStoredSince(bank, answer->storeGenerationAtRequest)) {
                if (program >= effects.size() || program >= received->second.effects.size())
                    continue;
                // Stored by this session after the request: the dump is older than the slot.
                effects[program] = received->second.effects[program];
                kept.push_back(fmt::format("R{} {}.{}", bank - 9, program / 10, program % 10));
            }
            if (!kept.empty()) {
                std::string list;
                for (size_t i = 0; i < kept.size(); ++i)
                    list += (i ? ", " : "") + kept[i];
                context_.log(fmt::format(
                    "Preserved {} confirmed post-request Store slot(s) while accepting a late bank dump: {}",
                    kept.size(), list));
            }
        }
    }

    // Other banks go into the library list but not into received_, which the offline comparison
    // and the backups read. The refresh has to follow the assignment.
    if (bank == 9 || bank == 10) {
        received_[bank] = PCM91SnapshotBank{bank, dump.bankLabel, dump.rowLabels, effects};
        offlineRegisters_.refreshAwaitingSend();
    }
    installRegisterBankInLibrary(bank, effects);
    // Counted over the same slots the list installs, so effects beyond them do not raise the
    // number in the status.
    int count = 0;
    for (const auto& slot : registerSlotEffects(effects))
        count += slot.isValid();
    // Dumps that did not come from the device are neither dated nor saved. The saved bank is the
    // merged one, with the slots kept above.
    if (fromDevice && (bank == 9 || bank == 10)) {
        const TimePoint now = context_.date();
        dumpDates_.modify([&](auto& dates) { dates[bank] = now; });
        writeRegisterBankCache(received_.at(bank), now);
    }
    context_.refreshSnapshotStatus();
    scans_.status().setIfChanged(
        fmt::format("Loaded {} · {} presets from VOR 91 bank dump", PCMLibraryPreset::bankLabel(bank), count));
    context_.log(fmt::format("Received {} bank {}, product {:02X}, with {} effects", dump.bankLabel, dump.bank,
                             rawValue(dump.header.product), dump.effects.size()));
    // Runs after received_, the list and the file are up to date, because a waiting caller reads
    // them: Send R0/R1 writes its backup from received_. The next read of the chain starts after
    // that.
    if (answer && answer->completion)
        answer->completion(true);
    if (answer)
        reads_.continueChain();
}

// Replaces the bank's rows in the library list and its sounds in dumped_. Rows are found by bank
// and program, so a repeated dump updates them and adds no duplicates.
void RegisterBankCache::installRegisterBankInLibrary(uint8_t logicalBank, std::span<const PCMEffect> effects)
{
    const auto& banks = scans_.banks().get();
    // A bank the list does not know yet is added with its 50 slots and sorted in by id.
    if (std::none_of(banks.begin(), banks.end(), [&](const PCMLibraryBank& b) { return b.id == logicalBank; })) {
        auto updated = banks;
        updated.push_back({logicalBank, 50, false});
        std::stable_sort(updated.begin(), updated.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        scans_.banks() = std::move(updated);
    }
    // The changes are made on a copy and published once at the end, so observers do not see a
    // half-filled bank.
    auto presets = scans_.presets().get();
    // A register bank has 50 slots; whatever a damaged record carries beyond them has no place.
    const auto slots = registerSlotEffects(effects);
    for (size_t program = 0; program < slots.size(); ++program) {
        const PCMEffect& slot = slots[program];
        PCMLibraryPreset entry{logicalBank, uint8_t(program), {}, ParameterCatalog::algorithmName(slot.algorithmID)};
        // An empty slot keeps its row but loses its sound, so a former sound cannot be opened or
        // saved from it.
        if (!slot.isValid()) {
            dumped_.erase(entry.id());
            entry.name = "Empty register";
        } else {
            dumped_[entry.id()] = slot;
            entry.name = slot.name;
        }
        auto it = std::find_if(presets.begin(), presets.end(), [&](const PCMLibraryPreset& p) {
            return p.bank == entry.bank && p.program == entry.program;
        });
        if (it != presets.end())
            *it = entry;
        else
            presets.push_back(entry);
    }
    std::stable_sort(presets.begin(), presets.end(), libraryOrderPrecedes);
    scans_.presets() = std::move(presets);
}

// Takes over banks that carry no dump dates, so the dates are cleared with the sounds. The saved
// cache file is not touched.
void RegisterBankCache::replaceReceivedBanks(const std::vector<PCM91SnapshotBank>& banks)
{
    dumped_.clear();
    dumpDates_.setIfChanged({});
    received_.clear();
    for (const auto& bank : banks)
        received_.emplace(bank.logicalBank, bank);
    offlineRegisters_.refreshAwaitingSend();
    for (const auto& bank : banks)
        installRegisterBankInLibrary(bank.logicalBank, bank.effects);
    context_.refreshSnapshotStatus();
}

// Tells three outcomes apart: a value, nothing with an empty `problem` when there is no file, and
// nothing with a text when the file is there but cannot be read or decoded. Callers must look at
// `problem` before they treat nothing as a fresh start.
std::optional<PersistedRegisterBankCache> RegisterBankCache::readCacheFile(const std::filesystem::path& file,
                                                                           std::string& problem)
{
    // Callers test this text for failure, so one left from an earlier read must not remain.
    problem.clear();
    std::error_code readError;
    const auto bytes = readFileBytes(file, readError, maximumFileBytes);
    if (!bytes) {
        if (!nothingAt(file, readError))
            problem =
                fmt::format("The file “{}” couldn’t be opened: {}.", file.filename().string(), readError.message());
        return std::nullopt;
    }
    try {
        return PersistedRegisterBankCache::decodeDumps(*bytes);
    } catch (const std::exception& error) {
        problem = error.what();
        return std::nullopt;
    }
}

// True means the path is free and a new cache may be written there; on false the caller has to
// leave the file alone.
bool RegisterBankCache::keepDamagedCache(const std::filesystem::path& file, const std::string& problem)
{
    // The dumps may be the only copy of a device's registers: kept aside, never written over.
    std::error_code moveError;
    const auto aside = moveAside(
        file, [&](int number) { return asideFileName(file, "damaged", number); }, moveError);
    std::string kept;
    if (aside) {
        context_.log(fmt::format("Kept the unreadable R0/R1 dump cache as “{}”", aside->string()));
        kept = fmt::format("The file was kept as “{}”.", aside->string());
    } else {
        context_.log(fmt::format("The unreadable R0/R1 dump cache could not be moved aside ({}); it is left as it is "
                                 "and new dumps are not remembered",
                                 moveError.message()));
        kept = fmt::format("The file could not be moved aside ({}), so it is left as it is and new R0/R1 dumps will "
                           "not be remembered.",
                           moveError.message());
    }
    // Beside a damaged session file the window tells both. A cache that stays in place is met
    // again by every later dump: the window tells it once.
    if (aside || !toldStuckCache_)
        context_.addError("The saved R0/R1 dumps could not be restored: " + problem + " " + kept);
    // Set after the window was told. The first failed move shows the message and sets this; a
    // second one finds it set and goes to the log alone. A successful move is told in any case.
    toldStuckCache_ = toldStuckCache_ || !aside;
    return aside.has_value();
}

// The file holds the dumps of both banks, so it is read and updated, not simply overwritten: a new
// R1 dump must not cost the saved R0. Without a path nothing is remembered.
void RegisterBankCache::writeRegisterBankCache(const PCM91SnapshotBank& bank, TimePoint dumpedAt)
{
    const auto& file = savedCopyFile_;
    if (!file)
        return;
    std::string problem;
    const auto previous = readCacheFile(*file, problem);
    // An unreadable cache counts as none, once it is out of the way.
    if (!problem.empty() && !keepDamagedCache(*file, problem))
        return;
    try {
        const auto updated = PersistedRegisterBankCache::updating(previous, bank, dumpedAt);
        // The folder has to exist before the file can be written; both errors end in the same log
        // line.
        auto error = createPrivateFolders(file->parent_path());
        if (!error)
            error = context_.writeFile(*file, updated.encoded());
        if (error)
            throw DocumentError::fileWrite(file->filename().string(), error);
    } catch (const std::exception& error) {
        context_.log(std::string("Could not remember the R0/R1 dump: ") + error.what());
    }
}

// Follows the same steps as a dump from the device, but takes the dates from the file and does not
// write it again.
void RegisterBankCache::restoreRegisterBankCache()
{
    const auto& file = savedCopyFile_;
    if (!file)
        return;
    removeStaleTemporaryFiles(*file, abandonedTemporaryFileAge);
    std::string problem;
    const auto read = readCacheFile(*file, problem);
    // Nothing has been filled in yet at this point, so a damaged file leaves the banks as they
    // were.
    if (!problem.empty()) {
        context_.log("Could not restore saved R0/R1 dumps: " + problem);
        keepDamagedCache(*file, problem);
        return;
    }
    if (!read || read->banks.empty())
        return;
    const auto& cache = *read;
    for (const auto& dump : cache.banks) {
        // Stored before the refresh, which compares the offline slots with it.
        received_[dump.logicalBank] = dump.bank;
        offlineRegisters_.refreshAwaitingSend();
        dumpDates_.modify([&](auto& dates) { dates[dump.logicalBank] = dump.dumpedAt; });
        installRegisterBankInLibrary(dump.logicalBank, dump.bank.effects);
    }
    context_.refreshSnapshotStatus();
    // Must come after the loop, because the text reads the dates set there.
    scans_.status() = "Restored saved R0/R1 names · " + lastMIDIDumpText();
    context_.log("Restored " + std::to_string(cache.banks.size()) + " register bank dump(s) from local cache");
}

// ---- Single slots

void RegisterBankCache::slotWritten(uint8_t bank, uint8_t program, const PCMEffect& written)
{
    // dumped_ gets the form normalized for register storage, received_ the effect as written; the
    // latter is what differsFromPCM compares with the offline slot.
    dumped_[slotID(bank, program)] = normalizedForRegisterStorage(written);
    mirrorWrittenRegisterEffect(bank, program, written);
}

void RegisterBankCache::slotRenamed(uint8_t bank, uint8_t program, const std::string& name)
{
    // A slot whose sound is unknown is passed over, since there is nothing to carry the new name.
    // Otherwise the whole renamed sound goes into received_ too.
    if (auto it = dumped_.find(slotID(bank, program)); it != dumped_.end()) {
        it->second.name = name;
        mirrorWrittenRegisterEffect(bank, program, it->second);
    }
}

void RegisterBankCache::mirrorWrittenRegisterEffect(uint8_t bank, uint8_t program, const PCMEffect& written)
{
    // Other banks have no entry in received_, and a register bank ends at program 49.
    if ((bank != 9 && bank != 10) || program >= 50)
        return;
    auto it = received_.find(bank);
    // A store may come before any dump. The bank is then made up of 50 empty registers, of which
    // this one is filled.
    if (it == received_.end())
        it = received_
                 .emplace(bank, PCM91SnapshotBank{bank,
                                                  fmt::format("R{}", int(bank) - 9),
                                                  {"0", "1", "2", "3", "4"},
                                                  std::vector<PCMEffect>(50, PCMEffect::emptyRegister())})
                 .first;
    auto& effects = it->second.effects;
    // A received bank may be shorter: with 30 effects, writing program 42 would index past the end
    // without this.
    if (effects.size() < 50)
        effects.resize(50, PCMEffect::emptyRegister());
    effects[program] = written;
    offlineRegisters_.refreshAwaitingSend();
    context_.refreshSnapshotStatus();
}

// Gives the bank the present time and saves it. The bank must already be in received_, because
// at() throws for a missing key.
void RegisterBankCache::renewReceivedBank(uint8_t bank)
{
    const TimePoint now = context_.date();
    dumpDates_.modify([&](auto& dates) { dates[bank] = now; });
    writeRegisterBankCache(received_.at(bank), now);
}

// Drops a sound whose name no longer matches the device's, blanks around it aside: "Hall " and
// "Hall" agree, "Hall" and "Room" do not. The bank in received_ stays as it is.
void RegisterBankCache::forgetContradictedEffect(const std::string& slotID, const std::string& deviceName)
{
    if (auto it = dumped_.find(slotID); it != dumped_.end() && trimmed(it->second.name) != trimmed(deviceName))
        dumped_.erase(it);
}

// Works from dumped_ without asking the device, so the slot must have arrived by dump, store or
// restore. Both refusals show their reason and return nothing.
std::optional<PresetFileDocument> RegisterBankCache::presetFileDocument(uint8_t bank, uint8_t program)
{
    if (!isRegisterBank(bank)) {
        context_.showError("Preset files can be saved directly from the R0/R1 register banks. Open a factory preset "
                           "in the editor first if you want to save it as a file.");
        return std::nullopt;
    }
    const auto found = dumped_.find(PCMLibraryPreset{bank, program, {}, {}}.id());
    if (found == dumped_.end()) {
        context_.showError("Send the complete " + PCMLibraryPreset::bankLabel(bank) +
                           " bank dump from the PCM before saving this register preset as a file.");
        return std::nullopt;
    }
    // Read once, so that the document's two times are equal.
    const TimePoint now = context_.date();
    return PresetFileDocument{PCM91PresetDocument{1, now, now, context_.sourceProduct(), found->second}};
}

} // namespace ostrel
