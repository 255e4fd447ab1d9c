// The factory edit buffer layer: its load-time check, and the complete effect of each factory
// preset, decoded on first use through the protocol's effect codec and kept.
#include "devicemap/DeviceMap.h"

#include "protocol/PCMEffectCodec.h"

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace ostrel {

namespace {

constexpr size_t effectHexLength = 2336; // 1168 bytes, two digits each

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<uint8_t>> bytesOfHex(const std::string& text)
{
    if (text.size() != effectHexLength)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(effectHexLength / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(uint8_t(high << 4 | low));
    }
    return bytes;
}

} // namespace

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
    for (const auto& preset : document.presets)
        algorithmByAddress.emplace(preset.bank * programsPerBank + preset.program, preset.algorithmID);

    std::unordered_set<int> seen;
    seen.reserve(layer.presets.size());
    for (const auto& record : layer.presets) {
        // A program past 49 would otherwise stand for a preset of the next bank.
        const bool validAddress = record.bank < factoryBankCount && record.program < programsPerBank;
        const int address = record.bank * programsPerBank + record.program;
        const bool fresh = seen.insert(address).second;
        const auto preset = algorithmByAddress.find(address);
        if (!validAddress || !fresh || preset == algorithmByAddress.end() || preset->second != record.algorithmID ||
            record.effectHex.size() != effectHexLength)
            throw LoadFailure(fmt::format("Factory edit buffer {}-{} is duplicated, has the wrong algorithm or length.",
                                          record.bank, record.program));
    }
}

std::optional<PCMEffect> DeviceMap::factoryEffect(uint8_t bank, uint8_t program) const
{
    if (factoryEditBuffersByAddress_.empty() || bank >= factoryBankCount || program >= programsPerBank)
        return std::nullopt;
    const int address = bank * programsPerBank + program;
    const auto record = factoryEditBuffersByAddress_.find(address);
    if (record == factoryEditBuffersByAddress_.end())
        return std::nullopt;

    // Decoding runs under the lock, so two threads asking for one preset decode it once.
    std::lock_guard lock(factoryEffectLock_);
    if (const auto cached = decodedFactoryEffects_.find(address); cached != decodedFactoryEffects_.end())
        return cached->second;
    const auto bytes = bytesOfHex(record->second->effectHex);
    if (!bytes)
        return std::nullopt;
    PCMEffect effect;
    try {
        effect = PCMEffectCodec::decode(*bytes);
    } catch (const std::exception&) {
        return std::nullopt; // every codec failure means the same to the map: no effect
    }
    if (effect.algorithmID != record->second->algorithmID)
        return std::nullopt;
    decodedFactoryEffects_.emplace(address, effect);
    return effect;
}

} // namespace ostrel
