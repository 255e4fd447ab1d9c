/*
 * Joins the parameter address to the shared record reader and writer, so it reads with the same
 * strict rules as other records.
 */
#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;

void to_json(nlohmann::json& j, const DeviceMapFactoryPresetParameterAddress& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetParameterAddress& value)
{
    readRecord(j, value);
}

} // namespace ostrel
