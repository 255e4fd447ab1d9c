/*
 * Converts value text tables and deduplication records to and from JSON and answers which text
 * belongs to a raw value. Evidence is stored as text through a two-way table; the structs rely on
 * the shared record helpers.
 */
#include "devicemap/DeviceMapValueText.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

using namespace devicemapjson;

namespace {
// Used for writing and reading alike, so each evidence level needs one entry with a distinct text.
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
    // The two levels refused here are those that checkCategories counts as unverified.
    return value == DeviceMapEvidence::measured || value == DeviceMapEvidence::dedupVerified;
}

std::optional<std::string> DeviceMapValueTextTable::text(uint16_t value) const
{
    // The raw value is not looked at, so even one above the maximum gets the first text.
    if (isConstantForFactoryPresets())
        return texts.empty() ? std::nullopt : std::optional<std::string>(texts.front());
    // Both limits are needed, as the list may be shorter than the maximum suggests: with a maximum
    // of 10 and 5 texts, value 7 passes the first test and is stopped by the second.
    if (value > maximum || value >= texts.size())
        return std::nullopt;
    return texts[value];
}

void to_json(nlohmann::json& j, const DeviceMapValueTextTable& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapValueTextTable& value)
{
    readRecord(j, value);
}

void to_json(nlohmann::json& j, const DeviceMapValueText& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapValueText& value)
{
    readRecord(j, value);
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
