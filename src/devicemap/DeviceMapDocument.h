#pragma once

#include "devicemap/DeviceMapAlgorithm.h"
#include "devicemap/DeviceMapDisplayDependencies.h"
#include "devicemap/DeviceMapDisplayFormulas.h"
#include "devicemap/DeviceMapFactoryEditBuffers.h"
#include "devicemap/DeviceMapPreset.h"
#include "devicemap/DeviceMapTempoValueText.h"
#include "devicemap/DeviceMapValueText.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// One capture input the map was built from.
struct DeviceMapSource {
    std::string path;
    std::string sha256;
    std::string role;

    friend bool operator==(const DeviceMapSource&, const DeviceMapSource&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapSource& value);
void from_json(const nlohmann::json& j, DeviceMapSource& value);

struct DeviceMapProvenance {
    std::vector<DeviceMapSource> sources;
    std::string generatedAt; // text; never parsed as a date
    std::string builderVersion;
    std::optional<double> minimumVerifiedDisplaySettleSeconds;
    std::optional<double> phaseFDisplaySettleSeconds;
    std::optional<double> phaseGDisplaySettleSeconds;

    friend bool operator==(const DeviceMapProvenance&, const DeviceMapProvenance&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapProvenance& value);
void from_json(const nlohmann::json& j, DeviceMapProvenance& value);

// The control counts of the map's content; the manifest carries the same object.
struct DeviceMapCounts {
    int64_t algorithms = 0;
    int64_t parameters = 0;
    int64_t softRowDictionaryEntries = 0;
    int64_t presets = 0;
    int64_t valueTextCombinations = 0;
    int64_t capturedValueTexts = 0;
    int64_t offlineMeasured = 0;
    int64_t offlineDedupVerified = 0;
    int64_t unverified = 0;
    int64_t dependentWithTable = 0;
    int64_t dependentWithoutTable = 0;
    int64_t tempoCapable = 0;
    int64_t inactiveMaximumZero = 0;
    int64_t unresolvedSoftRows = 0;
    int64_t dedupChecks = 0;
    int64_t dedupMatches = 0;
    int64_t dedupMismatches = 0;

    friend bool operator==(const DeviceMapCounts&, const DeviceMapCounts&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapCounts& value);
void from_json(const nlohmann::json& j, DeviceMapCounts& value);

// The decoded device-map.json: the core sections and the five layers loaded with it. The
// factory preset data layer shares the file but is read on demand, not here.
struct DeviceMapDocument {
    int64_t schemaVersion = 0;
    DeviceMapProvenance provenance;
    DeviceMapCounts counts;
    std::vector<DeviceMapAlgorithm> algorithms;
    std::vector<DeviceMapPreset> presets;
    DeviceMapValueText valueText;
    std::vector<DeviceMapDedupVerification> dedupVerification;
    std::optional<DeviceMapTempoValueText> tempoValueText;
    std::optional<DeviceMapFactoryEditBuffers> factoryEditBuffers;
    std::optional<DeviceMapDisplayDependencies> displayDependencies;
    std::optional<DeviceMapDisplayFormulas> displayFormulas;
    std::optional<DeviceMapIndependentDisplays> independentDisplays;

    // Reads the whole document from the bytes of device-map.json. Throws DeviceMapDecodingError
    // (also for bytes that are not JSON); nothing of a failed document survives.
    static DeviceMapDocument decode(std::span<const uint8_t> bytes);
    // decode() of bytes that are followed in memory by at least `readingPadding` more bytes that
    // may be read: the reader then works on the bytes where they lie instead of on a copy.
    static constexpr size_t readingPadding = 64;
    static DeviceMapDocument decodeFollowedByPadding(std::span<const uint8_t> bytes);

    friend bool operator==(const DeviceMapDocument&, const DeviceMapDocument&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDocument& value);
void from_json(const nlohmann::json& j, DeviceMapDocument& value);

// Parses bytes as one JSON value; a syntax error becomes a DeviceMapDecodingError.
nlohmann::json parseDeviceMapJson(std::span<const uint8_t> bytes);

} // namespace ostrel
