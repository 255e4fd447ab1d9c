#pragma once

#include "editor/documents/PCM91SnapshotBank.h"
#include "platform/ISO8601.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// The last dump of one user register bank, kept between runs.
struct PersistedRegisterBankDump {
    uint8_t logicalBank = 9; // 9 = R0, 10 = R1
    TimePoint dumpedAt{};
    PCM91SnapshotBank bank;

    friend bool operator==(const PersistedRegisterBankDump&, const PersistedRegisterBankDump&) = default;
};

// What "Register Banks.json" holds: compact JSON with sorted keys, at most one dump per bank when
// written here, sorted by bank.
struct PersistedRegisterBankCache {
    int64_t schemaVersion = 1;
    std::vector<PersistedRegisterBankDump> banks;

    // The dumps of R0 and R1 whose bank agrees with them and holds effects, in file order; others
    // are dropped silently. Throws DocumentError: the JSON reader's error, or "Unsupported
    // register-bank cache version." for another schema version.
    static PersistedRegisterBankCache decodeDumps(std::span<const uint8_t> bytes);

    // `previous` (or nothing) with every dump of the new bank's logical bank replaced by this one,
    // sorted by logical bank.
    static PersistedRegisterBankCache updating(const std::optional<PersistedRegisterBankCache>& previous,
                                               const PCM91SnapshotBank& bank, TimePoint dumpedAt);

    // Throws DocumentError only when the JSON writer fails.
    std::vector<uint8_t> encoded() const;

    friend bool operator==(const PersistedRegisterBankCache&, const PersistedRegisterBankCache&) = default;
};

void to_json(nlohmann::json& j, const PersistedRegisterBankDump& dump);
void from_json(const nlohmann::json& j, PersistedRegisterBankDump& dump);
void to_json(nlohmann::json& j, const PersistedRegisterBankCache& cache);
void from_json(const nlohmann::json& j, PersistedRegisterBankCache& cache);

} // namespace ostrel
