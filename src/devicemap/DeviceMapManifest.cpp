#include "devicemap/DeviceMapManifest.h"

#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

using namespace devicemapjson;

template <class V> void fields(V& v, DeviceMapManifestItem& r)
{
    v("path", r.path);
    v("sha256", r.sha256);
    v("role", r.role);
}

void to_json(nlohmann::json& j, const DeviceMapManifestItem& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapManifestItem& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapManifest& r)
{
    v("schemaVersion", r.schemaVersion);
    v("builderVersion", r.builderVersion);
    v("generatedAt", r.generatedAt);
    v("inputs", r.inputs);
    v("outputs", r.outputs);
    v("counts", r.counts);
    v("minimumVerifiedDisplaySettleSeconds", r.minimumVerifiedDisplaySettleSeconds);
    v("phaseFDisplaySettleSeconds", r.phaseFDisplaySettleSeconds);
    v("phaseGDisplaySettleSeconds", r.phaseGDisplaySettleSeconds);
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
    return devicemapjson::decode<DeviceMapManifest>(parseDeviceMapJson(bytes));
}

} // namespace ostrel
