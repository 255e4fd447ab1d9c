/*
 * Converts presets and their Soft Rows to and from JSON and picks the rows a view shows. Records
 * go through the shared key lists, while the row state goes through one table of texts that serves
 * both directions.
 */
#include "devicemap/DeviceMapPreset.h"

#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

#include <algorithm>

namespace ostrel {

using namespace devicemapjson;

namespace {
// A new state needs its pair here and a larger count. The texts are the file's spelling, so
// changing one stops existing maps from matching it.
constexpr EnumTexts<DeviceMapSoftRowState, 4> softRowStateTexts{{
    {DeviceMapSoftRowState::parameter, "parameter"},
    {DeviceMapSoftRowState::customControl, "custom-control"},
    {DeviceMapSoftRowState::empty, "empty"},
    {DeviceMapSoftRowState::unresolved, "unresolved"},
}};
} // namespace

std::string_view rawText(DeviceMapSoftRowState value)
{
    return softRowStateTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapSoftRowState& value)
{
    return softRowStateTexts.parse(text, value);
}
void to_json(nlohmann::json& j, DeviceMapSoftRowState value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapSoftRowState& value)
{
    value = decode<DeviceMapSoftRowState>(j);
}

void to_json(nlohmann::json& j, const DeviceMapSoftRow& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapSoftRow& value)
{
    readRecord(j, value);
}

std::vector<DeviceMapSoftRow> DeviceMapPreset::visibleSoftRows() const
{
    // Works on copies, so softRows keeps its stored order. Slots 3, 1 (empty), 2 come out as 2, 3.
    std::vector<DeviceMapSoftRow> rows;
    rows.reserve(softRows.size());
    for (const auto& row : softRows)
        if (row.state != DeviceMapSoftRowState::empty)
            rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    return rows;
}

void to_json(nlohmann::json& j, const DeviceMapPreset& value)
{
    writeRecord(j, value);
}
void from_json(const nlohmann::json& j, DeviceMapPreset& value)
{
    readRecord(j, value);
}

} // namespace ostrel
