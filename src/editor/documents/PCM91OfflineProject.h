#pragma once

#include "editor/documents/PCM91SnapshotBank.h"
#include "platform/ISO8601.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// Offline work to continue later or send to the device (.pcm91project): the edited sound, its
// factory base when known, and the offline copies of the register banks.
struct PCM91OfflineProject {
    int64_t schemaVersion = 1;
    TimePoint createdAt{};
    TimePoint modifiedAt{};
    PCMProductID sourceProduct = PCMProductID::pcm91;
    int64_t deviceID = 0;
    int64_t midiChannel = 0;
    std::optional<PCMEffect> currentEffect;
    std::optional<uint8_t> currentBaseFactoryBank;
    std::optional<uint8_t> currentBaseFactoryProgram;
    std::vector<PCM91SnapshotBank> registerBanks;

    friend bool operator==(const PCM91OfflineProject&, const PCM91OfflineProject&) = default;
};

void to_json(nlohmann::json& j, const PCM91OfflineProject& project);
void from_json(const nlohmann::json& j, PCM91OfflineProject& project);

} // namespace ostrel
