/*
 * Keeps the R0/R1 register dumps on disk and puts them back into the library's lists. Saving
 * decodes the cache already there, merges in the new bank and writes the result. Restoring walks
 * the decoded dumps and passes each one's effects to installRegisterBankInLibrary, which rewrites
 * that bank's rows in the published bank and preset lists. Cache failures are logged rather than
 * thrown, so neither path interrupts its caller.
 */
#include "editor/session/EditorSession.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/documents/DocumentError.h"
#include "editor/documents/PersistedRegisterBankCache.h"
#include "editor/session/RegisterStorageForm.h"
#include "platform/FileIO.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

// Medium date and short time in the user's locale, as the Library shows a dump date.
std::string dumpDateText(TimePoint time)
{
    const std::time_t seconds = toTimeT(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char buffer[64];
    // The string is built from the returned length, so a text that did not fit the buffer would
    // give an empty string. A single-digit day is padded with a space by %e.
    const size_t length = std::strftime(buffer, sizeof buffer, "%b %e, %Y %H:%M", &parts);
    return std::string(buffer, length);
}

bool isFileMissing(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory;
}

} // namespace

// A writer supplied by the environment replaces the atomic write completely; either way the caller
// gets the error code and must check it.
std::error_code EditorSession::writeFile(const fs::path& file, std::span<const uint8_t> bytes) const
{
    return environment_.fileWriter ? environment_.fileWriter(file, bytes) : writeFileAtomically(file, bytes);
}

void EditorSession::writeRegisterBankCache(const PCM91SnapshotBank& bank, TimePoint dumpedAt)
{
    const auto& url = persistence.persistedRegisterBankCacheURL;
    if (!url)
        return;
    // Stays empty when the file is absent, cannot be read or does not decode; the update then
    // starts from the new bank alone.
    std::optional<PersistedRegisterBankCache> previous;
    std::error_code readError;
    if (auto bytes = readFileBytes(*url, readError)) {
        try {
            previous = PersistedRegisterBankCache::decodeDumps(*bytes);
        } catch (const std::exception&) {
            // An unreadable cache is replaced by one that holds the new bank.
        }
    }
    try {
        const auto updated = PersistedRegisterBankCache::updating(previous, bank, dumpedAt);
        // The folder has to exist before the write. If creating it fails, the write is skipped and
        // the same error is reported below.
        auto error = createPrivateFolders(url->parent_path());
        if (!error)
            error = writeFile(*url, updated.encoded());
        // Turning the error code into an exception lets encoding, folder and write failures share
        // one log line.
        if (error)
            throw DocumentError::fileWrite(url->filename().string(), error);
    } catch (const std::exception& error) {
        log(std::string("Could not remember the R0/R1 dump: ") + error.what());
    }
}

void EditorSession::restoreRegisterBankCache()
{
    const auto& url = persistence.persistedRegisterBankCacheURL;
    if (!url)
        return;
    PersistedRegisterBankCache cache;
    std::error_code readError;
    auto bytes = readFileBytes(*url, readError);
    // A missing file is the normal state before a dump has been saved, so it ends silently; a file
    // that exists but cannot be read goes on to be logged.
    if (!bytes && isFileMissing(readError))
        return;
    try {
        if (!bytes)
            throw DocumentError::fileReadCorrupt();
        cache = PersistedRegisterBankCache::decodeDumps(*bytes);
    } catch (const std::exception& error) {
        log(std::string("Could not restore saved R0/R1 dumps: ") + error.what());
        return;
    }
    // Without this return, an empty cache would still announce restored names in the status.
    if (cache.banks.empty())
        return;
    for (const auto& dump : cache.banks) {
        // Keyed by logical bank, so a later dump of the same bank in the cache replaces an earlier
        // one.
        library.receivedRegisterBanks[dump.logicalBank] = dump.bank;
        refreshOfflineSlotsAwaitingSend();
        library.registerBankDumpDates.modify([&](auto& dates) { dates[dump.logicalBank] = dump.dumpedAt; });
        installRegisterBankInLibrary(dump.logicalBank, dump.bank.effects);
    }
    refreshSnapshotStatus();
    libraryScans_.status() = "Restored saved R0/R1 names · " + lastMIDIDumpText();
    log("Restored " + std::to_string(cache.banks.size()) + " register bank dump(s) from local cache");
}

// Safe to repeat for the same bank: the bank row is added once, and slots are matched by bank and
// program, so a second dump overwrites rows instead of duplicating them.
void EditorSession::installRegisterBankInLibrary(uint8_t logicalBank, std::span<const PCMEffect> effects)
{
    const auto& banks = libraryScans_.banks().get();
    if (std::none_of(banks.begin(), banks.end(), [&](const PCMLibraryBank& b) { return b.id == logicalBank; })) {
        auto updated = banks;
        updated.push_back({logicalBank, 50, false});
        std::stable_sort(updated.begin(), updated.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        libraryScans_.banks() = std::move(updated);
    }
    // Edits a copy and assigns it once at the end, so observers do not see a half-installed bank.
    auto presets = libraryScans_.presets().get();
    // A register bank has 50 slots; whatever a damaged record carries beyond them has no place.
    const auto slots = registerSlotEffects(effects);
    for (size_t program = 0; program < slots.size(); ++program) {
        const PCMEffect& slot = slots[program];
        PCMLibraryPreset entry{logicalBank, uint8_t(program), {}, ParameterCatalog::algorithmName(slot.algorithmID)};
        if (!slot.isValid()) {
            // Drops the sound an earlier dump may have left in this slot; the row itself stays, so
            // the register is still listed.
            library.bankDumpEffects.erase(entry.id());
            entry.name = "Empty register";
        } else {
            library.bankDumpEffects[entry.id()] = slot;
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
    // New rows were appended at the end, so the list must be sorted again before it is published.
    std::stable_sort(presets.begin(), presets.end(), libraryOrderPrecedes);
    libraryScans_.presets() = std::move(presets);
}

std::string EditorSession::lastMIDIDumpText() const
{
    return "Last successful MIDI dump — " + registerBankDumpDateText(9, dumpDateText) + " · " +
           registerBankDumpDateText(10, dumpDateText);
}

} // namespace ostrel
