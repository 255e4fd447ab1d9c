#pragma once

#include "protocol/PCMParameterType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// Whether the device's display text of a parameter follows from its own value alone.
enum class DeviceMapDisplayClass { independent, dependent };

std::string_view rawText(DeviceMapDisplayClass value);
bool fromRawText(std::string_view text, DeviceMapDisplayClass& value);
void to_json(nlohmann::json& j, DeviceMapDisplayClass value);
void from_json(const nlohmann::json& j, DeviceMapDisplayClass& value);

// One measured parameter of an algorithm.
struct DeviceMapParameter {
    uint8_t type = 0;
    uint8_t offset = 0;
    uint8_t flags = 0; // bit 0: tempo-capable; bit 3: inactive; the others carried unchanged
    std::string group;
    std::string name;
    uint16_t maximum = 0;
    uint8_t groupIndex = 0;
    uint8_t memberIndex = 0;
    std::string specificationHex;
    DeviceMapDisplayClass displayClass = DeviceMapDisplayClass::independent;
    std::optional<std::string> valueTextCombinationID;

    static constexpr uint8_t tempoCapableFlag = 0x01;
    static constexpr uint8_t inactiveFlag = 0x08;

    // A parameter whose highest value is 0 is inactive whatever its flags say.
    bool isInactive() const { return maximum == 0 || (flags & inactiveFlag) != 0; }
    bool isUnknown() const { return group == "?" && name == "?"; }
    bool isTempoCapable() const { return (flags & tempoCapableFlag) != 0; }
    std::optional<PCMParameterType> parameterType() const { return pcmParameterTypeFromRaw(type); }

    friend bool operator==(const DeviceMapParameter&, const DeviceMapParameter&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapParameter& value);
void from_json(const nlohmann::json& j, DeviceMapParameter& value);

// One position a Soft Row can show.
struct DeviceMapSoftRowDictionaryEntry {
    uint8_t row = 0;
    uint8_t column = 0;
    std::string name;

    friend bool operator==(const DeviceMapSoftRowDictionaryEntry&, const DeviceMapSoftRowDictionaryEntry&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapSoftRowDictionaryEntry& value);
void from_json(const nlohmann::json& j, DeviceMapSoftRowDictionaryEntry& value);

struct DeviceMapSoftRowDictionary {
    int64_t validCount = 0;
    std::vector<DeviceMapSoftRowDictionaryEntry> entries;

    friend bool operator==(const DeviceMapSoftRowDictionary&, const DeviceMapSoftRowDictionary&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapSoftRowDictionary& value);
void from_json(const nlohmann::json& j, DeviceMapSoftRowDictionary& value);

// One of the device's algorithms with its measured parameters.
struct DeviceMapAlgorithm {
    uint8_t id = 0;
    std::string name;
    std::vector<DeviceMapParameter> parameters;
    DeviceMapSoftRowDictionary softRowDictionary;

    // The first parameter, in stored order, at this address.
    std::optional<DeviceMapParameter> parameter(PCMParameterType type, uint8_t offset) const;
    const DeviceMapParameter* findParameter(uint8_t type, uint8_t offset) const;

    friend bool operator==(const DeviceMapAlgorithm&, const DeviceMapAlgorithm&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapAlgorithm& value);
void from_json(const nlohmann::json& j, DeviceMapAlgorithm& value);

} // namespace ostrel
