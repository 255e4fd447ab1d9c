/*
 * Connects the display dependency and independent display records to nlohmann::json. Each pair of
 * hooks hands the whole record to writeRecord or readRecord, so no key is named here. The library
 * finds the hooks by argument-dependent lookup, which is why they stand in the records' own
 * namespace. With them, its conversions also work for vectors of these records.
 */
#include "devicemap/DeviceMapDisplayDependencies.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencyCounts& value)
{
    writeRecord(j, value);
}
// Fills a record that already exists: json's get<T>() default-constructs one and passes it in.
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencyCounts& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayInfluence& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayInfluence& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayDependency& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayDependency& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencyAlgorithm& value)
{
    writeRecord(j, value);
}
// The displays nest two more levels of records, each with a pair of hooks of its own.
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencyAlgorithm& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencies& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencies& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplayCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplayCounts& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplay& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplay& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplays& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplays& value)
{
    readRecord(j, value);
}

} // namespace ostrel
