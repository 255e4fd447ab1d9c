#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One Library slot: logical banks 0-8 are the factory banks P0-P8, 9 is R0 and 10 is R1; 50
// programs each.
struct PCMLibraryPreset {
    uint8_t bank = 0;
    uint8_t program = 0;
    std::string name;
    std::string algorithmName;

    // "bank:program" in decimal; two slots are the same place when their ids are equal.
    std::string id() const;

    // "P0" to "P8", "R0", "R1"; banks 11-15 "X0" to "X4", from 16 on "C" and the bank minus 16.
    static std::string bankLabel(uint8_t bank);
    // The slot as the front panel counts it: P0 program 12 is "P0 1.2".
    static std::string locationLabel(uint8_t bank, uint8_t program);

    // The factory catalogue the program carries: 450 presets, P0 program 0 first, each named as
    // the device names it with its bank's category as algorithm name. Built once, any thread.
    static const std::vector<PCMLibraryPreset>& builtInFactoryPresets();
    // The 100 user register slots before anything was read: R0 programs 0-49, then R1.
    static const std::vector<PCMLibraryPreset>& registerPlaceholders();
    // The category of each factory bank, by bank index 0 to 8.
    static const std::vector<std::string>& factoryCategoryNames();
    // The factory names of each bank, by bank index 0 to 8 and program 0 to 49.
    static const std::vector<std::vector<std::string>>& factoryNameLists();
    // The 50 entries of factory bank index `bankIndex` (0-8), written with logical bank `bank`.
    static std::vector<PCMLibraryPreset> factoryPresets(int bankIndex, uint8_t bank);
    // The first built-in factory entry at that bank and program.
    static std::optional<PCMLibraryPreset> builtInFactoryPreset(uint8_t bank, uint8_t program);

    friend bool operator==(const PCMLibraryPreset&, const PCMLibraryPreset&) = default;
};

// The user registers R0 and R1: the only banks a store can write.
inline bool isRegisterBank(unsigned bank)
{
    return bank == 9 || bank == 10;
}

// `preset` as a place a sound can be loaded from again: a register slot when `allowRegisters`,
// else the built-in factory preset at its bank and program; none for a place that does not exist.
std::optional<PCMLibraryPreset> validatedPresetLocation(const PCMLibraryPreset& preset, bool allowRegisters);

// Where the slot at `bank` and `program` stands in `presets`; none when the list does not hold it.
std::optional<size_t> presetNameInList(const std::vector<PCMLibraryPreset>& presets, uint8_t bank, uint8_t program);

// The Library's order: bank P0-P8, R0, R1, then program.
bool libraryOrderPrecedes(const PCMLibraryPreset& a, const PCMLibraryPreset& b);

} // namespace ostrel
