#pragma once

#include "editor/catalog/PCMParameterKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel {

struct ParameterDisplayIdentity {
    std::optional<uint8_t> algorithmID;
    PCMParameterKey key;
    friend bool operator==(const ParameterDisplayIdentity&, const ParameterDisplayIdentity&) = default;
};

struct ParameterDisplayIdentityHash {
    size_t operator()(const ParameterDisplayIdentity& identity) const noexcept
    {
        const size_t algorithm = identity.algorithmID ? size_t(*identity.algorithmID) + 1 : 0;
        return PCMParameterKeyHash{}(identity.key) * 257 + algorithm;
    }
};

// What a parameter card shows now, and whether it is the device's own label for the current value.
struct ParameterDisplayObservation {
    ParameterDisplayIdentity identity;
    std::string text;
    bool isVerified = false;
    friend bool operator==(const ParameterDisplayObservation&, const ParameterDisplayObservation&) = default;
};

// The last display text the device confirmed for each parameter, shown while a new label is pending.
struct ParameterLastVerifiedDisplayMemory {
    std::unordered_map<ParameterDisplayIdentity, std::string, ParameterDisplayIdentityHash> texts;

    void remember(const ParameterDisplayObservation& observation);

    friend bool operator==(const ParameterLastVerifiedDisplayMemory&,
                           const ParameterLastVerifiedDisplayMemory&) = default;
};

} // namespace ostrel
