/*
 * Holds the tempo layer of a device map: parameter records that name a text table by id, and the
 * tables themselves. A lookup goes from algorithm, type and offset to a record, then through its
 * tableID to the texts. validateTempoValueText checks these links at load time, because the
 * structs enforce nothing themselves.
 */
#pragma once

#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// The class decides how texts are made: only delayTap is scaled by the Master Delay, and only rate
// shows its tempo ratio as cycles instead of echoes per beat.
enum class DeviceMapTempoTableClass { preDelay, delayTap, delayTime, rate };

std::string_view rawText(DeviceMapTempoTableClass value);
bool fromRawText(std::string_view text, DeviceMapTempoTableClass& value);
void to_json(nlohmann::json& j, DeviceMapTempoTableClass value);
void from_json(const nlohmann::json& j, DeviceMapTempoTableClass& value);

struct DeviceMapTempoValueTextCounts {
    // Must equal the length of the parameters list, as tables must equal that of the tables list.
    int64_t parameters = 0;
    int64_t tables = 0;
    int64_t measuredValues = 0;
    int64_t gridPoints = 0;
    // A layer loads only if this and factoryMismatches are both zero.
    int64_t gridMismatches = 0;
    int64_t factoryDirectMatches = 0;
    int64_t factoryScaledMatches = 0;
    int64_t factoryMismatches = 0;

    friend bool operator==(const DeviceMapTempoValueTextCounts&, const DeviceMapTempoValueTextCounts&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapTempoValueTextCounts& value);
void from_json(const nlohmann::json& j, DeviceMapTempoValueTextCounts& value);

// One tempo-capable parameter and the table its texts come from.
struct DeviceMapTempoParameter {
    // Algorithm, type and offset together form the address, which may occur once in a layer.
    uint8_t algorithmID = 0;
    uint8_t type = 0;
    uint8_t offset = 0;
    std::string group;
    std::string name;
    uint16_t maximum = 0;
    DeviceMapTempoTableClass tableClass = DeviceMapTempoTableClass::preDelay;
    std::string tableID;
    // The algorithm's Master Delay, which scales a delay tap's time.
    std::optional<DeviceMapFactoryPresetParameterAddress> masterDelay;

    friend bool operator==(const DeviceMapTempoParameter&, const DeviceMapTempoParameter&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapTempoParameter& value);
void from_json(const nlohmann::json& j, DeviceMapTempoParameter& value);

// A table of display texts, index = raw value.
struct DeviceMapTempoTable {
    // Unique within a layer, and also part of the key under which scaled texts are cached.
    std::string id;
    // Holds maximum + 1 texts for each parameter that uses it. For delay taps the last one also
    // limits the scaled times.
    std::vector<std::string> rawTexts;

    friend bool operator==(const DeviceMapTempoTable&, const DeviceMapTempoTable&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapTempoTable& value);
void from_json(const nlohmann::json& j, DeviceMapTempoTable& value);

struct DeviceMapTempoValueText {
    // The default of 0 does not pass validation, which accepts only 1.
    int64_t schemaVersion = 0;
    std::string ancestorDeviceMapSHA256;
    DeviceMapTempoValueTextCounts counts;
    std::vector<DeviceMapTempoParameter> parameters;
    std::vector<DeviceMapTempoTable> tables;

    friend bool operator==(const DeviceMapTempoValueText&, const DeviceMapTempoValueText&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapTempoValueText& value);
void from_json(const nlohmann::json& j, DeviceMapTempoValueText& value);

} // namespace ostrel
