/*
 * Checks the tempo layer of a decoded map before its texts are used. It first compares the layer's
 * version, anchor and counts, then indexes tables and algorithms, and finally follows each record
 * to its owner, its table and, for delay taps, its Master Delay. The indexes hold pointers into
 * the document and last only for this call. The first failure throws LoadFailure, and the document
 * is left unchanged.
 */
#include "devicemap/DeviceMap.h"

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

void DeviceMap::validateTempoValueText(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests)
{
    if (!document.tempoValueText)
        throw LoadFailure("The device map has no tempo value text.");
    const auto& layer = *document.tempoValueText;
    if (layer.schemaVersion != 1 || !matchesAnchor(digests.tempoValueText, layer.ancestorDeviceMapSHA256) ||
        layer.counts.parameters != static_cast<int64_t>(layer.parameters.size()) ||
        layer.counts.tables != static_cast<int64_t>(layer.tables.size()) || layer.counts.gridMismatches != 0 ||
        layer.counts.factoryMismatches != 0)
        throw LoadFailure("The tempo value text layer has an unexpected version, anchor or count.");

    std::unordered_map<std::string, const DeviceMapTempoTable*> tables;
    tables.reserve(layer.tables.size());
    for (const auto& table : layer.tables)
        tables[table.id] = &table;
    if (static_cast<int64_t>(tables.size()) < layer.counts.tables)
        throw LoadFailure("The tempo value text layer contains a duplicate table.");

    std::unordered_map<uint8_t, const DeviceMapAlgorithm*> algorithms;
    // If an id occurred twice, emplace would keep the first algorithm.
    for (const auto& algorithm : document.algorithms)
        algorithms.emplace(algorithm.id, &algorithm);

    std::unordered_set<TempoParameterKey> seen;
    seen.reserve(layer.parameters.size());
    for (const auto& record : layer.parameters) {
        const auto matches = [&] {
            // Done before the lookups, so a repeated address is refused even when both records
            // would match.
            if (!seen.insert(TempoParameterKey{record.algorithmID, record.type, record.offset}).second)
                return false;
            const auto algorithm = algorithms.find(record.algorithmID);
            if (algorithm == algorithms.end())
                return false;
            const auto* owner = algorithm->second->findParameter(record.type, record.offset);
            if (!owner || !owner->isTempoCapable() || owner->group != record.group || owner->name != record.name ||
                owner->maximum != record.maximum)
                return false;
            const auto table = tables.find(record.tableID);
            // The cast to size_t makes the addition exact, so the largest maximum, 65535, asks for
            // 65536 texts.
            if (table == tables.end() || table->second->rawTexts.size() != size_t(record.maximum) + 1)
                return false;
            // The master must exist in the record's own algorithm and carry this exact name, since
            // its percentage scales the tap.
            if (record.tableClass == DeviceMapTempoTableClass::delayTap) {
                if (!record.masterDelay)
                    return false;
                const auto* master = algorithm->second->findParameter(record.masterDelay->type, record.masterDelay->offset);
                return master && master->name == "Mstr Dly";
            }
            return !record.masterDelay.has_value();
        }();
        if (!matches)
            throw LoadFailure(fmt::format("Tempo table owner {}/{}/{} does not match the map.", record.algorithmID,
                                          record.group, record.name));
    }
}

} // namespace ostrel
