#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/DeviceMapCatalogAdapter.h"
#include "editor/catalog/ParameterCatalog.h"
#include "platform/TextFolding.h"
#include "protocol/PCM91SysEx.h"

#include <algorithm>
#include <set>

namespace ostrel {
namespace {

// The device's text of a name: its character set, twelve characters.
std::string deviceName(const std::string& name)
{
    return PCM91SysEx::sanitizedLexiconText(name, 12);
}

} // namespace

PCMCustomControl EditorSession::controlClampedToRange(const PCMCustomControl& control, int rangeOffset,
                                                      const PCMEffect& effect)
{
    PCMCustomControl result = control;
    if (rangeOffset < 0 || size_t(rangeOffset) + 1 >= effect.type2Parameters.size())
        return result;
    const int a = effect.type2Parameters[size_t(rangeOffset)];
    const int b = effect.type2Parameters[size_t(rangeOffset) + 1];
    const int clamped = std::min(std::clamp<int>(control.lastValue, std::min(a, b), std::max(a, b)), 255);
    result.lastValue = uint8_t(clamped);
    return result;
}

PCMEffect EditorSession::comparableEffect(const PCMEffect& effect) const
{
    PCMEffect result = effect;
    for (auto& slot : result.softRowAssignments)
        if (slot == 255)
            slot = 127;

    const auto map = deviceMap();
    // Source selectors above 162 name the same few sources in several codes.
    for (int offset : EditorParameterMetadata::controlSourceKeys(effect.algorithmID, DeviceMapCatalogAdapter(map))) {
        if (offset < 0 || size_t(offset) >= result.type2Parameters.size())
            continue;
        auto& value = result.type2Parameters[size_t(offset)];
        if (value < 163 || value > 253)
            continue;
        if (value == 164)
            value = 255;
        else if (value % 2 == 1 && value != 163)
            value = 162;
        else
            value = 254;
    }
    // Values the algorithm does not use never make two sounds differ.
    if (map) {
        if (auto unlisted = map->unlistedType1Offsets(effect.algorithmID)) {
            for (int offset : *unlisted)
                if (offset >= 0 && size_t(offset) < result.type1Parameters.size())
                    result.type1Parameters[size_t(offset)] = PCMParameterValue{};
        }
    }
    for (auto& patch : result.patches) {
        const bool zeroPoints = std::all_of(patch.points.begin(), patch.points.end(), [](const PCMStoredPatchPoint& p) {
            return p.position == 0 && p.value == 0;
        });
        if (!patch.isConnected && patch.pointCount == 0 && zeroPoints &&
            (patch.sourceIndex == 0 || patch.sourceIndex == 255) &&
            (patch.destinationListID == 0 || patch.destinationListID == 127) &&
            (patch.destinationListIndex == 0 || patch.destinationListIndex == 127)) {
            patch.tempoMode = false;
            patch.sourceIndex = 255;
            patch.destinationListID = 127;
            patch.destinationListIndex = 127;
        }
    }
    result.adjust = controlClampedToRange(result.adjust, 13, result);
    for (size_t i = 0; i < result.customControls.size(); ++i)
        result.customControls[i] = controlClampedToRange(result.customControls[i], int(16 + 3 * i), result);
    return result;
}

bool EditorSession::isSameSound(const PCMEffect& a, const PCMEffect& b) const
{
    return a == b || comparableEffect(a) == comparableEffect(b);
}

std::optional<PCMLibraryPreset> EditorSession::validatedPresetLocation(const PCMLibraryPreset& preset,
                                                                       bool allowRegisters)
{
    return ostrel::validatedPresetLocation(preset, allowRegisters);
}

std::optional<PCMLibraryPreset>
EditorSession::uniqueSnapshotBaseLocation(const std::optional<PCMEffect>& target,
                                          const std::vector<PCM91ComparisonSnapshot>& candidates) const
{
    if (!target)
        return std::nullopt;
    std::optional<PCMLibraryPreset> location;
    for (const auto& snapshot : candidates) {
        if (!isSameSound(snapshot.effect, *target) || snapshot.baseFactoryProgram > 49)
            continue;
        const uint8_t bank = snapshot.baseFactoryBank;
        const bool isRegisterBase = bank == 9 || bank == 10;
        std::optional<PCMLibraryPreset> base;
        if (snapshot.baseKind == PCM91ComparisonSnapshotBaseKind::register_ || (!snapshot.baseKind && isRegisterBase)) {
            if (isRegisterBase)
                base = PCMLibraryPreset{bank, snapshot.baseFactoryProgram, snapshot.baseFactoryName,
                                        ParameterCatalog::algorithmName(snapshot.effect.algorithmID)};
        } else if (bank < 9) {
            base = PCMLibraryPreset::builtInFactoryPreset(bank, snapshot.baseFactoryProgram);
        }
        if (!base)
            continue;
        if (location && (location->bank != base->bank || location->program != base->program))
            return std::nullopt;
        location = base;
    }
    return location;
}

std::optional<std::vector<uint8_t>> EditorSession::encodedSoftRowAssignments(const DeviceMapPreset& preset)
{
    std::vector<uint8_t> bytes(size_t(PCMEffect::softRowSlotCount), 0xFF);
    for (const auto& row : preset.softRows) {
        if (row.slot > 9)
            return std::nullopt;
        uint8_t code = 0xFF;
        switch (row.state) {
        case DeviceMapSoftRowState::parameter:
        case DeviceMapSoftRowState::unresolved:
            if (!row.row || !row.column || *row.row > 15 || *row.column > 15)
                return std::nullopt;
            code = uint8_t((*row.row << 4) | *row.column);
            break;
        case DeviceMapSoftRowState::customControl:
            if (!row.customControlID || *row.customControlID > 3)
                return std::nullopt;
            code = uint8_t(0xE0 + *row.customControlID);
            break;
        case DeviceMapSoftRowState::empty: code = 0xFF; break;
        }
        bytes[row.slot] = code;
    }
    return bytes;
}

std::optional<std::pair<PCMLibraryPreset, PCMEffect>> EditorSession::findFactoryOrigin(const PCMEffect& received) const
{
    const auto map = deviceMap();
    if (!map)
        return std::nullopt;
    const PCMEffect comparable = comparableEffect(received);
    const std::string name = deviceName(received.name);
    int equalContent = 0;
    std::vector<std::pair<PCMLibraryPreset, PCMEffect>> byName;
    for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets()) {
        const auto mapPreset = map->preset(preset.bank, preset.program);
        const auto factory = map->factoryEffect(preset.bank, preset.program);
        if (!factory)
            continue;
        if (mapPreset && mapPreset->algorithmID == received.algorithmID && factory->name == received.name &&
            comparableEffect(*factory) == comparable)
            ++equalContent;
        if (!name.empty() && factory->algorithmID == received.algorithmID &&
            equalsIgnoringCaseAndDiacritics(deviceName(factory->name), name) &&
            comparableSoftRowAssignments(factory->softRowAssignments) ==
                comparableSoftRowAssignments(received.softRowAssignments))
            byName.emplace_back(preset, *factory);
    }
    // The sound is that factory preset unchanged: nothing was modified.
    if (equalContent == 1 || name.empty() || byName.size() != 1)
        return std::nullopt;
    return byName.front();
}

} // namespace ostrel
