/*
 * Gives the map's algorithm types their JSON form and looks up parameters by address. The display
 * class converts through one text table, while the structs pass through the shared record reader
 * and writer, so their field lists are not spelled out here. Lookups scan the stored parameters in
 * order.
 */
#include "devicemap/DeviceMapAlgorithm.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;

namespace {
// Serves both directions, so a new display class needs a row here and a larger count in the type.
constexpr EnumTexts<DeviceMapDisplayClass, 2> displayClassTexts{{
    {DeviceMapDisplayClass::independent, "independent"},
    {DeviceMapDisplayClass::dependent, "dependent"},
}};
} // namespace

std::string_view rawText(DeviceMapDisplayClass value)
{
    return displayClassTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapDisplayClass& value)
{
    return displayClassTexts.parse(text, value);
}
void to_json(nlohmann::json& j, DeviceMapDisplayClass value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayClass& value)
{
    value = decode<DeviceMapDisplayClass>(j);
}

void to_json(nlohmann::json& j, const DeviceMapParameter& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapParameter& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapSoftRowDictionaryEntry& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSoftRowDictionaryEntry& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapSoftRowDictionary& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSoftRowDictionary& value)
{
    readRecord(j, value);
}

// Type and offset must both match. The pointer refers into parameters, so it lasts only until that
// vector changes or the algorithm is destroyed; no match gives null.
const DeviceMapParameter* DeviceMapAlgorithm::findParameter(uint8_t type, uint8_t offset) const
{
    for (const auto& parameter : parameters)
        if (parameter.type == type && parameter.offset == offset)
            return &parameter;
    return nullptr;
}

// Returns a copy, which stays valid independently of the algorithm.
std::optional<DeviceMapParameter> DeviceMapAlgorithm::parameter(PCMParameterType type, uint8_t offset) const
{
    if (const auto* found = findParameter(rawValue(type), offset))
        return *found;
    return std::nullopt;
}

void to_json(nlohmann::json& j, const DeviceMapAlgorithm& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapAlgorithm& value)
{
    readRecord(j, value);
}

} // namespace ostrel
