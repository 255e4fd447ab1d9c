// Stand-ins for what the plug-in's automation needs of concerns that are not built yet: the Go
// page's Soft Row slot list and the comparison snapshot recall. The owners' real members replace
// them.
#include "plugin/shared/Ostrel91Automation.h"

#include "editor/session/EditorSession.h"

#include <map>

namespace ostrel {

// The slots from the Soft Row state the session holds (the device's own catalogue and custom
// control names); the device map's slots of a loaded factory preset are not listed yet.
std::vector<Ostrel91SoftRowSlot> ostrel91SoftRowSlotsSeam(EditorSession& session)
{
    const auto& state = session.softRowPresentation;
    std::map<uint8_t, std::string> catalog;
    for (const auto& descriptor : state.catalog.get())
        catalog.emplace(static_cast<uint8_t>((descriptor.row << 4) | descriptor.column), descriptor.displayName);
    const auto& names = state.customControlNames.get();
    const auto& assignments = state.presetAssignments.get();
    std::vector<Ostrel91SoftRowSlot> slots;
    for (size_t i = 0; i < std::min<size_t>(10, assignments.size()); ++i) {
        if (!assignments[i] || *assignments[i] == 0xFF)
            continue;
        const uint8_t byte = *assignments[i];
        Ostrel91SoftRowSlot slot{static_cast<int>(i), byte, "Soft Row name unavailable · UNVERIFIED", false, false};
        if (const auto found = catalog.find(byte); found != catalog.end()) {
            slot.displayName = found->second;
            slot.labelIsDeviceConfirmed = true;
        }
        if (byte >= 0xE0 && byte <= 0xE3)
            if (const auto name = names.find(uint8_t(byte - 0xE0)); name != names.end() && !name->second.empty()) {
                slot.displayName = name->second;
                slot.labelIsDeviceConfirmed = true;
            }
        slots.push_back(std::move(slot));
    }
    return slots;
}

// Marks the slot active locally; the recall with its fade to the device comes with the snapshots.
void ostrel91RecallComparisonSnapshotSeam(EditorSession& session, int slot, double)
{
    session.setActiveComparisonSnapshotSlot(slot);
}

} // namespace ostrel
