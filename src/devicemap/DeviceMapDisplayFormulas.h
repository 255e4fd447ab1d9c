/*
 * Defines the display formula layer of the device map: formulas that say which rule, tables and
 * influencing parameters produce a parameter's display texts, plus the tables and size scales they
 * share. A formula refers to tables and scales by id, not by pointer, so the layer can be copied
 * and compared as plain data. The ids and addresses are checked against the map by
 * DeviceMap::validateDisplayFormulas(), and DeviceMapDisplayFormulaResolver later turns a formula
 * into texts.
 */
#pragma once

#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"
#include "devicemap/DeviceMapTempoValueText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// On load, parameters and tables must equal the sizes of the layer's lists, and gridMismatches and
// factoryMismatches must both be zero.
struct DeviceMapDisplayFormulaCounts {
    int64_t parameters = 0;
    int64_t tables = 0;
    int64_t gridPoints = 0;
    int64_t gridMismatches = 0;
    int64_t gridStalePoints = 0;
    int64_t factoryMatches = 0;
    int64_t factoryMismatches = 0;

    friend bool operator==(const DeviceMapDisplayFormulaCounts&, const DeviceMapDisplayFormulaCounts&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDisplayFormulaCounts& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayFormulaCounts& value);

// Turns a size parameter's value into the number n that spreads or classes a display's texts.
struct DeviceMapSizeScale {
    std::string id;
    // Indexed directly by the size value; when present, it is the sole source of n.
    std::optional<std::vector<int64_t>> n;
    // Used when the list n is absent: n is then size + nOffset, with no upper limit but the 64-bit
    // range.
    std::optional<int64_t> nOffset;
    int64_t divisor = 0;
    int64_t classMultiplier = 0;

    // Nothing for a negative size, a size outside the list, a scale with neither list nor offset,
    // or a sum that leaves 64 bits.
    std::optional<int64_t> nForSize(int64_t size) const;
    // (n / 16) × classMultiplier; nothing when n is unknown or the product leaves 64 bits.
    std::optional<int64_t> sizeClass(int64_t size) const;

    friend bool operator==(const DeviceMapSizeScale&, const DeviceMapSizeScale&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapSizeScale& value);
void from_json(const nlohmann::json& j, DeviceMapSizeScale& value);

enum class DeviceMapDisplayFormulaRule { masterLevel, masterFeedback, linkSizeSpread, linkSizeClass, sizeClass };

std::string_view rawText(DeviceMapDisplayFormulaRule value);
bool fromRawText(std::string_view text, DeviceMapDisplayFormulaRule& value);
void to_json(nlohmann::json& j, DeviceMapDisplayFormulaRule value);
void from_json(const nlohmann::json& j, DeviceMapDisplayFormulaRule& value);

// How one parameter's display texts follow from the values of the parameters that influence it.
struct DeviceMapDisplayFormula {
    // algorithmID, type and offset together identify the parameter and may occur once in the
    // layer; group, name and maximum must agree with the map's own entry for it.
    uint8_t algorithmID = 0;
    uint8_t type = 0;
    uint8_t offset = 0;
    std::string group;
    std::string name;
    // The highest raw value, so a full set of texts has maximum + 1 entries, counting raw value 0.
    uint16_t maximum = 0;
    DeviceMapDisplayFormulaRule rule = DeviceMapDisplayFormulaRule::masterLevel;
    std::optional<std::string> tableID;
    // When present, it must hold 20 ids. An empty id marks a place without a table; each other id
    // must name a table of maximum + 1 texts.
    std::optional<std::vector<std::string>> classTableIDs;
    std::optional<int64_t> centre;
    std::optional<DeviceMapFactoryPresetParameterAddress> master;
    std::optional<DeviceMapFactoryPresetParameterAddress> link;
    std::optional<DeviceMapFactoryPresetParameterAddress> size;
    std::optional<std::string> sizeScaleID;
    std::optional<std::string> sizeSource;

    // master, link and size, in this order, each when present.
    std::vector<DeviceMapFactoryPresetParameterAddress> influencers() const;

    friend bool operator==(const DeviceMapDisplayFormula&, const DeviceMapDisplayFormula&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDisplayFormula& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayFormula& value);

struct DeviceMapDisplayFormulas {
    int64_t schemaVersion = 0;
    // Ties the layer to the map it was made from; loading fails unless it matches the expected
    // digest.
    std::string ancestorDeviceMapSHA256;
    DeviceMapDisplayFormulaCounts counts;
    std::vector<DeviceMapTempoTable> tables;
    std::vector<DeviceMapSizeScale> sizeScales;
    std::vector<DeviceMapDisplayFormula> parameters;

    friend bool operator==(const DeviceMapDisplayFormulas&, const DeviceMapDisplayFormulas&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapDisplayFormulas& value);
void from_json(const nlohmann::json& j, DeviceMapDisplayFormulas& value);

} // namespace ostrel
