#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrel {

// Names one parameter of one algorithm; the key of the tempo, dependency, formula and
// independent-display indexes.
struct TempoParameterKey {
    uint8_t algorithmID = 0;
    uint8_t type = 0;
    uint8_t offset = 0;

    friend bool operator==(const TempoParameterKey&, const TempoParameterKey&) = default;
};

// Names one offline value-text table. Names are compared exactly, case and blanks included.
struct ValueTableKey {
    uint8_t algorithmID = 0;
    std::string group;
    std::string name;
    uint16_t maximum = 0;

    friend bool operator==(const ValueTableKey&, const ValueTableKey&) = default;
};

} // namespace ostrel

template <> struct std::hash<ostrel::TempoParameterKey> {
    size_t operator()(const ostrel::TempoParameterKey& key) const noexcept
    {
        return (static_cast<size_t>(key.algorithmID) << 16) | (static_cast<size_t>(key.type) << 8) | key.offset;
    }
};

template <> struct std::hash<ostrel::ValueTableKey> {
    size_t operator()(const ostrel::ValueTableKey& key) const noexcept
    {
        size_t seed = std::hash<std::string>{}(key.group);
        const auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        mix(std::hash<std::string>{}(key.name));
        mix((static_cast<size_t>(key.algorithmID) << 16) | key.maximum);
        return seed;
    }
};
