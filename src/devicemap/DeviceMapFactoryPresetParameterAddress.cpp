#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"

#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

using namespace devicemapjson;

template <class V> void fields(V& v, DeviceMapFactoryPresetParameterAddress& r)
{
    v("type", r.type);
    v("offset", r.offset);
}

void to_json(nlohmann::json& j, const DeviceMapFactoryPresetParameterAddress& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetParameterAddress& value)
{
    readRecord(j, value);
}

} // namespace ostrel
