/*
 * Compares a sound with the factory presets, by content and by name, and encodes a map preset's
 * Soft Row. The three searches walk the built-in catalogue and give an answer only when a single
 * candidate remains. exactFactoryPreset and findFactoryOrigin take the factory sounds from the
 * device map and compare comparableEffect forms, while uniqueFactoryPreset needs just the
 * catalogue's names. Nothing is kept between calls.
 */
#include "editor/session/core/FactoryPresetMatches.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/core/EffectComparisons.h"
#include "platform/TextFolding.h"
#include "protocol/PCM91SysEx.h"

namespace ostrel {
namespace {

// The device's text of a name: its character set, twelve characters.
std::string deviceName(const std::string& name)
{
    return PCM91SysEx::sanitizedLexiconText(name, 12);
}

} // namespace

std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect& effect, const std::shared_ptr<const DeviceMap>& map)
{
    if (!map)
        return std::nullopt;
    // Normalised once before the loop; each factory sound is normalised only after its algorithm
    // and name have matched.
    const PCMEffect comparable = comparableEffect(effect, map);
    std::optional<PCMLibraryPreset> match;
    for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets()) {
        const auto mapPreset = map->preset(preset.bank, preset.program);
        if (!mapPreset || mapPreset->algorithmID != effect.algorithmID)
            continue;
        const auto factory = map->factoryEffect(preset.bank, preset.program);
        // The names are compared exactly here, so a difference in case alone rules the preset out.
        if (!factory || factory->name != effect.name || comparableEffect(*factory, map) != comparable)
            continue;
        if (match)
            return std::nullopt; // several presets hold this content
        match = preset;
    }
    return match;
}

std::optional<std::pair<PCMLibraryPreset, PCMEffect>> findFactoryOrigin(const PCMEffect& received,
                                                                        const std::shared_ptr<const DeviceMap>& map)
{
    if (!map)
        return std::nullopt;
    const PCMEffect comparable = comparableEffect(received, map);
    const std::string name = deviceName(received.name);
    // Counts presets that pass the same test as in exactFactoryPreset. The loop must run to its
    // end, since one such match anywhere overrides the matches by name.
    int equalContent = 0;
    std::vector<std::pair<PCMLibraryPreset, PCMEffect>> byName;
    for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets()) {
        const auto mapPreset = map->preset(preset.bank, preset.program);
        const auto factory = map->factoryEffect(preset.bank, preset.program);
        if (!factory)
            continue;
        if (mapPreset && mapPreset->algorithmID == received.algorithmID && factory->name == received.name &&
            comparableEffect(*factory, map) == comparable)
            ++equalContent;
        // An edited sound no longer equals its origin's content, so this looser test leaves the
        // other parameters out. An empty name is excluded.
        if (!name.empty() && factory->algorithmID == received.algorithmID &&
            equalsIgnoringCaseAndDiacritics(deviceName(factory->name), name) &&
            comparableSoftRowAssignments(factory->softRowAssignments) ==
                comparableSoftRowAssignments(received.softRowAssignments))
            byName.emplace_back(preset, *factory);
    }
    // The sound is that factory preset unchanged: nothing was modified.
    if (equalContent == 1 || name.empty() || byName.size() != 1)
        return std::nullopt;
    // The pair carries the preset's full effect, so the caller has the unmodified sound to compare
    // with.
    return byName.front();
}

std::optional<PCMLibraryPreset> uniqueFactoryPreset(const std::string& name)
{
    const std::string wanted = deviceName(name);
    if (wanted.empty())
        return std::nullopt;
    std::optional<PCMLibraryPreset> match;
    for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets()) {
        if (!equalsIgnoringCaseAndDiacritics(deviceName(preset.name), wanted))
            continue;
        if (match)
            return std::nullopt;
        match = preset;
    }
    return match;
}

std::optional<std::vector<uint8_t>> encodedSoftRowAssignments(const DeviceMapPreset& preset)
{
    // Starts with every slot empty, so a slot the map does not list stays 0xFF.
    std::vector<uint8_t> bytes(size_t(PCMEffect::softRowSlotCount), 0xFF);
    for (const auto& row : preset.softRows) {
        // Checked before the slot is used as an index into the bytes.
        if (row.slot > 9)
            return std::nullopt;
        uint8_t code = 0xFF;
        switch (row.state) {
        case DeviceMapSoftRowState::parameter:
        case DeviceMapSoftRowState::unresolved:
            if (!row.row || !row.column || *row.row > 15 || *row.column > 15)
                return std::nullopt;
            // Row in the high four bits, column in the low four: row 2, column 5 gives 0x25. The
            // limit of 15 above keeps each in its half.
            code = uint8_t((*row.row << 4) | *row.column);
            break;
        case DeviceMapSoftRowState::customControl:
            if (!row.customControlID || *row.customControlID > 3)
                return std::nullopt;
            // Custom controls 0 to 3 become 0xE0 to 0xE3.
            code = uint8_t(0xE0 + *row.customControlID);
            break;
        case DeviceMapSoftRowState::empty: code = 0xFF; break;
        }
        bytes[row.slot] = code;
    }
    return bytes;
}

} // namespace ostrel
