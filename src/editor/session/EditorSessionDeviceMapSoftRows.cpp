/*
 * Fills the soft row presentation from the device map and the current effect, without asking the
 * device. The algorithm's dictionary gives descriptors and catalog, the effect gives assignments
 * and custom names. Without an effect, a map or a matching algorithm, it leaves what is published
 * as it was.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

namespace ostrel {

namespace {

// Trims white space and control characters at both ends, as a custom control name is shown.
std::string trimmedName(const std::string& name)
{
    // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and
    // count as blank.
    auto isBlank = [](unsigned char c) { return c <= 0x20 || c == 0x7F; };
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && isBlank(static_cast<unsigned char>(name[begin])))
        ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(name[end - 1])))
        --end;
    return name.substr(begin, end - begin);
}

} // namespace

void EditorSession::loadSoftRowPresentationFromDeviceMap()
{
    const auto& current = effect();
    const auto map = deviceMap();
    const auto algorithm = current && map ? map->algorithm(current->algorithmID) : std::nullopt;
    if (!algorithm)
        return;
    std::map<uint8_t, std::string> descriptors;
    std::vector<PCMSoftRowDescriptor> catalog;
    for (const auto& entry : algorithm->softRowDictionary.entries) {
        // Row and column share one byte: row 2, column 3 becomes 35. Columns must stay below 16 to
        // keep the codes distinct.
        descriptors[uint8_t(entry.row * 16 + entry.column)] = entry.name;
        catalog.push_back({entry.row, entry.column, entry.name});
    }
    publishSoftRowDescriptors(descriptors);
    softRowPresentation_.catalog.setIfChanged(std::move(catalog));
    setSoftRowCatalogState(SoftRowCatalogState::available());

    std::vector<std::optional<uint8_t>> assignments;
    for (size_t i = 0; i < current->softRowAssignments.size() && i < size_t(PCMEffect::softRowSlotCount); ++i) {
        // The effect's code 127 is published as 255; other codes pass unchanged.
        const uint8_t code = current->softRowAssignments[i];
        assignments.emplace_back(code == 127 ? uint8_t(255) : code);
    }
    softRowPresentation_.presetAssignments.setIfChanged(std::move(assignments));

    std::map<uint8_t, std::string> names;
    // Controls with blank names get no entry, so the map may have gaps.
    for (size_t i = 0; i < current->customControls.size() && i < size_t(PCMEffect::customControlCount); ++i)
        if (auto name = trimmedName(current->customControls[i].name); !name.empty())
            names[uint8_t(i)] = std::move(name);
    softRowPresentation_.customControlNames.setIfChanged(std::move(names));
}

} // namespace ostrel
