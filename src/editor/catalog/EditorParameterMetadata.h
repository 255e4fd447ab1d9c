#pragma once

#include "editor/catalog/PCMParameterKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

struct PCMEffect;
struct PCMParameterSpecification;
class CatalogDeviceMap;

// One editable parameter of the loaded algorithm: its address, the names the device shows, its
// range and flags, its place in the patch destination lists, and where the knowledge came from
// (the device's own specification, the measured device map, or neither: the built-in table).
struct EditorParameterMetadata {
    PCMParameterKey key;
    std::string rowName;
    std::string parameterName;
    uint16_t maximumValue = 0;
    uint8_t flags = 0;
    uint8_t destinationListID = 0;
    uint16_t destinationListIndex = 0;
    bool cameFromDevice = false;
    bool cameFromDeviceMap = false;

    static constexpr uint8_t tempoLinkableFlag = 0x01;
    static constexpr uint8_t inactiveFlag = 0x08;
    // The built-in table marks a parameter that is no patch destination with list and index 127.
    static constexpr uint8_t noDestinationList = 127;

    std::string id() const { return key.label(); }

    // Whether the device uses the parameter in this algorithm.
    bool isActive() const;
    // Whether the parameter may be edited and its edits sent to the device as they are made: the
    // device or the measured device map gave its range, and the algorithm uses it. Without either
    // the built-in table's range is a guess, and the value stays read-only.
    bool isEditableLive() const;
    // The parameters the Pro pages list: those the device uses in this algorithm, in list order.
    static std::vector<EditorParameterMetadata> activeParameters(const std::vector<EditorParameterMetadata>& list);
    // The heading under which the parameter is grouped ("Modulation", "Time A", ...).
    std::string sectionTitle() const;
    std::string rangeDescription() const;

    // Merges the device's specifications into the baseline (the device map's records of the
    // effect's algorithm) or, without a baseline, into the built-in table; sorted in catalog order.
    static std::vector<EditorParameterMetadata>
    catalog(const PCMEffect& effect,
            const std::unordered_map<PCMParameterKey, PCMParameterSpecification>& specifications,
            const std::vector<EditorParameterMetadata>& baseline);

    // A parameter as the device describes it in its Parameter Specification.
    static EditorParameterMetadata fromSpecification(const PCMParameterSpecification& specification);

    // The record the program knows without the device or the device map.
    static std::vector<EditorParameterMetadata> builtInCatalog(const PCMEffect& effect);

    // Stable sort by section heading rank, then key type, then key offset.
    static void sortInCatalogOrder(std::vector<EditorParameterMetadata>& records);

    static std::optional<EditorParameterMetadata> entry(uint8_t destinationListID, uint16_t index,
                                                        const std::vector<EditorParameterMetadata>& records);

    // Offsets of the algorithm's Type 2 source-selector parameters, in the device map's order.
    static std::vector<int> controlSourceKeys(uint8_t algorithmID);
    static std::vector<int> controlSourceKeys(uint8_t algorithmID, const CatalogDeviceMap& deviceMap);

    bool isControlSourceSelector() const;
    double sliderMaximum() const;
    // A non-finite position reads as position 0.
    uint16_t rawValue(double sliderPosition) const;
    double sliderPosition(uint16_t rawValue) const;

    // Soft Row resolution: the record that a Soft Row slot controls.
    static std::optional<EditorParameterMetadata> softRowEntry(uint8_t assignment, uint8_t algorithmID,
                                                               const std::optional<std::string>& label,
                                                               const std::vector<EditorParameterMetadata>& catalog);
    static std::optional<EditorParameterMetadata>
    mappedSoftRowEntry(std::string_view name, const std::vector<EditorParameterMetadata>& catalog);
    std::optional<int> matchScore(std::string_view targetKey) const;
    // Lowercased, abbreviations spelled out, only letters and numbers kept ("Mstr Lvl" -> "masterlevel").
    static std::string matchingKey(std::string_view text);

    friend bool operator==(const EditorParameterMetadata&, const EditorParameterMetadata&) = default;
};

void to_json(nlohmann::json& j, const EditorParameterMetadata& record);
void from_json(const nlohmann::json& j, EditorParameterMetadata& record); // throws on a wrong type or range

// Hashes all nine fields, so equal records hash equally.
struct EditorParameterMetadataHash {
    size_t operator()(const EditorParameterMetadata& record) const noexcept;
};

// The fixed vocabularies of the catalog, built once on first use.
namespace parameter_catalog_tables {
// Names of the Type 2 parameters that select a modulation source.
const std::vector<std::string>& sourceSelectorNames();
// The modulation source codes a selector can hold: 0-162, then 254 and 255. Slider position n is entry n.
const std::vector<uint16_t>& sourceCodeTable();
// Section headings in the order the pages show them; any other heading ranks after them all.
const std::vector<std::string>& catalogRowOrder();
} // namespace parameter_catalog_tables

} // namespace ostrel

template <> struct std::hash<ostrel::EditorParameterMetadata> : ostrel::EditorParameterMetadataHash {
};
