#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// How a table's display texts were established.
enum class DeviceMapEvidence { measured, dedupVerified, sampleScreened, unverified };

std::string_view rawText(DeviceMapEvidence value);
bool fromRawText(std::string_view text, DeviceMapEvidence& value);
void to_json(nlohmann::json& j, DeviceMapEvidence value);
void from_json(const nlohmann::json& j, DeviceMapEvidence& value);
// Only texts read off the device itself, or proven equal to such texts, are shown offline.
bool permitsOfflineDisplay(DeviceMapEvidence value);

// The display texts of one parameter, one per raw value from 0.
struct DeviceMapValueTextTable {
    uint8_t algorithmID = 0;
    std::string group;
    std::string name;
    uint16_t maximum = 0;
    std::vector<std::string> texts;
    DeviceMapEvidence evidence = DeviceMapEvidence::measured;
    bool allTextsIdentical = false;
    std::optional<bool> constantForFactoryPresets;
    std::optional<std::string> note;

    bool isConstantForFactoryPresets() const { return constantForFactoryPresets.value_or(false); }
    // The text the device shows for a raw value, or nothing past the table's end.
    std::optional<std::string> text(uint16_t value) const;

    friend bool operator==(const DeviceMapValueTextTable&, const DeviceMapValueTextTable&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapValueTextTable& value);
void from_json(const nlohmann::json& j, DeviceMapValueTextTable& value);

struct DeviceMapValueText {
    std::vector<DeviceMapValueTextTable> tables;

    friend bool operator==(const DeviceMapValueText&, const DeviceMapValueText&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapValueText& value);
void from_json(const nlohmann::json& j, DeviceMapValueText& value);

// One deduplication check of a value-text combination between two algorithms.
struct DeviceMapDedupVerification {
    std::string combinationID;
    std::string group;
    std::string name;
    uint16_t maximum = 0;
    uint8_t primaryAlgorithmID = 0;
    uint8_t comparisonAlgorithmID = 0;
    bool matches = false;
    int64_t differenceCount = 0;

    friend bool operator==(const DeviceMapDedupVerification&, const DeviceMapDedupVerification&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDedupVerification& value);
void from_json(const nlohmann::json& j, DeviceMapDedupVerification& value);

} // namespace ostrel
