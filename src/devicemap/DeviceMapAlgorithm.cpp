#include "devicemap/DeviceMapAlgorithm.h"

#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

using namespace devicemapjson;

namespace {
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

template <class V> void fields(V& v, DeviceMapParameter& r)
{
    v("type", r.type);
    v("offset", r.offset);
    v("flags", r.flags);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("groupIndex", r.groupIndex);
    v("memberIndex", r.memberIndex);
    v("specificationHex", r.specificationHex);
    v("displayClass", r.displayClass);
    v("valueTextCombinationID", r.valueTextCombinationID);
}

void to_json(nlohmann::json& j, const DeviceMapParameter& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapParameter& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapSoftRowDictionaryEntry& r)
{
    v("row", r.row);
    v("column", r.column);
    v("name", r.name);
}

void to_json(nlohmann::json& j, const DeviceMapSoftRowDictionaryEntry& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSoftRowDictionaryEntry& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapSoftRowDictionary& r)
{
    v("validCount", r.validCount);
    v("entries", r.entries);
}

void to_json(nlohmann::json& j, const DeviceMapSoftRowDictionary& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSoftRowDictionary& value)
{
    readRecord(j, value);
}

const DeviceMapParameter* DeviceMapAlgorithm::findParameter(uint8_t type, uint8_t offset) const
{
    for (const auto& parameter : parameters)
        if (parameter.type == type && parameter.offset == offset)
            return &parameter;
    return nullptr;
}

std::optional<DeviceMapParameter> DeviceMapAlgorithm::parameter(PCMParameterType type, uint8_t offset) const
{
    if (const auto* found = findParameter(rawValue(type), offset))
        return *found;
    return std::nullopt;
}

template <class V> void fields(V& v, DeviceMapAlgorithm& r)
{
    v("id", r.id);
    v("name", r.name);
    v("parameters", r.parameters);
    v("softRowDictionary", r.softRowDictionary);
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
