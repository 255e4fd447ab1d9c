/*
 * Defines the factory preset layer as plain value records: a layer holds presets, and a preset
 * holds its active parameters, soft rows and one ADJUST definition with destinations and patches.
 * Records own their contents and refer to one another by address or number, not by pointer, so
 * they can be copied freely. The to_json and from_json pairs tie them to the strict reader, where
 * a std::optional member is an optional key and other members are required.
 * DeviceMap::factoryPresetData fills a layer from the map file once and returns it by value. Raw
 * bytes are kept beside the values interpreted from them, and these records do not check that the
 * two agree.
 */
#pragma once

#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"
#include "protocol/PCMCustomControl.h"
#include "protocol/PCMParameterType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// How firmly a measured fact of a factory preset stands.
enum class DeviceMapFactoryPresetEvidence { twoPassAgreement, delayedAuditConfirmed, singlePass };
// What the map's builder noticed about a stored value.
enum class DeviceMapFactoryPresetStoredValueAnomaly {
    // The flag is still read as stored: a tempoFlag of 2 is a valid uint8_t, so it decodes without
    // error and this mark tells the reader of the record that it is neither 0 nor 1.
    tempoFlagOutsideBoolean,
    tempoFlagWithoutMappedCapability,
    // By its raw text the assumed range is 1 through 24, so a pair giving 0 or 25 falls outside
    // it. The bytes themselves are not corrected.
    tempoPairOutsideAssumedRange,
    scalarOutsideMappedRange,
};
// PatchInfluence starts as other, so code that builds one by hand must set adjust explicitly.
enum class DeviceMapFactoryPresetPatchSourceRole { adjust, other };
enum class DeviceMapFactoryPresetSoftRowState { empty, parameter, customControl, unrecognized };

// Returns an empty view for a value that has no row in its text table.
std::string_view rawText(DeviceMapFactoryPresetEvidence value);
// Returns false for an unknown text and leaves value untouched, so check the result before using
// value.
bool fromRawText(std::string_view text, DeviceMapFactoryPresetEvidence& value);
std::string_view rawText(DeviceMapFactoryPresetStoredValueAnomaly value);
bool fromRawText(std::string_view text, DeviceMapFactoryPresetStoredValueAnomaly& value);
std::string_view rawText(DeviceMapFactoryPresetPatchSourceRole value);
bool fromRawText(std::string_view text, DeviceMapFactoryPresetPatchSourceRole& value);
std::string_view rawText(DeviceMapFactoryPresetSoftRowState value);
bool fromRawText(std::string_view text, DeviceMapFactoryPresetSoftRowState& value);
// These functions must stay in the namespace of their types, since nlohmann::json finds them by
// argument-dependent lookup.
void to_json(nlohmann::json& j, DeviceMapFactoryPresetEvidence value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetEvidence& value);
void to_json(nlohmann::json& j, DeviceMapFactoryPresetStoredValueAnomaly value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetStoredValueAnomaly& value);
void to_json(nlohmann::json& j, DeviceMapFactoryPresetPatchSourceRole value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetPatchSourceRole& value);
void to_json(nlohmann::json& j, DeviceMapFactoryPresetSoftRowState value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetSoftRowState& value);

struct DeviceMapFactoryPresetDataSource {
    std::string path;
    std::string sha256;
    std::string role;

    // The defaulted comparison goes member by member, and vectors compare in order, so two records
    // with the same elements in a different order are unequal.
    friend bool operator==(const DeviceMapFactoryPresetDataSource&, const DeviceMapFactoryPresetDataSource&) = default;
};

struct DeviceMapFactoryPresetDataProvenance {
    std::string generatedAt;
    std::string builderVersion;
    std::vector<DeviceMapFactoryPresetDataSource> sources;

    friend bool operator==(const DeviceMapFactoryPresetDataProvenance&,
                           const DeviceMapFactoryPresetDataProvenance&) = default;
};

// Totals as written in the file. Reading does not recompute them: the check in the loading code
// uses presets.size(), not the presets count here.
struct DeviceMapFactoryPresetDataCounts {
    int64_t presets = 0;
    int64_t activeParameters = 0;
    int64_t parametersWithDisplayText = 0;
    int64_t offlineDisplayUnavailable = 0;
    int64_t patchDestinationParameters = 0;
    int64_t patchInfluences = 0;
    int64_t derivedParameters = 0;
    int64_t softRows = 0;
    int64_t adjustDestinations = 0;

    friend bool operator==(const DeviceMapFactoryPresetDataCounts&, const DeviceMapFactoryPresetDataCounts&) = default;
};

// One stored value in three forms: the separate bytes, the number the file gives as rawValue, and
// the number scalarValueFromBytes computes from the bytes.
struct DeviceMapFactoryPresetStoredValue {
    uint8_t tempoFlag = 0;
    uint8_t lowByte = 0;
    uint8_t highByte = 0;
    // Read from its own key, not derived from the bytes, so it can differ from
    // scalarValueFromBytes.
    uint16_t rawValue = 0;
    std::vector<DeviceMapFactoryPresetStoredValueAnomaly> anomalies;
    // The explicit default matters: the zero value of this enumeration is twoPassAgreement, so an
    // uninitialised-by-default member in a value-initialised record would claim stronger evidence
    // than was given.
    DeviceMapFactoryPresetEvidence evidence = DeviceMapFactoryPresetEvidence::singlePass;

    // The stored byte pair as one number, low byte first.
    uint16_t scalarValueFromBytes() const { return uint16_t(lowByte + 256 * highByte); }

    friend bool operator==(const DeviceMapFactoryPresetStoredValue&,
                           const DeviceMapFactoryPresetStoredValue&) = default;
};

struct DeviceMapFactoryPresetPatchPoint {
    uint8_t position = 0;
    uint8_t lowByte = 0;
    uint8_t highByte = 0;
    uint16_t rawValue = 0;

    // Low byte first: lowByte 44 and highByte 1 give 44 + 256 = 300. The sum is formed as an int,
    // and its largest value, 255 + 256 * 255 = 65535, just fits the result type.
    uint16_t scalarValueFromBytes() const { return uint16_t(lowByte + 256 * highByte); }

    friend bool operator==(const DeviceMapFactoryPresetPatchPoint&, const DeviceMapFactoryPresetPatchPoint&) = default;
};

struct DeviceMapFactoryPresetPatchInfluence {
    int64_t patchID = 0;
    uint8_t sourceIndex = 0;
    DeviceMapFactoryPresetPatchSourceRole sourceRole = DeviceMapFactoryPresetPatchSourceRole::other;
    uint8_t destinationListID = 0;
    uint16_t destinationListIndex = 0;
    // The raw flag and isConnected are separate keys; setting one does not update the other. The
    // same holds for tempoFlag and tempoMode below.
    uint8_t validFlag = 0;
    bool isConnected = false;
    uint8_t tempoFlag = 0;
    bool tempoMode = false;
    // Stored beside the vector and not enforced against it, so use points.size() as the bound when
    // walking points.
    uint8_t pointCount = 0;
    std::vector<DeviceMapFactoryPresetPatchPoint> points;
    DeviceMapFactoryPresetEvidence evidence = DeviceMapFactoryPresetEvidence::singlePass;

    friend bool operator==(const DeviceMapFactoryPresetPatchInfluence&,
                           const DeviceMapFactoryPresetPatchInfluence&) = default;
};

struct DeviceMapFactoryPresetActiveParameter {
    DeviceMapFactoryPresetParameterAddress address;
    uint8_t flags = 0;
    std::string group;
    std::string name;
    uint16_t maximum = 0;
    uint8_t groupIndex = 0;
    uint8_t memberIndex = 0;
    DeviceMapFactoryPresetStoredValue rawStored;
    // Absent and empty differ: without a value the key is left out on writing, while an empty
    // string is written as an empty string.
    std::optional<std::string> displayText;
    std::optional<std::string> displayTextHex;
    std::optional<DeviceMapFactoryPresetEvidence> displayEvidence;
    bool offlineDisplayUnavailable = false;
    std::optional<std::string> offlineDisplayUnavailableReason;
    std::vector<DeviceMapFactoryPresetPatchInfluence> patchInfluences;
    // An address to look up, not a link to the entry. To pass it to activeParameter, first convert
    // its class byte with parameterType, which has no value for an unknown class, and expect that
    // the lookup may find nothing.
    std::optional<DeviceMapFactoryPresetParameterAddress> derivedFrom;
    std::optional<DeviceMapFactoryPresetEvidence> derivedEvidence;

    // The raw class byte, not a PCMParameterType; address.parameterType gives the checked form.
    uint8_t type() const { return address.type; }
    uint8_t offset() const { return address.offset; }

    friend bool operator==(const DeviceMapFactoryPresetActiveParameter&,
                           const DeviceMapFactoryPresetActiveParameter&) = default;
};

// The state does not govern which optional members are filled, at least not by any rule in this
// type, so test each one before using it.
struct DeviceMapFactoryPresetSoftRow {
    uint8_t slot = 0;
    DeviceMapFactoryPresetSoftRowState state = DeviceMapFactoryPresetSoftRowState::empty;
    // Optional because 0 is a legal stored number: a row of 0 is not the same as no row.
    std::optional<uint8_t> row;
    std::optional<uint8_t> column;
    std::optional<uint8_t> customControlID;
    std::optional<std::string> customControlName;
    // Both assignments are kept so that a difference between them stays visible; neither is
    // derived from the other.
    uint8_t storedAssignment = 0;
    uint8_t reportedAssignment = 0;
    std::optional<std::string> assignmentResponseHex;
    std::optional<std::string> customControlResponseHex;
    std::optional<std::string> customControlNameHex;
    std::vector<int64_t> customControlNameControlByteOffsets;
    DeviceMapFactoryPresetEvidence evidence = DeviceMapFactoryPresetEvidence::singlePass;

    friend bool operator==(const DeviceMapFactoryPresetSoftRow&, const DeviceMapFactoryPresetSoftRow&) = default;
};

struct DeviceMapFactoryPresetAdjustDestination {
    DeviceMapFactoryPresetParameterAddress address;
    std::string group;
    std::string name;
    uint16_t maximum = 0;
    // Held as int64_t, like patchID in DeviceMapFactoryPresetPatchInfluence. An empty list is
    // valid, but a missing key is not.
    std::vector<int64_t> patchIDs;
    DeviceMapFactoryPresetEvidence evidence = DeviceMapFactoryPresetEvidence::singlePass;

    friend bool operator==(const DeviceMapFactoryPresetAdjustDestination&,
                           const DeviceMapFactoryPresetAdjustDestination&) = default;
};

struct DeviceMapFactoryPresetAdjust {
    // Read by its own Reader, which turns failures of the protocol record into device map errors.
    PCMCustomControl definition;
    uint8_t rawMinimum = 0;
    uint8_t rawMaximum = 0;
    // The type does not require lowerLimit <= midPoint <= upperLimit; code that relies on that
    // order has to check it.
    uint16_t lowerLimit = 0;
    uint16_t upperLimit = 0;
    uint16_t midPoint = 0;
    std::vector<DeviceMapFactoryPresetAdjustDestination> destinations;
    std::vector<DeviceMapFactoryPresetPatchInfluence> patches;
    DeviceMapFactoryPresetEvidence evidence = DeviceMapFactoryPresetEvidence::singlePass;

    friend bool operator==(const DeviceMapFactoryPresetAdjust&, const DeviceMapFactoryPresetAdjust&) = default;
};

// The measured contents of one factory preset.
struct DeviceMapFactoryPreset {
    uint8_t bank = 0;
    uint8_t program = 0;
    std::string name;
    uint8_t algorithmID = 0;
    // Order matters to activeParameter, which returns the first match, and repeated addresses are
    // not rejected on reading.
    std::vector<DeviceMapFactoryPresetActiveParameter> activeParameters;
    std::vector<DeviceMapFactoryPresetSoftRow> softRows;
    // Not optional, so a preset always carries this member, and a null in its place in the file is
    // an error.
    DeviceMapFactoryPresetAdjust adjust;

    // The first active parameter at this address.
    std::optional<DeviceMapFactoryPresetActiveParameter> activeParameter(PCMParameterType type, uint8_t offset) const;

    friend bool operator==(const DeviceMapFactoryPreset&, const DeviceMapFactoryPreset&) = default;
};

// The factory preset data layer, read from the map file on request.
struct DeviceMapFactoryPresetData {
    static constexpr int64_t currentSchemaVersion = 1;
    // The anchored ancestor this build's layer rests on; absent in a build that ships no map.
    static std::optional<std::string> requiredAncestorDeviceMapSHA256();

    // Starts at 0, so a layer that was never filled does not pass for currentSchemaVersion, which
    // is 1.
    int64_t schemaVersion = 0;
    std::string ancestorDeviceMapSHA256;
    DeviceMapFactoryPresetDataProvenance provenance;
    DeviceMapFactoryPresetDataCounts counts;
    // The loading code drops the whole layer if this size is not DeviceMap::factoryPresetCount.
    // Each call to factoryPresetData copies these presets, so hold on to the result rather than
    // calling it for every lookup.
    std::vector<DeviceMapFactoryPreset> presets;

    friend bool operator==(const DeviceMapFactoryPresetData&, const DeviceMapFactoryPresetData&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapFactoryPresetDataSource& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetDataSource& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetDataProvenance& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetDataProvenance& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetDataCounts& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetDataCounts& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetStoredValue& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetStoredValue& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetPatchPoint& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetPatchPoint& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetPatchInfluence& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetPatchInfluence& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetActiveParameter& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetActiveParameter& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetSoftRow& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetSoftRow& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetAdjustDestination& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetAdjustDestination& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetAdjust& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetAdjust& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPreset& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPreset& value);
void to_json(nlohmann::json& j, const DeviceMapFactoryPresetData& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetData& value);

} // namespace ostrel
