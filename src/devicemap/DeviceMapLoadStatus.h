#pragma once

#include <optional>
#include <string>

namespace ostrel {

// Whether the map, its offline value texts or one of its layers can be used; when not, a
// sentence for the user says why.
struct DeviceMapLoadStatus {
    std::optional<std::string> degradationReason; // absent: available

    static DeviceMapLoadStatus available() { return {}; }
    static DeviceMapLoadStatus degraded(std::string reason) { return {std::move(reason)}; }

    bool isAvailable() const { return !degradationReason.has_value(); }
    bool isDegraded() const { return degradationReason.has_value(); }

    friend bool operator==(const DeviceMapLoadStatus&, const DeviceMapLoadStatus&) = default;
};

} // namespace ostrel
