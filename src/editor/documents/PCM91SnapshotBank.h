#pragma once

#include "protocol/PCMEffect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// One user register bank as a bank dump brought it from the device: its label, row labels and
// effects in program order. The record keeps whatever it was given; counts are not checked.
struct PCM91SnapshotBank {
    static constexpr size_t programCount = 50;

    uint8_t logicalBank = 9; // 9 = R0, 10 = R1
    std::string bankLabel;
    std::vector<std::string> rowLabels;
    std::vector<PCMEffect> effects;

    friend bool operator==(const PCM91SnapshotBank&, const PCM91SnapshotBank&) = default;
};

// The effects that have a register slot: programs 0 to 49. A bank record from a damaged or
// foreign file may carry more; the surplus has no slot on the device and is never installed.
std::span<const PCMEffect> registerSlotEffects(std::span<const PCMEffect> effects);

void to_json(nlohmann::json& j, const PCM91SnapshotBank& bank);
void from_json(const nlohmann::json& j, PCM91SnapshotBank& bank);

} // namespace ostrel
