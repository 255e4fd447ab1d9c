#include "devicemap/DeviceMapTempoValueText.h"

#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

using namespace devicemapjson;

namespace {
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

template <class V> void fields(V& v, DeviceMapTempoValueTextCounts& r)
{
    v("parameters", r.parameters);
    v("tables", r.tables);
    v("measuredValues", r.measuredValues);
    v("gridPoints", r.gridPoints);
    v("gridMismatches", r.gridMismatches);
    v("factoryDirectMatches", r.factoryDirectMatches);
    v("factoryScaledMatches", r.factoryScaledMatches);
    v("factoryMismatches", r.factoryMismatches);
}

void to_json(nlohmann::json& j, const DeviceMapTempoValueTextCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoValueTextCounts& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapTempoParameter& r)
{
    v("algorithmID", r.algorithmID);
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("tableClass", r.tableClass);
    v("tableID", r.tableID);
    v("masterDelay", r.masterDelay);
}

void to_json(nlohmann::json& j, const DeviceMapTempoParameter& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoParameter& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapTempoTable& r)
{
    v("id", r.id);
    v("rawTexts", r.rawTexts);
}

void to_json(nlohmann::json& j, const DeviceMapTempoTable& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapTempoTable& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapTempoValueText& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("counts", r.counts);
    v("parameters", r.parameters);
    v("tables", r.tables);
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
