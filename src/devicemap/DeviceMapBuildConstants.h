#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// The figures of the approved dataset that the structural validation demands besides the device's
// own facts (15 algorithms, 450 factory presets). They describe one approved map resource and
// change with it, in this one place.
struct DeviceMapApprovedDataset {
    std::optional<int64_t> parameters;
    std::optional<int64_t> valueTextCombinations;
    std::optional<int64_t> capturedValueTexts;
    std::optional<int64_t> dedupChecks;

    friend bool operator==(const DeviceMapApprovedDataset&, const DeviceMapApprovedDataset&) = default;
};

// The SHA-256 of each additive layer's anchored ancestor: the canonical bytes of the map before
// that layer was added. The load-time layer checks and the additivity verifier share them.
struct DeviceMapLayerDigests {
    std::optional<std::string> factoryPresetData;
    std::optional<std::string> tempoValueText;
    std::optional<std::string> factoryEditBuffers;
    std::optional<std::string> displayDependencies;
    std::optional<std::string> displayFormulas;
    std::optional<std::string> independentDisplays;

    friend bool operator==(const DeviceMapLayerDigests&, const DeviceMapLayerDigests&) = default;
};

// What this build knows of the map resource it accepts. An absent figure or digest accepts
// nothing: the check that needs it fails, as it would for a map of another build.
struct DeviceMapBuildConstants {
    DeviceMapApprovedDataset approvedDataset;
    DeviceMapLayerDigests layerDigests;

    // This build ships no map resource, so it carries no approved figures and no layer anchors.
    static const DeviceMapBuildConstants& builtIn();

    friend bool operator==(const DeviceMapBuildConstants&, const DeviceMapBuildConstants&) = default;
};

// Whether a layer's recorded ancestor is the one this build expects; no expected digest, no match.
inline bool matchesAnchor(const std::optional<std::string>& expected, const std::string& recorded)
{
    return expected.has_value() && recorded == *expected;
}

} // namespace ostrel
