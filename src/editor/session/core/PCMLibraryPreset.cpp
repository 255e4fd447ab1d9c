/*
 * Builds the Library's slot lists and labels and looks slots up by bank and program. The factory
 * catalogue is put together bank by bank from the name and category lists and then kept in a
 * static, as are the register placeholders. builtInFactoryPreset and validatedPresetLocation
 * answer from that catalogue.
 */
#include "editor/session/core/PCMLibraryPreset.h"

#include "editor/session/core/PCMLibraryBank.h"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

namespace ostrel {

std::string PCMLibraryPreset::id() const
{
    return fmt::format("{}:{}", bank, program);
}

std::string PCMLibraryPreset::bankLabel(uint8_t bank)
{
    // The ranges are tested in rising order, so each test relies on the ones before it: bank 10
    // gives R1, bank 12 gives X1 and bank 16 gives C0.
    if (bank < 9)
        return fmt::format("P{}", bank);
    if (bank < 11)
        return fmt::format("R{}", bank - 9);
    if (bank < 16)
        return fmt::format("X{}", bank - 11);
    return fmt::format("C{}", bank - 16);
}

std::string PCMLibraryPreset::locationLabel(uint8_t bank, uint8_t program)
{
    // Programs are shown in tens and units, both from zero: program 7 reads 0.7 and program 49
    // reads 4.9.
    return fmt::format("{} {}.{}", bankLabel(bank), program / 10, program % 10);
}

std::vector<PCMLibraryPreset> PCMLibraryPreset::factoryPresets(int bankIndex, uint8_t bank)
{
    // at() throws std::out_of_range for a bank index the lists do not have, a negative one
    // included.
    const auto& names = factoryNameLists().at(size_t(bankIndex));
    const auto& category = factoryCategoryNames().at(size_t(bankIndex));
    std::vector<PCMLibraryPreset> result;
    result.reserve(names.size());
    for (size_t program = 0; program < names.size(); ++program)
        result.push_back({bank, uint8_t(program), names[program], category});
    return result;
}

const std::vector<PCMLibraryPreset>& PCMLibraryPreset::builtInFactoryPresets()
{
    static const std::vector<PCMLibraryPreset> presets = [] {
        std::vector<PCMLibraryPreset> result;
        const auto& ids = PCMLibraryBank::allIDs();
        // Only the first nine ids are factory banks; the register banks after them have no entry
        // in the name lists.
        const size_t factoryBanks = std::min<size_t>(ids.size(), 9);
        for (size_t k = 0; k < factoryBanks; ++k) {
            auto bank = factoryPresets(int(k), ids[k]);
            result.insert(result.end(), bank.begin(), bank.end());
        }
        return result;
    }();
    return presets;
}

const std::vector<PCMLibraryPreset>& PCMLibraryPreset::registerPlaceholders()
{
    static const std::vector<PCMLibraryPreset> placeholders = [] {
        std::vector<PCMLibraryPreset> result;
        for (uint8_t bank : {uint8_t(9), uint8_t(10)})
            for (uint8_t program = 0; program < 50; ++program)
                result.push_back({bank, program, "Register slot", "User register"});
        return result;
    }();
    return placeholders;
}

std::optional<PCMLibraryPreset> PCMLibraryPreset::builtInFactoryPreset(uint8_t bank, uint8_t program)
{
    for (const auto& preset : builtInFactoryPresets())
        if (preset.bank == bank && preset.program == program)
            return preset;
    return std::nullopt;
}

std::optional<PCMLibraryPreset> validatedPresetLocation(const PCMLibraryPreset& preset, bool allowRegisters)
{
    if (preset.program > 49)
        return std::nullopt;
    // With registers allowed, a factory bank gives none. A register slot is returned as passed in,
    // with its own name.
    if (allowRegisters)
        return isRegisterBank(preset.bank) ? std::optional(preset) : std::nullopt;
    if (preset.bank > 8)
        return std::nullopt;
    // Returns the catalogue's entry, so the name and algorithm name passed in are replaced by the
    // built-in ones.
    return PCMLibraryPreset::builtInFactoryPreset(preset.bank, preset.program);
}

std::optional<size_t> presetNameInList(const std::vector<PCMLibraryPreset>& presets, uint8_t bank, uint8_t program)
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].bank == bank && presets[i].program == program)
            return i;
    return std::nullopt;
}

bool libraryOrderPrecedes(const PCMLibraryPreset& a, const PCMLibraryPreset& b)
{
    // Names take no part, so two entries for one slot count as equal in order.
    return std::tie(a.bank, a.program) < std::tie(b.bank, b.program);
}

} // namespace ostrel
