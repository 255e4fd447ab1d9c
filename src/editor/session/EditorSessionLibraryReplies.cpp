#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace ostrel {
namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

void EditorSession::handleSystemConfigurationReply(const PCMSystemConfiguration& reply,
                                                   const ReceivedSysExCorrelation& correlation)
{
    auto& l = library;
    if (!l.libraryToken) {
        log("Received system configuration");
        return;
    }
    if (correlation.libraryTokenAtArrival != l.libraryToken) {
        log("Ignored a System Configuration which arrived before the active Library read");
        return;
    }
    // The Library asks in the PCM 90 form, which both models answer.
    const bool owned = reply.header.product == PCMProductID::pcm90 && l.libraryReadDeviceID &&
                       transport->selectedSourceID() == l.libraryReadSourceID &&
                       transport->selectedDestinationID() == l.libraryReadDestinationID &&
                       deviceIDsAgree(*l.libraryReadDeviceID, reply.header.deviceID);
    if (!owned) {
        log("Ignored System Configuration from another product/Device ID");
        return;
    }
    std::map<uint8_t, PCMLibraryBank> banks;
    for (const auto& bank : PCMLibraryBank::all())
        banks[bank.id] = bank;
    for (const auto& bank : logicalConfigurationBanks(reply.banks, reply.header))
        banks[bank.id] = bank;
    std::vector<PCMLibraryBank> merged;
    for (const auto& [id, bank] : banks)
        merged.push_back(bank);
    handleLibrarySystemConfiguration(*l.libraryToken, merged);
}

void EditorSession::handleEffectInformationReply(const PCMEffectInformation& reply,
                                                 const ReceivedSysExCorrelation& correlation)
{
    auto& l = library;
    const uint8_t bank = logicalBankOfReply(reply.header.product, reply.bank);
    const std::string slot = fmt::format("{}:{}", bank, reply.program);
    // A cached register effect whose name the device contradicts is no longer what the slot holds.
    if (bank == 9 || bank == 10) {
        if (auto it = l.bankDumpEffects.find(slot);
            it != l.bankDumpEffects.end() && trimmed(it->second.name) != trimmed(reply.programName))
            l.bankDumpEffects.erase(it);
    }
    const bool scanning = l.isScanningLibrary;
    if (scanning) {
        const bool owned = l.libraryToken && correlation.libraryTokenAtArrival == l.libraryToken &&
                           l.libraryRequestedPresetIDs.count(slot) && reply.header.product == PCMProductID::pcm91 &&
                           l.libraryReadDeviceID && deviceIDsAgree(*l.libraryReadDeviceID, reply.header.deviceID);
        if (!owned) {
            log("Ignored Effect Information outside the active Library request set");
            return;
        }
    }
    auto presets = l.libraryPresets.get();
    const PCMLibraryPreset preset{bank, reply.program, reply.programName, reply.algorithmName};
    if (const auto index = presetNameInList(presets, bank, reply.program)) {
        presets[*index] = preset;
    } else {
        presets.push_back(preset);
        std::stable_sort(presets.begin(), presets.end(), libraryOrderPrecedes);
    }
    l.libraryPresets.setIfChanged(std::move(presets));
    if (scanning) {
        l.libraryConfirmedIDs.insert(slot);
        l.libraryStatus.setIfChanged(
            fmt::format("550 slots shown · {} confirmed from VOR 91", l.libraryConfirmedIDs.size()));
        return;
    }
    if (l.registerNameProbe && l.registerNameProbe->id == slot) {
        applyRegisterNameProbeReply(slot, "\"" + reply.programName + "\"");
        return;
    }
    l.libraryStatus.setIfChanged(fmt::format("550 slots · {} confirmed from VOR 91", l.libraryConfirmedIDs.size()));
}

} // namespace ostrel
