/*
 * Gives the factory preset records their text and JSON forms. Enumerations go through small tables
 * pairing an enumerator with its raw text, while records go through readRecord and writeRecord,
 * which walk the fields description of the type. Decoding a layer starts at from_json for
 * DeviceMapFactoryPresetData and descends through Reader into presets, parameters, patches and
 * points; a failure climbs back the same way and gathers the path of the bad value. The lookups at
 * the end serve callers that already hold a preset or need the digest this build expects.
 */
#include "devicemap/DeviceMapFactoryPresetData.h"

#include "devicemap/DeviceMapBuildConstants.h"
#include "devicemap/DeviceMapJsonReading.h"
#include "devicemap/DeviceMapRecordFields.h"

namespace ostrel {

namespace devicemapjson {

// The ADJUST definition is the protocol's own record with its own strict reading; its failures
// join the device map's.
template <> struct Reader<PCMCustomControl> {
    // This specialization must stand before the record functions below, because reading
    // DeviceMapFactoryPresetAdjust uses it. The general Reader would call from_json directly and
    // let foreign exceptions through.
    static PCMCustomControl decode(const Json& value)
    {
        // Checked outside the try, so a wrong kind keeps its own message instead of being wrapped
        // in the one below.
        requireObject(value);
        try {
            return value.get<PCMCustomControl>();
        } catch (const std::exception& error) {
            // required and the vector reader add their key or index only to a
            // DeviceMapDecodingError; an exception of another type would pass them without a path.
            throw DeviceMapDecodingError(std::string("the control definition cannot be read (") + error.what() + ").");
        }
    }
};

} // namespace devicemapjson

using namespace devicemapjson;

namespace {
// The size argument must equal the number of rows. A larger one would leave value-initialised rows
// whose empty text parses as the first enumerator, and a smaller one does not compile.
constexpr EnumTexts<DeviceMapFactoryPresetEvidence, 3> evidenceTexts{{
    {DeviceMapFactoryPresetEvidence::twoPassAgreement, "two-pass-agreement"},
    {DeviceMapFactoryPresetEvidence::delayedAuditConfirmed, "delayed-audit-confirmed"},
    {DeviceMapFactoryPresetEvidence::singlePass, "single-pass"},
}};
// These texts are the file format: renaming an enumerator is harmless, but changing a text makes
// existing maps fail with throwUnknownText.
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
// A new enumerator needs a row here. Without one, text returns an empty view, the writer stores an
// empty string, and reading that string back fails.
constexpr EnumTexts<DeviceMapFactoryPresetSoftRowState, 4> softRowStateTexts{{
    {DeviceMapFactoryPresetSoftRowState::empty, "empty"},
    {DeviceMapFactoryPresetSoftRowState::parameter, "parameter"},
    {DeviceMapFactoryPresetSoftRowState::customControl, "custom-control"},
    {DeviceMapFactoryPresetSoftRowState::unrecognized, "unrecognized"},
}};
} // namespace

// The view points at string literals, so it stays valid for the life of the program.
std::string_view rawText(DeviceMapFactoryPresetEvidence value)
{
    return evidenceTexts.text(value);
}
// The match is exact: "single-pass" is found, "Single-Pass" is not. On false, the value keeps what
// it held before.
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
    // encode builds the JSON from the raw text, so it does not come back to this function.
    j = encode(value);
}
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetEvidence& value)
{
    // decode throws before the assignment, so a bad text leaves the target unchanged.
    value = decode<DeviceMapFactoryPresetEvidence>(j);
}
// Needed for vectors: encode passes a std::vector of this enumeration straight to nlohmann::json,
// which looks up this overload for the elements. Without it the library would write them as
// integers.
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

// Writing replaces whatever j held with a new object. Reading assigns the fields of the given
// record one at a time, so an exception partway leaves the earlier ones already changed; Reader
// avoids exposing that by filling a fresh record.
#define OSTREL_DEVICEMAP_RECORD_JSON(Record)                                                                           \
    void to_json(nlohmann::json& j, const Record& value)                                                               \
    {                                                                                                                  \
        writeRecord(j, value);                                                                                         \
    }                                                                                                                  \
    void from_json(const nlohmann::json& j, Record& value)                                                             \
    {                                                                                                                  \
        readRecord(j, value);                                                                                          \
    }

// The header declares all of these functions, so records may refer to one another whatever their
// order here. A new record needs a fields overload, a line here and its declarations in the
// header.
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
    // A linear scan over the raw class byte and the offset. If entries 4 and 9 share an address,
    // entry 4 is returned, as a copy that does not follow later changes to the preset.
    for (const auto& parameter : activeParameters)
        if (parameter.address.type == rawValue(type) && parameter.address.offset == offset)
            return parameter;
    return std::nullopt;
}

std::optional<std::string> DeviceMapFactoryPresetData::requiredAncestorDeviceMapSHA256()
{
    // Only looks the digest up; comparing it with a layer's ancestorDeviceMapSHA256 is left to the
    // caller.
    return DeviceMapBuildConstants::builtIn().layerDigests.factoryPresetData;
}

} // namespace ostrel
