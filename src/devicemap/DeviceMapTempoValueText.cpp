/*
 * Converts the tempo value text records to and from JSON. The table class goes through a two-way
 * text table, while the structs hand over to the shared writeRecord and readRecord, so no field is
 * named here. The nlohmann library finds the to_json and from_json overloads by argument type,
 * which is why they sit in the same namespace as the records.
 */
#include "devicemap/DeviceMapTempoValueText.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;

namespace {
// Serves both directions, so writing and reading cannot drift apart. A class added to the enum
// needs its text here; changing an existing text changes which stored maps can be read.
constexpr EnumTexts<DeviceMapTempoTableClass, 4> tableClassTexts{{
    {DeviceMapTempoTableClass::preDelay, "pre-delay"},
    {DeviceMapTempoTableClass::delayTap, "delay-tap"},
    {DeviceMapTempoTableClass::delayTime, "delay-time"},
    {DeviceMapTempoTableClass::rate, "rate"},
}};
} // namespace

std::string_view rawText(DeviceMapTempoTableClass value)
{
    return tableClassTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapTempoTableClass& value)
{
    return tableClassTexts.parse(text, value);
}
void to_json(nlohmann::json& j, DeviceMapTempoTableClass value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoTableClass& value)
{
    value = decode<DeviceMapTempoTableClass>(j);
}

void to_json(nlohmann::json& j, const DeviceMapTempoValueTextCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoValueTextCounts& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapTempoParameter& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoParameter& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapTempoTable& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoTable& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapTempoValueText& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoValueText& value)
{
    readRecord(j, value);
}

} // namespace ostrel
