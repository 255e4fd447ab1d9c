/*
 * Turns two kinds of device reply, the system configuration and the information on one effect,
 * into Library values and passes them to libraryScans_ with the token noted on arrival. Bank
 * numbers are first translated to logical ones using the reply's header.
 */
#include "editor/session/EditorSession.h"

#include <map>

namespace ostrel {

void EditorSession::handleSystemConfigurationReply(const PCMSystemConfiguration& reply,
                                                   const ReceivedSysExCorrelation& correlation)
{
    // Built-in banks go in first and reported ones replace those with the same id, so a bank the
    // device leaves out stays listed. The map also yields them in ascending id order.
    std::map<uint8_t, PCMLibraryBank> banks;
    for (const auto& bank : PCMLibraryBank::all())
        banks[bank.id] = bank;
    for (const auto& bank : logicalConfigurationBanks(reply.banks, reply.header))
        banks[bank.id] = bank;
    std::vector<PCMLibraryBank> merged;
    for (const auto& [id, bank] : banks)
        merged.push_back(bank);
    libraryScans_.systemConfigurationArrived(merged, reply.header, correlation.libraryTokenAtArrival);
}

void EditorSession::handleEffectInformationReply(const PCMEffectInformation& reply,
                                                 const ReceivedSysExCorrelation& correlation)
{
    auto& l = library;
    const uint8_t bank = logicalBankOfReply(reply.header.product, reply.bank);
    const PCMLibraryPreset preset{bank, reply.program, reply.programName, reply.algorithmName};
    const std::string slot = preset.id();
    // A cached register effect whose name the device contradicts is no longer what the slot holds.
    if (bank == 9 || bank == 10)
        registerBankCache_.forgetContradictedEffect(slot, reply.programName);
    // A name probe takes the answer only outside a scan; during a scan the reply goes to the scan
    // even if a probe awaits that slot.
    if (!libraryScans_.isScanning() && nameProbes_.awaits(slot)) {
        libraryScans_.putPreset(preset);
        nameProbes_.answered(slot, "\"" + reply.programName + "\"");
        return;
    }
    libraryScans_.effectInformationArrived(preset, reply.header, correlation.libraryTokenAtArrival);
}

} // namespace ostrel
