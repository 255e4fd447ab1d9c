/*
 * Defines the layer that stores one edit buffer per factory preset, together with its counts and
 * the digest that ties it to a map. These are plain values with JSON conversions; the rules
 * between them are enforced when the map is loaded.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// Loading compares presets with the fixed number of factory presets.
struct DeviceMapFactoryEditBufferCounts {
    int64_t presets = 0;
    int64_t identicalAcrossPasses = 0;
    int64_t differingOnlyInInactiveSlots = 0;
    int64_t auditCompared = 0;
    int64_t auditDifferingOnlyInInactiveSlots = 0;
    int64_t activeValuesMatchingFactoryPresetData = 0;
    int64_t softRowAssignmentsMatchingFactoryPresetData = 0;

    friend bool operator==(const DeviceMapFactoryEditBufferCounts&, const DeviceMapFactoryEditBufferCounts&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBufferCounts& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBufferCounts& value);

// The Current Edit Buffer of one factory preset right after it is recalled, as the hexadecimal
// text of the effect's 1168-byte block.
struct DeviceMapFactoryEditBuffer {
    // Bank and program must be within the factory range and occur once as a pair; algorithmID must
    // equal that of the preset at this address.
    uint8_t bank = 0;
    uint8_t program = 0;
    uint8_t algorithmID = 0;
    // Two digits stand for one byte, so 1168 bytes need exactly 2336 characters; another length
    // makes loading fail.
    std::string effectHex;

    friend bool operator==(const DeviceMapFactoryEditBuffer&, const DeviceMapFactoryEditBuffer&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBuffer& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBuffer& value);

struct DeviceMapFactoryEditBuffers {
    int64_t schemaVersion = 0;
    std::string ancestorDeviceMapSHA256;
    std::string inactiveSlotRule;
    DeviceMapFactoryEditBufferCounts counts;
    std::vector<DeviceMapFactoryEditBuffer> presets;

    friend bool operator==(const DeviceMapFactoryEditBuffers&, const DeviceMapFactoryEditBuffers&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBuffers& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBuffers& value);

} // namespace ostrel
