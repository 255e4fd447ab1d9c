/*
 * Translates device replies from wire numbering to Library banks and passes each to the scan or to
 * the name probe that waits for it. It keeps no state between replies; the read token is handed on
 * unchanged for the scan to judge.
 */
#include "editor/session/library/LibraryReplies.h"

#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterNameProbes.h"

#include <algorithm>
#include <map>

namespace ostrel {

LibraryReplies::LibraryReplies(LibraryScans& scans, RegisterNameProbes& probes, RegisterBankCache& cache)
    : scans_(scans), probes_(probes), cache_(cache)
{
}

// For a PCM 90, wire bank 5 becomes 9 and 6 becomes 10; a PCM 91 reply with bank 5 stays 5.
uint8_t LibraryReplies::logicalBank(PCMProductID product, uint8_t wireBank)
{
    if (product == PCMProductID::pcm90 && (wireBank == 5 || wireBank == 6))
        return uint8_t(wireBank + 4);
    return wireBank;
}

std::vector<PCMLibraryBank> LibraryReplies::configurationBanks(const std::vector<PCMSystemConfiguration::Bank>& banks,
                                                               const PCMSysExHeader& header)
{
    std::vector<PCMLibraryBank> result;
    // A bank reporting 64 programs is cut to 50, while one reporting 20 keeps 20.
    for (const auto& bank : banks)
        result.push_back(
            {logicalBank(header.product, bank.id), int(std::min<uint8_t>(bank.programCount, 50)), bank.isReadOnly});
    return result;
}

void LibraryReplies::systemConfigurationArrived(const PCMSystemConfiguration& reply,
                                                const std::optional<UUID>& readToken)
{
    std::map<uint8_t, PCMLibraryBank> banks;
    for (const auto& bank : PCMLibraryBank::all())
        banks[bank.id] = bank;
    // Written second, so a reported bank replaces the built-in one with the same id and an
    // unreported bank keeps its built-in entry. The map leaves one entry per id, in ascending
    // order.
    for (const auto& bank : configurationBanks(reply.banks, reply.header))
        banks[bank.id] = bank;
    std::vector<PCMLibraryBank> merged;
    for (const auto& [id, bank] : banks)
        merged.push_back(bank);
    scans_.systemConfigurationArrived(merged, reply.header, readToken);
}

void LibraryReplies::effectInformationArrived(const PCMEffectInformation& reply, const std::optional<UUID>& readToken)
{
    const uint8_t bank = logicalBank(reply.header.product, reply.bank);
    const PCMLibraryPreset preset{bank, reply.program, reply.programName, reply.algorithmName};
    const std::string slot = preset.id();
    // Runs ahead of both routes below, so a stale cached register is dropped whoever takes the
    // reply.
    if (bank == 9 || bank == 10)
        cache_.forgetContradictedEffect(slot, reply.programName);
    // The name is listed before the probe is told, so whatever the probe then starts finds it
    // there. During a scan even an awaited slot goes to the scan.
    if (!scans_.isScanning() && probes_.awaits(slot)) {
        scans_.putPreset(preset);
        probes_.answered(slot, "\"" + reply.programName + "\"");
        return;
    }
    scans_.effectInformationArrived(preset, reply.header, readToken);
}

} // namespace ostrel
