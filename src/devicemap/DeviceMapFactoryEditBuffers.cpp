/*
 * Converts the factory edit buffer layer, its records and its counts to and from JSON, each
 * through the shared writeRecord and readRecord; whether the content fits the map is checked
 * separately by DeviceMap::validateFactoryEditBuffers().
 */
#include "devicemap/DeviceMapFactoryEditBuffers.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBufferCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBufferCounts& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBuffer& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBuffer& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBuffers& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBuffers& value)
{
    readRecord(j, value);
}

} // namespace ostrel
