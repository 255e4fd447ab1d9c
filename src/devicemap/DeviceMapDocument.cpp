#include "devicemap/DeviceMapDocument.h"

#include "devicemap/DeviceMapJsonReading.h"

#include <string_view>

namespace ostrel {

using namespace devicemapjson;

template <class V> void fields(V& v, DeviceMapSource& r)
{
    v("path", r.path);
    v("sha256", r.sha256);
    v("role", r.role);
}

void to_json(nlohmann::json& j, const DeviceMapSource& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSource& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapProvenance& r)
{
    v("sources", r.sources);
    v("generatedAt", r.generatedAt);
    v("builderVersion", r.builderVersion);
    v("minimumVerifiedDisplaySettleSeconds", r.minimumVerifiedDisplaySettleSeconds);
    v("phaseFDisplaySettleSeconds", r.phaseFDisplaySettleSeconds);
    v("phaseGDisplaySettleSeconds", r.phaseGDisplaySettleSeconds);
}

void to_json(nlohmann::json& j, const DeviceMapProvenance& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapProvenance& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapCounts& r)
{
    v("algorithms", r.algorithms);
    v("parameters", r.parameters);
    v("softRowDictionaryEntries", r.softRowDictionaryEntries);
    v("presets", r.presets);
    v("valueTextCombinations", r.valueTextCombinations);
    v("capturedValueTexts", r.capturedValueTexts);
    v("offlineMeasured", r.offlineMeasured);
    v("offlineDedupVerified", r.offlineDedupVerified);
    v("unverified", r.unverified);
    v("dependentWithTable", r.dependentWithTable);
    v("dependentWithoutTable", r.dependentWithoutTable);
    v("tempoCapable", r.tempoCapable);
    v("inactiveMaximumZero", r.inactiveMaximumZero);
    v("unresolvedSoftRows", r.unresolvedSoftRows);
    v("dedupChecks", r.dedupChecks);
    v("dedupMatches", r.dedupMatches);
    v("dedupMismatches", r.dedupMismatches);
}

void to_json(nlohmann::json& j, const DeviceMapCounts& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapCounts& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapDocument& r)
{
    v("schemaVersion", r.schemaVersion);
    v("provenance", r.provenance);
    v("counts", r.counts);
    v("algorithms", r.algorithms);
    v("presets", r.presets);
    v("valueText", r.valueText);
    v("dedupVerification", r.dedupVerification);
    v("tempoValueText", r.tempoValueText);
    v("factoryEditBuffers", r.factoryEditBuffers);
    v("displayDependencies", r.displayDependencies);
    v("displayFormulas", r.displayFormulas);
    v("independentDisplays", r.independentDisplays);
}

void to_json(nlohmann::json& j, const DeviceMapDocument& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDocument& value)
{
    readRecord(j, value);
}

nlohmann::json parseDeviceMapJson(std::span<const uint8_t> bytes)
{
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) {
        // A syntax error, or a number too large for any JSON reading ("1e999").
        // The library prefixes its own error identifier; the reader only needs the position.
        std::string_view text = error.what();
        if (const auto close = text.find("] "); text.starts_with("[json.exception") && close != text.npos)
            text.remove_prefix(close + 2);
        throw DeviceMapDecodingError("the file is not valid JSON (" + std::string(text) + ").");
    }
}

DeviceMapDocument DeviceMapDocument::decode(std::span<const uint8_t> bytes)
{
    return devicemapjson::decode<DeviceMapDocument>(parseDeviceMapJson(bytes));
}

} // namespace ostrel
