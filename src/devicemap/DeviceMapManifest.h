/*
 * Holds the build manifest in memory: the files that went in and came out, the counts and the
 * display-settle delays. The bytes go through decode, and DeviceMap::calibratedSettleFailure later
 * compares the delays with those in the map's own provenance.
 */
#pragma once

#include "devicemap/DeviceMapDocument.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// One file of the map's build, with its SHA-256.
struct DeviceMapManifestItem {
    std::string path;
    std::string sha256;
    // An item without this key still decodes, while path and sha256 must be present.
    std::optional<std::string> role;

    friend bool operator==(const DeviceMapManifestItem&, const DeviceMapManifestItem&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapManifestItem& value);
void from_json(const nlohmann::json& j, DeviceMapManifestItem& value);

// device-map-manifest.json: proves the map file and describes how it was built.
struct DeviceMapManifest {
    int64_t schemaVersion = 0;
    std::string builderVersion;
    std::string generatedAt;
    std::vector<DeviceMapManifestItem> inputs;
    std::vector<DeviceMapManifestItem> outputs;
    DeviceMapCounts counts;
    // The three delays stay absent when their keys are, so that a missing delay is not mistaken
    // for zero seconds.
    std::optional<double> minimumVerifiedDisplaySettleSeconds;
    std::optional<double> phaseFDisplaySettleSeconds;
    std::optional<double> phaseGDisplaySettleSeconds;

    // Throws DeviceMapDecodingError.
    static DeviceMapManifest decode(std::span<const uint8_t> bytes);

    friend bool operator==(const DeviceMapManifest&, const DeviceMapManifest&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapManifest& value);
void from_json(const nlohmann::json& j, DeviceMapManifest& value);

} // namespace ostrel
