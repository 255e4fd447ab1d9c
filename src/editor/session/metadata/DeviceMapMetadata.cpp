/*
 * Answers questions about the edited sound from the built-in device map, with no request to the
 * device. Two tests gate much of it: loadedFactoryPreset asks whether a map preset of the same
 * algorithm is the sound's base, and describesSound also admits offline sounds whose value texts
 * the map covers. Each call takes the effect and the map from the session context again, so the
 * answers follow the edited sound and no state is kept between calls. A missing sound, map or
 * algorithm leads to an empty result or a fallback, not an error. Results are returned to the
 * caller, except that showSoftRows hands them to the host.
 */
#include "editor/session/metadata/DeviceMapMetadata.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/metadata/MetadataHost.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>
#include <utility>

namespace ostrel {

namespace {

// Trims white space and control characters at both ends, as a custom control name is shown.
std::string trimmedName(const std::string& name)
{
    // The byte is taken as unsigned so that values from 0x80 up stay part of the name; as a
    // negative char they would pass the `<= 0x20` test and be trimmed.
    auto isBlank = [](unsigned char c) { return c <= 0x20 || c == 0x7F; };
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && isBlank(static_cast<unsigned char>(name[begin])))
        ++begin;
    // For "  Mix " the loops stop at begin 2 and end 5, which leaves "Mix". A wholly blank name
    // has already moved begin up to end, so this loop does not run and the result is empty.
    while (end > begin && isBlank(static_cast<unsigned char>(name[end - 1])))
        --end;
    return name.substr(begin, end - begin);
}

} // namespace

DeviceMapMetadata::DeviceMapMetadata(SessionContext& context, MetadataHost& host) : context_(context), host_(host) {}

// Looks the sound's recorded base up in the map by bank and program. A base in bank 9 or 10 is
// refused before the lookup, whatever the map holds there.
std::optional<DeviceMapPreset> DeviceMapMetadata::loadedFactoryPreset() const
{
    const auto base = context_.soundRecord().activeFactoryBasePreset();
    const auto& current = context_.effect();
    if (!base || base->bank == 9 || base->bank == 10 || !current)
        return std::nullopt;
    const auto map = context_.deviceMap();
    auto preset = map ? map->preset(base->bank, base->program) : std::nullopt;
    // The recorded base may have another algorithm than the edited effect. Such a preset must not
    // count, because callers take a result as leave to use the map's names and texts for the
    // edited algorithm.
    if (!preset || preset->algorithmID != current->algorithmID)
        return std::nullopt;
    return preset;
}

bool DeviceMapMetadata::offlineValueTextsAvailable() const
{
    const auto& current = context_.effect();
    if (!current)
        return false;
    // A loaded factory preset settles the question before the source product is looked at, so the
    // product matters only for other sounds.
    if (loadedFactoryPreset())
        return true;
    // The map measured the VOR 91: a PCM 90 sound's values are not its texts.
    const auto map = context_.deviceMap();
    return context_.sourceProduct() == PCMProductID::pcm91 && map && map->algorithm(current->algorithmID).has_value();
}

bool DeviceMapMetadata::describesSound() const
{
    const auto map = context_.deviceMap();
    // A loaded factory preset is enough by itself. Any other sound needs all of the rest: the host
    // says it uses the map, the map reports no degradation of its value texts, and those texts
    // hold for this sound.
    return loadedFactoryPreset() ||
           (host_.soundUsesMap() && map && !map->valueTextDegradationReason() && offlineValueTextsAvailable());
}

std::vector<EditorParameterMetadata> DeviceMapMetadata::parameterEntries() const
{
    const auto map = context_.deviceMap();
    const auto& current = context_.effect();
    if (!describesSound() || !current || !map)
        return {};
    const auto algorithm = map->algorithm(current->algorithmID);
    if (!algorithm)
        return {};
    std::vector<EditorParameterMetadata> entries;
    for (const auto& parameter : algorithm->parameters) {
        // Only parameters of type 0, 1 or 2 become entries; the others are left out of the list
        // without a message.
        if (parameter.type > 2)
            continue;
        EditorParameterMetadata entry;
        entry.key = {parameter.type, parameter.offset};
        entry.rowName = parameter.group;
        entry.parameterName = parameter.name;
        entry.maximumValue = parameter.maximum;
        entry.flags = parameter.flags;
        entry.destinationListID = parameter.groupIndex;
        entry.destinationListIndex = parameter.memberIndex;
        // These two flags record where the entry came from, which its other fields do not tell.
        entry.cameFromDevice = false;
        entry.cameFromDeviceMap = true;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> DeviceMapMetadata::catalogueSummary() const
{
    const auto map = context_.deviceMap();
    const auto& current = context_.effect();
    if (!describesSound() || !current || !map)
        return std::nullopt;
    const auto algorithm = map->algorithm(current->algorithmID);
    if (!algorithm)
        return std::nullopt;
    // `shown` counts the parameters that matter to the user and `offline` those among them with a
    // value text table in the map. With 120 shown and 90 of them offline, the line reports 90
    // labels offline and 30 read live.
    int shown = 0;
    int offline = 0;
    for (const auto& parameter : algorithm->parameters) {
        // A parameter with maximum 0, the inactive flag or no known meaning enters neither count,
        // so it does not appear as one still to be read live.
        if (parameter.maximum == 0 || (parameter.flags & DeviceMapParameter::inactiveFlag) || parameter.isUnknown())
            continue;
        ++shown;
        // A raw type that has no PCM parameter type cannot be looked up in the text tables, so
        // such a parameter stays in the live count.
        const auto type = pcmParameterTypeFromRaw(parameter.type);
        if (type && map->valueTextTable(current->algorithmID, *type, parameter.offset, false))
            ++offline;
    }
    return fmt::format("Built-in VOR 91 map · {} value labels offline with evidence · {} read live from PCM", offline,
                       std::max(0, shown - offline));
}

std::optional<DeviceMapSoftRows> DeviceMapMetadata::softRows() const
{
    const auto& current = context_.effect();
    const auto map = context_.deviceMap();
    const auto algorithm = current && map ? map->algorithm(current->algorithmID) : std::nullopt;
    if (!algorithm)
        return std::nullopt;
    DeviceMapSoftRows rows;
    for (const auto& entry : algorithm->softRowDictionary.entries) {
        // The key packs the matrix position into one byte, row in the high half: row 2, column 3
        // gives 2 * 16 + 3 = 35, or 0x23. softRowName compares positions in the same form. If two
        // entries share a position the later name stands here, while the catalogue list keeps
        // both.
        rows.descriptors[uint8_t(entry.row * 16 + entry.column)] = entry.name;
        rows.catalogue.push_back({entry.row, entry.column, entry.name});
    }
    for (size_t i = 0; i < current->softRowAssignments.size() && i < size_t(PCMEffect::softRowSlotCount); ++i) {
        // Code 127 is turned into 255, the value that DiscoveryStages also leaves out when it
        // counts occupied slots. Other codes pass unchanged, so 0x23 stays 0x23.
        const uint8_t code = current->softRowAssignments[i];
        rows.assignments.emplace_back(code == 127 ? uint8_t(255) : code);
    }
    // The control's index is the key and a blank name adds no entry, so the later controls keep
    // their numbers: a blank first name and "Depth" second give only key 1.
    for (size_t i = 0; i < current->customControls.size() && i < size_t(PCMEffect::customControlCount); ++i)
        if (auto name = trimmedName(current->customControls[i].name); !name.empty())
            rows.customControlNames[uint8_t(i)] = std::move(name);
    return rows;
}

void DeviceMapMetadata::showSoftRows()
{
    if (const auto rows = softRows())
        host_.showSoftRows(*rows);
}

std::optional<std::string> DeviceMapMetadata::softRowName(uint8_t position,
                                                          const std::map<uint8_t, std::string>& shown) const
{
    // The map is asked only for a loaded factory preset. If it has no entry at this position, the
    // search still goes on to the descriptors in `shown`.
    if (const auto& current = context_.effect(); loadedFactoryPreset() && current) {
        const auto map = context_.deviceMap();
        if (auto algorithm = map ? map->algorithm(current->algorithmID) : std::nullopt) {
            // Row and column are cut to four bits each before they are packed, so position 0x23
            // finds the entry at row 2, column 3. The first match wins.
            for (const auto& entry : algorithm->softRowDictionary.entries)
                if ((((entry.row & 0x0F) << 4) | (entry.column & 0x0F)) == position)
                    return entry.name;
        }
    }
    if (auto it = shown.find(position); it != shown.end())
        return it->second;
    return std::nullopt;
}

std::string DeviceMapMetadata::algorithmName() const
{
    const auto& current = context_.effect();
    if (!current)
        return "No algorithm";
    if (loadedFactoryPreset()) {
        const auto map = context_.deviceMap();
        if (const auto algorithm = map ? map->algorithm(current->algorithmID) : std::nullopt;
            algorithm && algorithm->name.find_first_not_of(" \t\r\n") != std::string::npos)
            return algorithm->name;
    }
    return ParameterCatalog::algorithmName(current->algorithmID);
}

std::vector<PCMLibraryPreset> DeviceMapMetadata::factoryLibraryPresets() const
{
    const auto map = context_.deviceMap();
    if (map && map->document()) {
        // The presets are copied because the map is shared and const, and sorting would change the
        // document's own order.
        auto presets = map->document()->presets;
        // Bank is compared first and program second, so bank 0, program 49 comes before bank 1,
        // program 0. Equal pairs keep the document's order.
        std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
            return std::tie(a.bank, a.program) < std::tie(b.bank, b.program);
        });
        std::vector<PCMLibraryPreset> result;
        for (const auto& preset : presets)
            if (auto algorithm = map->algorithm(preset.algorithmID))
                result.push_back({preset.bank, preset.program, preset.name, algorithm->name});
        // It is all or nothing: a preset whose algorithm the map lacks was dropped above, and a
        // single one missing from the expected count makes the whole list give way to the built-in
        // one. The two sources are never mixed.
        if (result.size() == size_t(DeviceMap::factoryPresetCount))
            return result;
    }
    return PCMLibraryPreset::builtInFactoryPresets();
}

std::string DeviceMapMetadata::libraryCatalogStatus() const
{
    const auto map = context_.deviceMap();
    if (map && map->document())
        return "450 factory presets from verified device map + 100 R0/R1 slots";
    // One line of the Library: what the user gets and why. The map's own reason, which names the
    // file and the folders it was looked for in, is the device map sheet's to tell; here it would
    // be cut off.
    return "450 factory presets + 100 R0/R1 slots by name; their sounds are read from the VOR 91, as no "
           "device map could be used.";
}

} // namespace ostrel
