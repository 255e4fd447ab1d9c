#pragma once

#include "platform/ISO8601.h"
#include "platform/UUID.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// What a comparison snapshot was built on: a factory preset or a user register. Written as
// "factory" / "register"; any other text fails the read.
enum class PCM91ComparisonSnapshotBaseKind {
    factory,
    register_, // "register" is a C++ keyword
};

void to_json(nlohmann::json& j, const PCM91ComparisonSnapshotBaseKind& kind);
void from_json(const nlohmann::json& j, PCM91ComparisonSnapshotBaseKind& kind);

// One of the 24 comparison snapshot positions: the edited sound captured with the preset it was
// built on. Embedded in snapshot sets, backups' sessions and the session file.
struct PCM91ComparisonSnapshot {
    static constexpr int64_t slotCount = 24;

    UUID id;
    TimePoint createdAt{};
    TimePoint modifiedAt{};
    int64_t slot = 0; // 0-23
    std::string name;
    uint8_t baseFactoryBank = 0; // 0-8 factory, 9 or 10 register
    uint8_t baseFactoryProgram = 0;
    std::string baseFactoryName;
    std::optional<PCM91ComparisonSnapshotBaseKind> baseKind; // absent when not recorded
    PCMProductID sourceProduct = PCMProductID::pcm91;
    PCMEffect effect;

    // A factory base lies in P0-P8, a register base in R0/R1, an unrecorded one in either; the
    // program is 0-49. Recall refuses a snapshot without a valid base.
    bool hasValidBase() const;

    friend bool operator==(const PCM91ComparisonSnapshot&, const PCM91ComparisonSnapshot&) = default;
};

void to_json(nlohmann::json& j, const PCM91ComparisonSnapshot& snapshot);
void from_json(const nlohmann::json& j, PCM91ComparisonSnapshot& snapshot); // baseKind may be missing or null

} // namespace ostrel
