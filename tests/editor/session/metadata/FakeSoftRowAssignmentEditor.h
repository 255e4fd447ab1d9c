#pragma once

#include "FakeMetadataPassEditor.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"

#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The Soft Row stage's editor as the Soft Row Assignment pass sees it: the slots it confirmed,
// late or at its end, the statuses it showed, the Soft Row catalogue, and the front panel's
// changes it followed while the test lets it follow them.
class FakeSoftRowAssignmentEditor : public SoftRowAssignmentReads::Editor, public FakeMetadataPassEditor {
public:
    std::vector<std::pair<int, uint8_t>> lateSlots;
    std::optional<std::vector<std::optional<uint8_t>>> applied;
    std::vector<std::string> changes; // what applying the slots reports as changed
    std::vector<std::string> statuses;
    int namesCleared = 0;
    std::vector<PCMSoftRowDescriptor> catalogue;
    bool following = true;
    std::vector<std::pair<int, uint8_t>> frontPanelSlots;

    void clearCustomControlNames() override { ++namesCleared; }
    void confirmLateSlot(int slot, uint8_t byte) override { lateSlots.emplace_back(slot, byte); }
    std::vector<std::string> applySlots(const std::vector<std::optional<uint8_t>>& slots) override
    {
        applied = slots;
        return changes;
    }
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    const std::vector<PCMSoftRowDescriptor>& softRowCatalogue() const override { return catalogue; }
    bool followsFrontPanel() const override { return following; }
    void takeFrontPanelSlot(int slot, uint8_t byte) override { frontPanelSlots.emplace_back(slot, byte); }
};

} // namespace ostrel
