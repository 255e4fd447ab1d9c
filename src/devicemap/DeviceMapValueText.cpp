#include "devicemap/DeviceMapValueText.h"

#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

using namespace devicemapjson;

namespace {
constexpr EnumTexts<DeviceMapEvidence, 4> evidenceTexts{{
    {DeviceMapEvidence::measured, "measured"},
    {DeviceMapEvidence::dedupVerified, "dedup-verified"},
    {DeviceMapEvidence::sampleScreened, "sample-screened"},
    {DeviceMapEvidence::unverified, "unverified"},
}};
} // namespace

std::string_view rawText(DeviceMapEvidence value)
{
    return evidenceTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapEvidence& value)
{
    return evidenceTexts.parse(text, value);
}
void to_json(nlohmann::json& j, DeviceMapEvidence value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapEvidence& value)
{
    value = decode<DeviceMapEvidence>(j);
}

bool permitsOfflineDisplay(DeviceMapEvidence value)
{
    return value == DeviceMapEvidence::measured || value == DeviceMapEvidence::dedupVerified;
}

std::optional<std::string> DeviceMapValueTextTable::text(uint16_t value) const
{
    if (isConstantForFactoryPresets())
        return texts.empty() ? std::nullopt : std::optional<std::string>(texts.front());
    if (value > maximum || value >= texts.size())
        return std::nullopt;
    return texts[value];
}

template <class V> void fields(V& v, DeviceMapValueTextTable& r)
{
    v("algorithmID", r.algorithmID);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("texts", r.texts);
    v("evidence", r.evidence);
    v("allTextsIdentical", r.allTextsIdentical);
    v("constantForFactoryPresets", r.constantForFactoryPresets);
    v("note", r.note);
}

void to_json(nlohmann::json& j, const DeviceMapValueTextTable& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapValueTextTable& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapValueText& r)
{
    v("tables", r.tables);
}

void to_json(nlohmann::json& j, const DeviceMapValueText& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapValueText& value)
{
    readRecord(j, value);
}

template <class V> void fields(V& v, DeviceMapDedupVerification& r)
{
    v("combinationID", r.combinationID);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("primaryAlgorithmID", r.primaryAlgorithmID);
    v("comparisonAlgorithmID", r.comparisonAlgorithmID);
    v("matches", r.matches);
    v("differenceCount", r.differenceCount);
}

void to_json(nlohmann::json& j, const DeviceMapDedupVerification& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapDedupVerification& value)
{
    readRecord(j, value);
}

} // namespace ostrel
