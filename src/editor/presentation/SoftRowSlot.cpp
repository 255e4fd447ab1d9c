/*
 * Builds the list of slots to show, either from the session's position bytes or from a device map
 * record, and then classifies the slots for the summary counts. Both builders drop empty positions
 * but keep the original slot number as the id, so ids can have gaps. The confirmation flag set
 * while building decides later whether a slot can be looked up in the matrix layout or counts as
 * unverified.
 */
#include "editor/presentation/SoftRowSlot.h"

#include "editor/session/presentation/EditorSoftRowPresentationState.h"
#include "platform/UnicodeText.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {
namespace {

// Two or more positions, all 0x00, is how a preset without a Soft Row reads: only its first slot stands.
bool allZero(const std::vector<uint8_t>& bytes)
{
    // A single 0x00 stays an ordinary position, row 0 and column 0. The size test also makes an
    // empty list false, for which all_of alone would be true.
    return bytes.size() >= 2 && std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0x00; });
}

std::string matrixPositionText(int row, int column)
{
    return fmt::format("Soft Row {}·{}", row, column);
}

} // namespace

std::string SoftRowSlot::positionName(uint8_t position, const std::string& label, bool labelIsDeviceConfirmed,
                                      bool showsPresentationDetails)
{
    if (labelIsDeviceConfirmed || showsPresentationDetails)
        return label;
    // 0xE2 becomes Custom Control 3, and a matrix byte such as 0x2A becomes row 2, column 10
    // below.
    if (isCustomControl(position))
        return fmt::format("Custom Control {}", position - 0xE0 + 1);
    return matrixPositionText(position / 16, position % 16);
}

std::vector<SoftRowSlot> SoftRowSlot::shown(const std::optional<DeviceMapPreset>& loadedFactoryRecord,
                                            const EditorSoftRowPresentationState& softRow)
{
    if (loadedFactoryRecord)
        return deviceMapSlots(*loadedFactoryRecord);
    return slots(softRow.presetAssignments.get(), softRow.catalog.get(), softRow.customControlNames.get());
}

std::vector<SoftRowSlot> SoftRowSlot::slots(const std::vector<std::optional<uint8_t>>& presetAssignments,
                                            const std::vector<PCMSoftRowDescriptor>& catalog,
                                            const std::map<uint8_t, std::string>& customControlNames)
{
    // Keyed by the same byte the preset stores, so row 2 and column 10 become 0x2A. emplace keeps
    // the first name when the catalogue lists a position twice.
    std::map<uint8_t, std::string> names;
    for (const auto& descriptor : catalog)
        names.emplace(uint8_t((descriptor.row << 4) | descriptor.column), descriptor.displayName);
    const size_t n = std::min<size_t>(10, presetAssignments.size());
    // Positions without a value are left out of the all-zero test, so one missing entry does not
    // hide the pattern.
    std::vector<uint8_t> present;
    for (size_t i = 0; i < n; ++i)
        if (presetAssignments[i])
            present.push_back(*presetAssignments[i]);
    const bool onlyFirst = allZero(present);

    std::vector<SoftRowSlot> result;
    for (size_t i = 0; i < n; ++i) {
        const auto& entry = presetAssignments[i];
        // Skipped entries still use up their number: 0x12, none, 0x34 gives the ids 0 and 2.
        if (!entry || (onlyFirst && i > 0) || *entry == 0xFF)
            continue;
        const uint8_t byte = *entry;
        SoftRowSlot slot{int(i), byte, unavailableName, false, std::nullopt};
        if (const auto named = names.find(byte); named != names.end()) {
            slot.displayName = named->second;
            slot.labelIsDeviceConfirmed = true;
        }
        // Runs after the catalogue lookup, so a custom name that is not empty wins over a
        // catalogue name for the same byte. The names are keyed 0 to 3, hence 0xE2 looks up 2.
        if (isCustomControl(byte))
            if (const auto custom = customControlNames.find(uint8_t(byte - 0xE0));
                custom != customControlNames.end() && !custom->second.empty()) {
                slot.displayName = custom->second;
                slot.labelIsDeviceConfirmed = true;
            }
        result.push_back(std::move(slot));
    }
    return result;
}

std::vector<SoftRowSlot> SoftRowSlot::deviceMapSlots(const DeviceMapPreset& preset)
{
    auto entries = preset.visibleSoftRows();
    // Entries that are not a plain parameter count as 0xFF here, so one Custom Control or
    // unresolved entry is enough to keep the whole list.
    std::vector<uint8_t> bytes;
    for (const auto& e : entries)
        bytes.push_back(e.state == DeviceMapSoftRowState::parameter && e.row && e.column
                            ? uint8_t(*e.row * 16 + *e.column)
                            : uint8_t(0xFF));
    // Goes by the slot number and not by the place in the list, as the record's entries need not
    // begin with slot 0.
    if (allZero(bytes))
        std::erase_if(entries, [](const DeviceMapSoftRow& e) { return e.slot != 0; });

    std::vector<SoftRowSlot> result;
    for (const auto& e : entries) {
        uint8_t byte = 0xFF;
        switch (e.state) {
        case DeviceMapSoftRowState::parameter:
        case DeviceMapSoftRowState::unresolved:
            // Both halves must fit a nibble, otherwise the byte would wrap onto another position:
            // row 16, column 1 is 257 and would turn into 0x01. The continue drops the entry from
            // the enclosing loop, while break goes on to build the slot.
            if (!e.row || !e.column || *e.row > 15 || *e.column > 15)
                continue;
            byte = uint8_t(*e.row * 16 + *e.column);
            break;
        case DeviceMapSoftRowState::customControl:
            if (!e.customControlID || *e.customControlID > 3)
                continue;
            byte = uint8_t(0xE0 + *e.customControlID);
            break;
        case DeviceMapSoftRowState::empty: continue;
        }
        SoftRowSlot slot{int(e.slot), byte, unavailableName, true, e.state};
        // An unresolved entry is named by its position and loses the confirmation set above. For
        // the others the trimmed label comes first, then the trimmed custom control name, and the
        // placeholder stays when both are blank.
        if (e.state == DeviceMapSoftRowState::unresolved) {
            slot.displayName = matrixPositionText(*e.row, *e.column) + " · label unavailable from PCM";
            slot.labelIsDeviceConfirmed = false;
        } else if (const auto label = trimmingWhitespaceAndNewlines(e.label.value_or("")); !label.empty()) {
            slot.displayName = label;
        } else if (const auto custom = trimmingWhitespaceAndNewlines(e.customControlName.value_or(""));
                   !custom.empty()) {
            slot.displayName = custom;
        }
        result.push_back(std::move(slot));
    }
    return result;
}

std::optional<std::vector<EditorParameterMetadata>> SoftRowSlot::mapEntry(uint8_t position, bool permitted,
                                                                          const std::optional<PCMMatrixLayout>& layout)
{
    // The upper limit keeps out Custom Controls as well as 0xFF, which would otherwise be split
    // into row 15, column 15.
    if (!permitted || position > 0xDF || !layout)
        return std::nullopt;
    const auto row = std::find_if(layout->rows.begin(), layout->rows.end(),
                                  [&](const PCMMatrixLayout::Row& r) { return r.index == position / 16; });
    if (row == layout->rows.end() || row->cells.empty())
        return std::nullopt;
    const auto cell = std::find_if(row->cells.begin(), row->cells.end(),
                                   [&](const PCMMatrixLayout::Cell& c) { return c.column == position % 16; });
    if (cell == row->cells.end())
        return std::nullopt;
    // A cell without parameters still gives a list, an empty one, which isDirect takes as an
    // answer.
    return cell->parameters;
}

bool SoftRowSlot::isDirect(const SoftRowSlot& slot, const std::optional<PCMMatrixLayout>& layout,
                           const MetadataLookup& metadata)
{
    if (!slot.labelIsDeviceConfirmed)
        return false;
    if (isCustomControl(slot.assignment))
        return true;
    if (mapEntry(slot.assignment, slot.labelIsDeviceConfirmed, layout))
        return true;
    // Calling an empty std::function throws, so a caller without a lookup gets false here.
    return metadata && metadata(slot).has_value();
}

SoftRowSlot::Counts SoftRowSlot::counts(const std::vector<SoftRowSlot>& slots,
                                        const std::optional<PCMMatrixLayout>& layout, const MetadataLookup& metadata)
{
    Counts c;
    c.total = int(slots.size());
    for (const auto& slot : slots) {
        if (!slot.labelIsDeviceConfirmed)
            ++c.unverified;
        else if (isDirect(slot, layout, metadata))
            ++c.direct;
    }
    // Whatever is confirmed but not direct is a group: 10 slots with 6 direct and 1 unverified
    // leave 3. A slot raises at most one of the two counters, so the result cannot go below zero.
    c.groups = c.total - c.direct - c.unverified;
    return c;
}

} // namespace ostrel
