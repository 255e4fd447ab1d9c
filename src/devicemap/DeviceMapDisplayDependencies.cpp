#include "devicemap/DeviceMapDisplayDependencies.h"

#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

using namespace devicemapjson;

template <class V> void fields(V& v, DeviceMapDisplayDependencyCounts& r)
{
    v("candidates", r.candidates);
    v("influencedDisplays", r.influencedDisplays);
    v("edges", r.edges);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencyCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencyCounts& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapDisplayInfluence& r)
{
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayInfluence& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayInfluence& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapDisplayDependency& r)
{
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
    v("influencedBy", r.influencedBy);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayDependency& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayDependency& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapDisplayDependencyAlgorithm& r)
{
    v("algorithmID", r.algorithmID);
    v("displays", r.displays);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencyAlgorithm& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencyAlgorithm& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapDisplayDependencies& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("counts", r.counts);
    v("algorithms", r.algorithms);
}

void to_json(nlohmann::json& j, const DeviceMapDisplayDependencies& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDisplayDependencies& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapIndependentDisplayCounts& r)
{
    v("parameters", r.parameters);
    v("factoryMatches", r.factoryMatches);
    v("factoryMismatches", r.factoryMismatches);
}

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplayCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplayCounts& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapIndependentDisplay& r)
{
    v("algorithmID", r.algorithmID);
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("factoryMatches", r.factoryMatches);
}

void to_json(nlohmann::json& j, const DeviceMapIndependentDisplay& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapIndependentDisplay& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapIndependentDisplays& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("counts", r.counts);
    v("parameters", r.parameters);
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
