/*
 * Checks the factory edit buffer layer against the map's presets when a map is loaded. The layer
 * must have the expected version, anchor and number of records, and each record must then match a
 * preset by address and algorithm. The first failure throws LoadFailure.
 */
#include "devicemap/DeviceMap.h"

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

namespace {
constexpr size_t effectHexLength = 2336; // 1168 bytes, two digits each
}

void DeviceMap::validateFactoryEditBuffers(const DeviceMapDocument& document, const DeviceMapLayerDigests& digests)
{
    if (!document.factoryEditBuffers)
        throw LoadFailure("The device map has no factory edit buffers.");
    const auto& layer = *document.factoryEditBuffers;
    if (layer.schemaVersion != 1 || !matchesAnchor(digests.factoryEditBuffers, layer.ancestorDeviceMapSHA256) ||
        static_cast<int64_t>(layer.presets.size()) != factoryPresetCount || layer.counts.presets != factoryPresetCount)
        throw LoadFailure("The factory edit buffer layer has an unexpected version, anchor or count.");

    std::unordered_map<int, uint8_t> algorithmByAddress;
    algorithmByAddress.reserve(document.presets.size());
    // Bank and program become one number: with 50 programs per bank, bank 1 program 50 would give
    // 100, the same as bank 2 program 0, so the range check below is needed.
    for (const auto& preset : document.presets)
        algorithmByAddress.emplace(preset.bank * programsPerBank + preset.program, preset.algorithmID);

    std::unordered_set<int> seen;
    seen.reserve(layer.presets.size());
    for (const auto& record : layer.presets) {
        // A program past 49 would otherwise stand for a preset of the next bank.
        const bool validAddress = record.bank < factoryBankCount && record.program < programsPerBank;
        const int address = record.bank * programsPerBank + record.program;
        // With the record count already fixed, refusing repeats means that the layer covers
        // factoryPresetCount different presets.
        const bool fresh = seen.insert(address).second;
        const auto preset = algorithmByAddress.find(address);
        if (!validAddress || !fresh || preset == algorithmByAddress.end() || preset->second != record.algorithmID ||
            record.effectHex.size() != effectHexLength)
            throw LoadFailure(fmt::format("Factory edit buffer {}-{} is duplicated, has the wrong algorithm or length.",
                                          record.bank, record.program));
    }
}

} // namespace ostrel
