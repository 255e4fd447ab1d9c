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

// A backup of the whole device state (.pcm91backup, also read as .pcm91snapshot): the edited
// sound and the register banks received from the device.
struct PCM91Snapshot {
    int64_t schemaVersion = 1;
    TimePoint createdAt{};
    TimePoint modifiedAt{};
    PCMProductID sourceProduct = PCMProductID::pcm91;
    int64_t deviceID = 0;
    int64_t midiChannel = 0;
    std::optional<PCMEffect> currentEffect; // absent when nothing was being edited
    std::vector<PCM91SnapshotBank> registerBanks;

    friend bool operator==(const PCM91Snapshot&, const PCM91Snapshot&) = default;
};

void to_json(nlohmann::json& j, const PCM91Snapshot& snapshot);
void from_json(const nlohmann::json& j, PCM91Snapshot& snapshot);

} // namespace ostrel
