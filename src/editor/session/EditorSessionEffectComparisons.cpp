#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "platform/TextFolding.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

std::string deviceName(const std::string& name)
{
    return PCM91SysEx::sanitizedLexiconText(name, 12);
}

std::string joined(const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? separator : std::string()) + items[i];
    return text;
}

// "Type 1 #0 #3 …": at most six offsets, then how many more.
template <class Values>
std::optional<std::string> offsetsItem(const std::string& title, const Values& a, const Values& b)
{
    std::vector<std::string> entries;
    if (a.size() != b.size()) {
        entries.push_back("layout");
    } else {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                entries.push_back(fmt::format("#{}", i));
    }
    if (entries.empty())
        return std::nullopt;
    const size_t shown = std::min<size_t>(entries.size(), 6);
    std::string text = title + " " + joined(std::vector<std::string>(entries.begin(), entries.begin() + shown), " ");
    if (entries.size() > 6)
        text += fmt::format(" +{}", entries.size() - 6);
    return text;
}

} // namespace

std::string EditorSession::controlChangeSummary(const PCMCustomControl& a, const PCMCustomControl& b)
{
    std::vector<std::string> items;
    if (a.lastValue != b.lastValue)
        items.push_back(fmt::format("value {}→{}", a.lastValue, b.lastValue));
    if (a.name != b.name)
        items.push_back("name");
    if (a.highLabel != b.highLabel || a.lowLabel != b.lowLabel || a.midLabel != b.midLabel ||
        a.highRangeLabel != b.highRangeLabel || a.lowRangeLabel != b.lowRangeLabel)
        items.push_back("labels");
    return items.empty() ? std::string() : " (" + joined(items, ", ") + ")";
}

std::string EditorSession::presetDifferenceDescriptions(const PCMEffect& a, const PCMEffect& b) const
{
    std::vector<std::string> items;
    if (a.algorithmID != b.algorithmID)
        items.push_back("algorithm");
    if (a.name != b.name)
        items.push_back("name");
    if (a.editMatrixPosition != b.editMatrixPosition)
        items.push_back(fmt::format("edit position {}→{}", a.editMatrixPosition, b.editMatrixPosition));
    if (a.flags != b.flags)
        items.push_back("flags");
    if (a.keywordIndices != b.keywordIndices)
        items.push_back("keywords");
    std::vector<std::string> softRow;
    if (a.softRowAssignments.size() != b.softRowAssignments.size()) {
        softRow.push_back("layout");
    } else {
        for (size_t i = 0; i < a.softRowAssignments.size(); ++i)
            if (a.softRowAssignments[i] != b.softRowAssignments[i])
                softRow.push_back(
                    fmt::format("{} {:02X}→{:02X}", i + 1, a.softRowAssignments[i], b.softRowAssignments[i]));
    }
    if (!softRow.empty())
        items.push_back("Soft Row " + joined(softRow, ", "));
    if (auto item = offsetsItem("Type 1", a.type1Parameters, b.type1Parameters))
        items.push_back(*item);
    if (auto item = offsetsItem("Type 2", a.type2Parameters, b.type2Parameters))
        items.push_back(*item);
    if (a.patches.size() != b.patches.size()) {
        items.push_back("patch layout");
    } else {
        for (size_t i = 0; i < a.patches.size(); ++i)
            if (a.patches[i] != b.patches[i])
                items.push_back(fmt::format("Patch {}", i + 1));
    }
    if (a.customControls.size() != b.customControls.size()) {
        items.push_back("Custom Control layout");
    } else {
        for (size_t i = 0; i < a.customControls.size(); ++i)
            if (a.customControls[i] != b.customControls[i])
                items.push_back(fmt::format("Custom Control {}", i + 1) +
                                controlChangeSummary(a.customControls[i], b.customControls[i]));
    }
    if (a.adjust != b.adjust)
        items.push_back("ADJUST" + controlChangeSummary(a.adjust, b.adjust));
    return items.empty() ? std::string("no field") : joined(items, ", ");
}

std::optional<PCMLibraryPreset> EditorSession::exactFactoryPreset(const PCMEffect& effect) const
{
    const auto map = deviceMap();
    if (!map)
        return std::nullopt;
    const PCMEffect comparable = comparableEffect(effect);
    std::optional<PCMLibraryPreset> match;
    for (const auto& preset : PCMLibraryPreset::builtInFactoryPresets()) {
        const auto mapPreset = map->preset(preset.bank, preset.program);
        if (!mapPreset || mapPreset->algorithmID != effect.algorithmID)
            continue;
        const auto factory = map->factoryEffect(preset.bank, preset.program);
        if (!factory || factory->name != effect.name || comparableEffect(*factory) != comparable)
            continue;
        if (match)
            return std::nullopt; // several presets hold this content
        match = preset;
    }
    return match;
}

bool EditorSession::effectsShareIdentity(const std::optional<PCMEffect>& a, const std::optional<PCMEffect>& b)
{
    return a && b && a->algorithmID == b->algorithmID && deviceName(a->name) == deviceName(b->name) &&
           comparableSoftRowAssignments(a->softRowAssignments) == comparableSoftRowAssignments(b->softRowAssignments);
}

std::optional<PCMLibraryPreset> EditorSession::uniqueFactoryPreset(const std::string& name)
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

std::string EditorSession::rawParameterValueText(const PCMParameterValue& value)
{
    const uint16_t raw = value.absoluteValue();
    if (!value.tempoMode)
        return std::to_string(raw);
    return fmt::format("{}/{} tempo", uint8_t(raw >> 5), raw & 0x1F);
}

std::optional<size_t> EditorSession::presetNameInList(const std::vector<PCMLibraryPreset>& presets, uint8_t bank,
                                                      uint8_t program)
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].bank == bank && presets[i].program == program)
            return i;
    return std::nullopt;
}

void EditorSession::logOperationFailure(const std::string& label, const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const std::exception& error) {
        setErrorText(label + ": " + error.what());
        log(label + " failed: " + error.what());
    }
}

void EditorSession::refreshDirtyState()
{
    const auto& current = effect();
    const auto& baseline = identity_.loadedEffectBaseline();
    bool clean = !current && !baseline;
    if (current && baseline) {
        // Values the algorithm does not use never make a sound modified.
        auto normalised = [map = deviceMap()](PCMEffect e) {
            if (const auto unlisted = map ? map->unlistedType1Offsets(e.algorithmID) : std::nullopt)
                for (int offset : *unlisted)
                    if (offset >= 0 && size_t(offset) < e.type1Parameters.size())
                        e.type1Parameters[size_t(offset)] = PCMParameterValue{};
            return e;
        };
        clean = *current == *baseline || normalised(*current) == normalised(*baseline);
    }
    setIsDirty(!clean);
    // A modified sound is no longer the comparison snapshot it came from.
    if (!clean && activeComparisonSnapshotSlot())
        setActiveComparisonSnapshotSlot(std::nullopt);
}

} // namespace ostrel
