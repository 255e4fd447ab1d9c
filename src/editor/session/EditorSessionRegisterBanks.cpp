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
    const size_t length = std::strftime(buffer, sizeof buffer, "%b %e, %Y %H:%M", &parts);
    return std::string(buffer, length);
}

bool isFileMissing(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory;
}

} // namespace

std::error_code EditorSession::writeFile(const fs::path& file, std::span<const uint8_t> bytes) const
{
    return environment_.fileWriter ? environment_.fileWriter(file, bytes) : writeFileAtomically(file, bytes);
}

void EditorSession::writeRegisterBankCache(const PCM91SnapshotBank& bank, TimePoint dumpedAt)
{
    const auto& url = persistence.persistedRegisterBankCacheURL;
    if (!url)
        return;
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
        auto error = createPrivateFolders(url->parent_path());
        if (!error)
            error = writeFile(*url, updated.encoded());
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
    if (cache.banks.empty())
        return;
    for (const auto& dump : cache.banks) {
        library.receivedRegisterBanks[dump.logicalBank] = dump.bank;
        refreshOfflineSlotsAwaitingSend();
        library.registerBankDumpDates.modify([&](auto& dates) { dates[dump.logicalBank] = dump.dumpedAt; });
        installRegisterBankInLibrary(dump.logicalBank, dump.bank.effects);
    }
    refreshSnapshotStatus();
    libraryScans_.status() = "Restored saved R0/R1 names · " + lastMIDIDumpText();
    log("Restored " + std::to_string(cache.banks.size()) + " register bank dump(s) from local cache");
}

void EditorSession::installRegisterBankInLibrary(uint8_t logicalBank, std::span<const PCMEffect> effects)
{
    const auto& banks = libraryScans_.banks().get();
    if (std::none_of(banks.begin(), banks.end(), [&](const PCMLibraryBank& b) { return b.id == logicalBank; })) {
        auto updated = banks;
        updated.push_back({logicalBank, 50, false});
        std::stable_sort(updated.begin(), updated.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        libraryScans_.banks() = std::move(updated);
    }
    auto presets = libraryScans_.presets().get();
    // A register bank has 50 slots; whatever a damaged record carries beyond them has no place.
    const auto slots = registerSlotEffects(effects);
    for (size_t program = 0; program < slots.size(); ++program) {
        const PCMEffect& slot = slots[program];
        PCMLibraryPreset entry{logicalBank, uint8_t(program), {}, ParameterCatalog::algorithmName(slot.algorithmID)};
        if (!slot.isValid()) {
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
    std::stable_sort(presets.begin(), presets.end(), libraryOrderPrecedes);
    libraryScans_.presets() = std::move(presets);
}

std::string EditorSession::lastMIDIDumpText() const
{
    return "Last successful MIDI dump — " + registerBankDumpDateText(9, dumpDateText) + " · " +
           registerBankDumpDateText(10, dumpDateText);
}

bool EditorSession::offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const
{
    const auto& offline = library.offlineRegisterBanks.get();
    if ((bank != 9 && bank != 10) || offline.empty())
        return false;
    auto slotEffect = [program](const std::map<uint8_t, PCM91SnapshotBank>& banks,
                                uint8_t number) -> std::optional<PCMEffect> {
        const auto it = banks.find(number);
        if (it == banks.end() || program >= it->second.effects.size() || !it->second.effects[program].isValid())
            return std::nullopt;
        return it->second.effects[program];
    };
    const auto mine = slotEffect(offline, bank);
    const auto pcm = slotEffect(library.receivedRegisterBanks, bank);
    if (!mine && !pcm)
        return false;
    if (!mine || !pcm)
        return true;
    if (mine->name != pcm->name)
        return true;
    if (normalizedForRegisterStorage(*mine) == normalizedForRegisterStorage(*pcm))
        return false;
    return comparableEffect(*mine) != comparableEffect(*pcm);
}

std::vector<uint8_t> EditorSession::offlineSlotsAwaitingSend(const std::vector<uint8_t>& programs, uint8_t bank) const
{
    std::vector<uint8_t> result;
    const auto& offline = library.offlineRegisterBanks.get();
    const auto it = offline.find(bank);
    if (it == offline.end())
        return result;
    for (uint8_t program : programs)
        if (program < it->second.effects.size() && it->second.effects[program].isValid() &&
            offlineSlotDiffersFromPCM(bank, program))
            result.push_back(program);
    return result;
}

void EditorSession::refreshOfflineSlotsAwaitingSend()
{
    std::vector<uint8_t> programs(50);
    for (uint8_t p = 0; p < 50; ++p)
        programs[p] = p;
    std::map<uint8_t, std::vector<uint8_t>> awaiting;
    for (uint8_t bank : {uint8_t(9), uint8_t(10)})
        if (auto slots = offlineSlotsAwaitingSend(programs, bank); !slots.empty())
            awaiting[bank] = std::move(slots);
    library.offlineSlotsAwaitingSend.setIfChanged(std::move(awaiting));
}

} // namespace ostrel
