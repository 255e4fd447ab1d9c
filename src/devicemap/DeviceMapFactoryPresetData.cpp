#include "devicemap/DeviceMapFactoryPresetData.h"

#include "devicemap/DeviceMapBuildConstants.h"
#include "devicemap/DeviceMapJsonReading.h"

namespace ostrel {

namespace devicemapjson {

// The ADJUST definition is the protocol's own record with its own strict reading; its failures
// join the device map's.
template <> struct Reader<PCMCustomControl> {
    static PCMCustomControl decode(const Json& value)
    {
        requireObject(value);
        try {
            return value.get<PCMCustomControl>();
        } catch (const std::exception& error) {
            throw DeviceMapDecodingError(std::string("the control definition cannot be read (") + error.what() + ").");
        }
    }
};

} // namespace devicemapjson

using namespace devicemapjson;

namespace {
constexpr EnumTexts<DeviceMapFactoryPresetEvidence, 3> evidenceTexts{{
    {DeviceMapFactoryPresetEvidence::twoPassAgreement, "two-pass-agreement"},
    {DeviceMapFactoryPresetEvidence::delayedAuditConfirmed, "delayed-audit-confirmed"},
    {DeviceMapFactoryPresetEvidence::singlePass, "single-pass"},
}};
constexpr EnumTexts<DeviceMapFactoryPresetStoredValueAnomaly, 4> anomalyTexts{{
    {DeviceMapFactoryPresetStoredValueAnomaly::tempoFlagOutsideBoolean, "tempo-flag-outside-0-or-1"},
    {DeviceMapFactoryPresetStoredValueAnomaly::tempoFlagWithoutMappedCapability,
     "tempo-flag-without-mapped-capability"},
    {DeviceMapFactoryPresetStoredValueAnomaly::tempoPairOutsideAssumedRange, "tempo-pair-outside-assumed-1-through-24"},
    {DeviceMapFactoryPresetStoredValueAnomaly::scalarOutsideMappedRange, "scalar-outside-mapped-range"},
}};
constexpr EnumTexts<DeviceMapFactoryPresetPatchSourceRole, 2> sourceRoleTexts{{
    {DeviceMapFactoryPresetPatchSourceRole::adjust, "adjust"},
    {DeviceMapFactoryPresetPatchSourceRole::other, "other"},
}};
constexpr EnumTexts<DeviceMapFactoryPresetSoftRowState, 4> softRowStateTexts{{
    {DeviceMapFactoryPresetSoftRowState::empty, "empty"},
    {DeviceMapFactoryPresetSoftRowState::parameter, "parameter"},
    {DeviceMapFactoryPresetSoftRowState::customControl, "custom-control"},
    {DeviceMapFactoryPresetSoftRowState::unrecognized, "unrecognized"},
}};
} // namespace

std::string_view rawText(DeviceMapFactoryPresetEvidence value)
{
    return evidenceTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapFactoryPresetEvidence& value)
{
    return evidenceTexts.parse(text, value);
}
std::string_view rawText(DeviceMapFactoryPresetStoredValueAnomaly value)
{
    return anomalyTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapFactoryPresetStoredValueAnomaly& value)
{
    return anomalyTexts.parse(text, value);
}
std::string_view rawText(DeviceMapFactoryPresetPatchSourceRole value)
{
    return sourceRoleTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapFactoryPresetPatchSourceRole& value)
{
    return sourceRoleTexts.parse(text, value);
}
std::string_view rawText(DeviceMapFactoryPresetSoftRowState value)
{
    return softRowStateTexts.text(value);
}
bool fromRawText(std::string_view text, DeviceMapFactoryPresetSoftRowState& value)
{
    return softRowStateTexts.parse(text, value);
}

void to_json(nlohmann::json& j, DeviceMapFactoryPresetEvidence value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetEvidence& value)
{
    value = decode<DeviceMapFactoryPresetEvidence>(j);
}
void to_json(nlohmann::json& j, DeviceMapFactoryPresetStoredValueAnomaly value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetStoredValueAnomaly& value)
{
    value = decode<DeviceMapFactoryPresetStoredValueAnomaly>(j);
}
void to_json(nlohmann::json& j, DeviceMapFactoryPresetPatchSourceRole value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetPatchSourceRole& value)
{
    value = decode<DeviceMapFactoryPresetPatchSourceRole>(j);
}
void to_json(nlohmann::json& j, DeviceMapFactoryPresetSoftRowState value)
{
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetSoftRowState& value)
{
    value = decode<DeviceMapFactoryPresetSoftRowState>(j);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetDataSource& r)
{
    v("path", r.path);
    v("sha256", r.sha256);
    v("role", r.role);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetDataProvenance& r)
{
    v("generatedAt", r.generatedAt);
    v("builderVersion", r.builderVersion);
    v("sources", r.sources);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetDataCounts& r)
{
    v("presets", r.presets);
    v("activeParameters", r.activeParameters);
    v("parametersWithDisplayText", r.parametersWithDisplayText);
    v("offlineDisplayUnavailable", r.offlineDisplayUnavailable);
    v("patchDestinationParameters", r.patchDestinationParameters);
    v("patchInfluences", r.patchInfluences);
    v("derivedParameters", r.derivedParameters);
    v("softRows", r.softRows);
    v("adjustDestinations", r.adjustDestinations);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetStoredValue& r)
{
    v("tempoFlag", r.tempoFlag);
    v("lowByte", r.lowByte);
    v("highByte", r.highByte);
    v("rawValue", r.rawValue);
    v("anomalies", r.anomalies);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetPatchPoint& r)
{
    v("position", r.position);
    v("lowByte", r.lowByte);
    v("highByte", r.highByte);
    v("rawValue", r.rawValue);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetPatchInfluence& r)
{
    v("patchID", r.patchID);
    v("sourceIndex", r.sourceIndex);
    v("sourceRole", r.sourceRole);
    v("destinationListID", r.destinationListID);
    v("destinationListIndex", r.destinationListIndex);
    v("validFlag", r.validFlag);
    v("isConnected", r.isConnected);
    v("tempoFlag", r.tempoFlag);
    v("tempoMode", r.tempoMode);
    v("pointCount", r.pointCount);
    v("points", r.points);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetActiveParameter& r)
{
    v("address", r.address);
    v("flags", r.flags);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("groupIndex", r.groupIndex);
    v("memberIndex", r.memberIndex);
    v("rawStored", r.rawStored);
    v("displayText", r.displayText);
    v("displayTextHex", r.displayTextHex);
    v("displayEvidence", r.displayEvidence);
    v("offlineDisplayUnavailable", r.offlineDisplayUnavailable);
    v("offlineDisplayUnavailableReason", r.offlineDisplayUnavailableReason);
    v("patchInfluences", r.patchInfluences);
    v("derivedFrom", r.derivedFrom);
    v("derivedEvidence", r.derivedEvidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetSoftRow& r)
{
    v("slot", r.slot);
    v("state", r.state);
    v("row", r.row);
    v("column", r.column);
    v("customControlID", r.customControlID);
    v("customControlName", r.customControlName);
    v("storedAssignment", r.storedAssignment);
    v("reportedAssignment", r.reportedAssignment);
    v("assignmentResponseHex", r.assignmentResponseHex);
    v("customControlResponseHex", r.customControlResponseHex);
    v("customControlNameHex", r.customControlNameHex);
    v("customControlNameControlByteOffsets", r.customControlNameControlByteOffsets);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetAdjustDestination& r)
{
    v("address", r.address);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("patchIDs", r.patchIDs);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetAdjust& r)
{
    v("definition", r.definition);
    v("rawMinimum", r.rawMinimum);
    v("rawMaximum", r.rawMaximum);
    v("lowerLimit", r.lowerLimit);
    v("upperLimit", r.upperLimit);
    v("midPoint", r.midPoint);
    v("destinations", r.destinations);
    v("patches", r.patches);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPreset& r)
{
    v("bank", r.bank);
    v("program", r.program);
    v("name", r.name);
    v("algorithmID", r.algorithmID);
    v("activeParameters", r.activeParameters);
    v("softRows", r.softRows);
    v("adjust", r.adjust);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetData& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("provenance", r.provenance);
    v("counts", r.counts);
    v("presets", r.presets);
}

#define OSTREL_DEVICEMAP_RECORD_JSON(Record)                                                                           \
    void to_json(nlohmann::json& j, const Record& value)                                                               \
    {                                                                                                                  \
        writeRecord(j, value);                                                                                         \
    }                                                                                                                  \
    void from_json(const nlohmann::json& j, Record& value)                                                             \
    {                                                                                                                  \
        readRecord(j, value);                                                                                          \
    }

OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetDataSource)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetDataProvenance)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetDataCounts)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetStoredValue)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetPatchPoint)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetPatchInfluence)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetActiveParameter)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetSoftRow)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetAdjustDestination)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetAdjust)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPreset)
OSTREL_DEVICEMAP_RECORD_JSON(DeviceMapFactoryPresetData)

#undef OSTREL_DEVICEMAP_RECORD_JSON

std::optional<DeviceMapFactoryPresetActiveParameter> DeviceMapFactoryPreset::activeParameter(PCMParameterType type,
                                                                                             uint8_t offset) const
{
    for (const auto& parameter : activeParameters)
        if (parameter.address.type == rawValue(type) && parameter.address.offset == offset)
            return parameter;
    return std::nullopt;
}

std::optional<std::string> DeviceMapFactoryPresetData::requiredAncestorDeviceMapSHA256()
{
    return DeviceMapBuildConstants::builtIn().layerDigests.factoryPresetData;
}

} // namespace ostrel
