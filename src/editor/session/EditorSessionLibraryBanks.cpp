/*
 * Takes in whole register banks and keeps the session's copy of them in step with its own writes.
 * A dump is first assigned to a bank, then merged with slots stored since the request, and only
 * then kept, shown in the library and cached, so all of these see the same merged effects. The
 * slot queries read the result, and mirrorWrittenRegisterEffect updates the kept bank after a
 * single write.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

// Whole R0/R1 banks from the device: a dump is taken whenever it completes, requested or not;
// one that answers the bank read keeps the slots this session stored after the request.

namespace ostrel {
namespace {

// Register banks are numbered from 9, so 9 gives R0 and 10 gives R1.
std::string registerBankLabel(uint8_t bank)
{
    return fmt::format("R{}", int(bank) - 9);
}

} // namespace

void EditorSession::acceptEffectBankDump(const PCMEffectBankDump& dump, bool fromDevice,
                                         const std::optional<UUID>& tokenAtArrival)
{
    auto& l = library;
    std::string upperLabel = dump.bankLabel;
    std::transform(upperLabel.begin(), upperLabel.end(), upperLabel.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    uint8_t bank = dump.bank;
    // The label decides first, in upper or lower case. Only without R0 or R1 in it does the number
    // count: banks 5 and 6 of a PCM90 dump become 9 and 10, and other numbers stay as they are.
    if (upperLabel.find("R0") != std::string::npos)
        bank = 9;
    else if (upperLabel.find("R1") != std::string::npos)
        bank = 10;
    else if (dump.header.product == PCMProductID::pcm90 && (dump.bank == 5 || dump.bank == 6))
        bank = uint8_t(dump.bank + 4);

    // The dump that answers the bank read ends it.
    const auto answer =
        fromDevice ? registerBanks_.takeDump(dump.header, dump.bank, bank, tokenAtArrival) : std::nullopt;

    if (edit.sourceProduct.get() != dump.header.product) {
        edit.sourceProduct = dump.header.product;
        sourceProductDidChange();
    }
    // Device ID 127 isn't taken over, as it doesn't single out one device.
    if (dump.header.deviceID < 127)
        setDeviceID(dump.header.deviceID);

    std::vector<PCMEffect> effects = dump.effects;
    // Only a dump that answers a request has a store generation to compare with; an unrequested
    // one is taken as it came.
    if (answer) {
        const uint64_t generation = answer->storeGenerationAtRequest;
        const auto received = l.receivedRegisterBanks.find(bank);
        if (received != l.receivedRegisterBanks.end()) {
            std::vector<std::string> kept;
            // A slot is kept only if both the dump and the earlier copy reach that far. Program 23
            // of bank 9 is logged as R0 2.3.
            for (const uint8_t program : registerStore_.programsStoredSince(bank, generation)) {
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
                log(fmt::format("Preserved {} confirmed post-request Store slot(s) while accepting a late bank dump: {}",
                                kept.size(), list));
            }
        }
    }

    // The merged effects are stored, not the raw dump, so a late dump can't bring back an older
    // slot.
    if (bank == 9 || bank == 10) {
        l.receivedRegisterBanks[bank] = PCM91SnapshotBank{bank, dump.bankLabel, dump.rowLabels, effects};
        refreshOfflineSlotsAwaitingSend();
    }
    installRegisterBankInLibrary(bank, effects);
    int count = 0;
    for (const auto& slot : registerSlotEffects(effects))
        count += slot.isValid();
    // Only a dump from the device gets a date and a cache entry. The lookup can't fail, since the
    // bank was stored just above.
    if (fromDevice && (bank == 9 || bank == 10)) {
        const TimePoint now = environment().wallClock();
        l.registerBankDumpDates.modify([&](auto& dates) { dates[bank] = now; });
        writeRegisterBankCache(l.receivedRegisterBanks.at(bank), now);
    }
    refreshSnapshotStatus();
    libraryScans_.status().setIfChanged(fmt::format("Loaded {} · {} presets from VOR 91 bank dump",
                                             PCMLibraryPreset::bankLabel(bank), count));
    log(fmt::format("Received {} bank {}, product {:02X}, with {} effects", dump.bankLabel, dump.bank,
                    rawValue(dump.header.product), dump.effects.size()));
    // The requester hears of success before the next bank read starts, and by then the library and
    // the cache are up to date.
    if (answer && answer->completion)
        answer->completion(true);
    if (answer)
        registerBanks_.continueChain();
}

// Offline, the answer comes from the offline registers; otherwise from the effects taken from bank
// dumps.
bool EditorSession::registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const
{
    if (!isRegisterBank(bank))
        return false;
    if (commands.offlineMode)
        return offlineRegisterEffect(bank, program).has_value();
    return library.bankDumpEffects.count(PCMLibraryPreset{bank, program, {}, {}}.id()) > 0;
}

// Unlike registerSlotHasDumpedEffect, this looks at the dumps even in offline mode.
bool EditorSession::hasDumpedRegisterEffect(uint8_t bank, uint8_t program) const
{
    return isRegisterBank(bank) && library.bankDumpEffects.count(PCMLibraryPreset{bank, program, {}, {}}.id()) > 0;
}

// Ignores banks other than 9 and 10 and programs from 50 up, as a register bank has 50 slots.
void EditorSession::mirrorWrittenRegisterEffect(uint8_t bank, uint8_t program, const PCMEffect& written)
{
    if ((bank != 9 && bank != 10) || program >= 50)
        return;
    auto& banks = library.receivedRegisterBanks;
    auto it = banks.find(bank);
    // With no dump received yet, a bank of 50 empty registers is made first, so the written effect
    // lands at its proper index.
    if (it == banks.end())
        it = banks
                 .emplace(bank, PCM91SnapshotBank{bank, registerBankLabel(bank), {"0", "1", "2", "3", "4"},
                                                  std::vector<PCMEffect>(50, PCMEffect::emptyRegister())})
                 .first;
    auto& effects = it->second.effects;
    // A shorter bank is filled up with empty registers; otherwise program 49 could lie past its
    // end.
    if (effects.size() < 50)
        effects.resize(50, PCMEffect::emptyRegister());
    effects[program] = written;
    refreshOfflineSlotsAwaitingSend();
    refreshSnapshotStatus();
}

} // namespace ostrel
