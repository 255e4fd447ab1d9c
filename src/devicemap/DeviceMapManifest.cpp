/*
 * Turns manifest records to and from JSON through their shared key lists, and decodes a whole
 * manifest from raw bytes.
 */
#include "devicemap/DeviceMapManifest.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;

void to_json(nlohmann::json& j, const DeviceMapManifestItem& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapManifestItem& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapManifest& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapManifest& value)
{
    readRecord(j, value);
}

DeviceMapManifest DeviceMapManifest::decode(std::span<const uint8_t> bytes)
{
    // Two stages: the bytes become a JSON value first, then from_json above fills the manifest,
    // which reaches each item's from_json through inputs and outputs.
    return devicemapjson::decode<DeviceMapManifest>(parseDeviceMapJson(bytes));
}

} // namespace ostrel
