// The load-time checks of the display-dependency, independent-display and display-formula layers.
#include "devicemap/DeviceMap.h"

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

namespace {

// The pointers refer into the document, which must outlive the result and keep its algorithm list
// unchanged. If an id occurs twice, emplace keeps the first algorithm.
std::unordered_map<uint8_t, const DeviceMapAlgorithm*> algorithmsByID(const DeviceMapDocument& document)
{
    std::unordered_map<uint8_t, const DeviceMapAlgorithm*> algorithms;
    for (const auto& algorithm : document.algorithms)
        algorithms.emplace(algorithm.id, &algorithm);
    return algorithms;
}

// All four values must agree on the same parameter, so a layer entry whose address is right but
// whose group or name differs is refused.
bool hasNamedParameter(const DeviceMapAlgorithm& algorithm, uint8_t type, uint8_t offset, const std::string& group,
                       const std::string& name)
{
    for (const auto& parameter : algorithm.parameters)
        if (parameter.type == type && parameter.offset == offset && parameter.group == group && parameter.name == name)
            return true;
    return false;
}

// An absent address passes, because a formula carries just some of master, link and size. A
// present one must resolve within the formula's own algorithm.
bool hasAddress(const DeviceMapAlgorithm& algorithm,
                const std::optional<DeviceMapFactoryPresetParameterAddress>& address)
{
    return !address || algorithm.findParameter(address->type, address->offset) != nullptr;
}

} // namespace

// Checks in two stages: first the totals, version and anchor of the whole layer, then each display
// against the algorithm it belongs to. The first failure throws, so returning normally means that
// the whole layer was accepted.
void DeviceMap::validateDisplayDependencies(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests)
{
    if (!document.displayDependencies)
        throw LoadFailure("The device map has no display dependencies.");
    const auto& layer = *document.displayDependencies;
    int64_t displays = 0;
    int64_t edges = 0;
    std::unordered_set<uint8_t> entryIDs;
    bool distinctEntries = true;
    for (const auto& entry : layer.algorithms) {
        // Stays false once an algorithm id repeats. Distinct entries matter below, where duplicate
        // displays are looked for within one entry at a time.
        distinctEntries = entryIDs.insert(entry.algorithmID).second && distinctEntries;
        displays += static_cast<int64_t>(entry.displays.size());
        for (const auto& display : entry.displays)
            edges += static_cast<int64_t>(display.influencedBy.size());
    }
    // The stored counts are compared with totals recounted from the entries, which catches a layer
    // that lost or gained displays or edges.
    if (layer.schemaVersion != 1 || !matchesAnchor(digests.displayDependencies, layer.ancestorDeviceMapSHA256) ||
        layer.counts.influencedDisplays != displays || layer.counts.edges != edges || !distinctEntries)
        throw LoadFailure("The display dependency layer has an unexpected version, anchor or count.");

    const auto algorithms = algorithmsByID(document);
    for (const auto& entry : layer.algorithms) {
        const auto found = algorithms.find(entry.algorithmID);
        if (found == algorithms.end())
            throw LoadFailure(fmt::format("Display dependencies name unknown algorithm {}.", entry.algorithmID));
        const auto& algorithm = *found->second;
        std::unordered_set<int> addresses;
        for (const auto& display : entry.displays) {
            // Type and offset are packed into one number, for example type 2 and offset 5 into
            // 517, so a second display at the same address makes the insert fail. A display
            // without influencers is refused too.
            bool valid = addresses.insert(display.type * 256 + display.offset).second &&
                         hasNamedParameter(algorithm, display.type, display.offset, display.group, display.name) &&
                         !display.influencedBy.empty();
            // The loop condition includes valid, so the first bad influence ends the loop and its
            // result is not overwritten by a later good one.
            for (size_t i = 0; valid && i < display.influencedBy.size(); ++i) {
                const auto& influence = display.influencedBy[i];
                // An influence must be a parameter of the same algorithm, and a display may not be
                // listed as influencing itself.
                valid =
                    hasNamedParameter(algorithm, influence.type, influence.offset, influence.group, influence.name) &&
                    !(influence.type == display.type && influence.offset == display.offset);
            }
            if (!valid)
                throw LoadFailure(fmt::format("Display dependency {}/{}/{} does not match the map.", entry.algorithmID,
                                              display.group, display.name));
        }
    }
}

// Accepts the layer only if each entry names a real parameter that has a value table and at least
// one factory match. Entries are checked after the layer's own version, anchor and counts.
void DeviceMap::validateIndependentDisplays(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests)
{
    if (!document.independentDisplays)
        throw LoadFailure("The device map has no independent display layer.");
    const auto& layer = *document.independentDisplays;
    if (layer.schemaVersion != 1 || !matchesAnchor(digests.independentDisplays, layer.ancestorDeviceMapSHA256) ||
        layer.counts.parameters != static_cast<int64_t>(layer.parameters.size()) || layer.counts.factoryMismatches != 0)
        throw LoadFailure("The independent display layer has an unexpected version, anchor or count.");

    const auto algorithms = algorithmsByID(document);
    // The key has no type or offset, because value tables are looked up by algorithm, group, name
    // and maximum. Collecting the keys first spares a scan of the tables for each entry.
    std::unordered_set<ValueTableKey> tables;
    tables.reserve(document.valueText.tables.size());
    for (const auto& table : document.valueText.tables)
        tables.insert(ValueTableKey{table.algorithmID, table.group, table.name, table.maximum});

    for (const auto& entry : layer.parameters) {
        // The lambda is called on the spot, so each failed condition can return early while the
        // error is worded in one place.
        const auto matches = [&] {
            // An entry needs positive evidence: zero factory matches are refused even though the
            // layer reports no mismatches.
            if (entry.factoryMatches < 1)
                return false;
            const auto found = algorithms.find(entry.algorithmID);
            if (found == algorithms.end())
                return false;
            bool owner = false;
            // The conditions must hold for one and the same parameter. Tempo-capable parameters
            // don't qualify, even when address, names and maximum agree.
            for (const auto& parameter : found->second->parameters)
                owner = owner || (parameter.type == entry.type && parameter.offset == entry.offset &&
                                  parameter.group == entry.group && parameter.name == entry.name &&
                                  parameter.maximum == entry.maximum && !parameter.isTempoCapable());
            return owner && tables.contains(ValueTableKey{entry.algorithmID, entry.group, entry.name, entry.maximum});
        }();
        if (!matches)
            throw LoadFailure(fmt::format("Independent display {}/{}/{} does not match the map.", entry.algorithmID,
                                          entry.group, entry.name));
    }
}

// Makes sure that the references inside the layer resolve before formulas are used: addresses to
// parameters, and ids to tables and scales. It does not check whether a formula has the fields its
// rule needs; the resolver answers such a case with nothing.
void DeviceMap::validateDisplayFormulas(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests)
{
    if (!document.displayFormulas)
        throw LoadFailure("The device map has no display formulas.");
    const auto& layer = *document.displayFormulas;
    if (layer.schemaVersion != 1 || !matchesAnchor(digests.displayFormulas, layer.ancestorDeviceMapSHA256) ||
        layer.counts.parameters != static_cast<int64_t>(layer.parameters.size()) ||
        layer.counts.tables != static_cast<int64_t>(layer.tables.size()) || layer.counts.gridMismatches != 0 ||
        layer.counts.factoryMismatches != 0)
        throw LoadFailure("The display formula layer has an unexpected version, anchor or count.");

    // Lengths are kept along with the ids because class tables must fit the formula's maximum
    // exactly.
    std::unordered_map<std::string, size_t> tableLengths;
    for (const auto& table : layer.tables)
        tableLengths.emplace(table.id, table.rawTexts.size());
    std::unordered_set<std::string> scales;
    for (const auto& scale : layer.sizeScales)
        scales.insert(scale.id);
    const auto algorithms = algorithmsByID(document);

    std::unordered_set<TempoParameterKey> seen;
    seen.reserve(layer.parameters.size());
    for (const auto& formula : layer.parameters) {
        const auto matches = [&] {
            // The insert also records the address, so the second formula for the same algorithm,
            // type and offset fails here.
            if (!seen.insert(TempoParameterKey{formula.algorithmID, formula.type, formula.offset}).second)
                return false;
            const auto found = algorithms.find(formula.algorithmID);
            if (found == algorithms.end())
                return false;
            const auto& algorithm = *found->second;
            bool owner = false;
            for (const auto& parameter : algorithm.parameters)
                owner = owner || (parameter.type == formula.type && parameter.offset == formula.offset &&
                                  parameter.group == formula.group && parameter.name == formula.name &&
                                  parameter.maximum == formula.maximum);
            if (!owner || !hasAddress(algorithm, formula.master) || !hasAddress(algorithm, formula.link) ||
                !hasAddress(algorithm, formula.size))
                return false;
            // A formula may leave out the scale; an id that is given must exist in the layer.
            if (formula.sizeScaleID && !scales.contains(*formula.sizeScaleID))
                return false;
            // Only existence is required here, not a length. An index that falls outside the table
            // is left to the resolver, which then returns nothing.
            if (formula.tableID && !tableLengths.contains(*formula.tableID))
                return false;
            if (formula.classTableIDs) {
                if (formula.classTableIDs->size() != 20)
                    return false;
                for (const auto& id : *formula.classTableIDs) {
                    // An empty id is allowed and skipped, so the list keeps its 20 positions even
                    // where there is no table.
                    if (id.empty())
                        continue;
                    const auto length = tableLengths.find(id);
                    // One text is needed for each raw value from 0 to maximum: a maximum of 127
                    // requires exactly 128 texts, and both 127 and 129 are refused.
                    if (length == tableLengths.end() || length->second != size_t(formula.maximum) + 1)
                        return false;
                }
            }
            return true;
        }();
        if (!matches)
            throw LoadFailure(fmt::format("Display formula {}/{}/{} does not match the map.", formula.algorithmID,
                                          formula.group, formula.name));
    }
}

} // namespace ostrel
