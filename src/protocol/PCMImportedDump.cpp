/*
 * Gives an imported dump its two display texts, trying the single effect first with get_if and
 * otherwise taking the bank, the variant's only other alternative.
 */
#include "protocol/PCMImportedDump.h"

#include <fmt/format.h>

namespace ostrel {

std::string PCMImportedDump::name() const
{
    if (const auto* single = std::get_if<PCMSingleEffectDump>(&dump))
        return single->effect.name;
    const auto& bank = std::get<PCMEffectBankDump>(dump);
    return bank.bankLabel.empty() ? fmt::format("Effect Bank {}", bank.bank) : bank.bankLabel;
}

std::string PCMImportedDump::location() const
{
    if (const auto* single = std::get_if<PCMSingleEffectDump>(&dump)) {
        // The edit buffer goes first, so its bank and program numbers are not shown.
        if (single->isCurrentEditBuffer())
            return "Current Edit Buffer";
        return fmt::format("Bank {} \u00b7 Program {}", single->bank, single->program);
    }
    return fmt::format("Bank {} \u00b7 50 programs", std::get<PCMEffectBankDump>(dump).bank);
}

} // namespace ostrel
