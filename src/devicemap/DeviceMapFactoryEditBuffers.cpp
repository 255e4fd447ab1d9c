#include "devicemap/DeviceMapFactoryEditBuffers.h"

#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

using namespace devicemapjson;

template <class V> void fields(V& v, DeviceMapFactoryEditBufferCounts& r)
{
    v("presets", r.presets);
    v("identicalAcrossPasses", r.identicalAcrossPasses);
    v("differingOnlyInInactiveSlots", r.differingOnlyInInactiveSlots);
    v("auditCompared", r.auditCompared);
    v("auditDifferingOnlyInInactiveSlots", r.auditDifferingOnlyInInactiveSlots);
    v("activeValuesMatchingFactoryPresetData", r.activeValuesMatchingFactoryPresetData);
    v("softRowAssignmentsMatchingFactoryPresetData", r.softRowAssignmentsMatchingFactoryPresetData);
}

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBufferCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBufferCounts& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapFactoryEditBuffer& r)
{
    v("bank", r.bank);
    v("program", r.program);
    v("algorithmID", r.algorithmID);
    v("effectHex", r.effectHex);
}

void to_json(nlohmann::json& j, const DeviceMapFactoryEditBuffer& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryEditBuffer& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapFactoryEditBuffers& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("inactiveSlotRule", r.inactiveSlotRule);
    v("counts", r.counts);
    v("presets", r.presets);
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
