#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// The address of one parameter within an effect: its class (the raw value of PCMParameterType)
// and its index in that class's parameter array.
struct PCMParameterKey {
    uint8_t type = 0;
    int offset = 0;

    // "type:offset" in decimal, e.g. "1:34"; also the key's identity.
    std::string label() const;
    std::string id() const { return label(); }

    friend bool operator==(const PCMParameterKey&, const PCMParameterKey&) = default;
};

void to_json(nlohmann::json& j, const PCMParameterKey& key);
void from_json(const nlohmann::json& j, PCMParameterKey& key); // throws on a wrong type or range

struct PCMParameterKeyHash {
    size_t operator()(const PCMParameterKey& key) const noexcept
    {
        return std::hash<int64_t>{}((int64_t(key.type) << 40) ^ int64_t(key.offset));
    }
};

// A set of parameters, such as those a transition may write.
using ParameterKeySet = std::unordered_set<PCMParameterKey, PCMParameterKeyHash>;

} // namespace ostrel

template <> struct std::hash<ostrel::PCMParameterKey> : ostrel::PCMParameterKeyHash {
};
