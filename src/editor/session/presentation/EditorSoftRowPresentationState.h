#pragma once

#include "editor/session/presentation/SoftRowCatalogState.h"
#include "platform/Published.h"
#include "protocol/PCM91Message.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// What the Soft Row views show: the device's names for matrix positions (row in the high four
// bits, column in the low four), the catalogue of the algorithm, its state, the custom control
// names and the preset's ten Soft Row slots (absent until learned).
class EditorSoftRowPresentationState : public ObservableObject {
public:
    static constexpr int slotCount = 10;

    Published<std::map<uint8_t, std::string>> descriptors{this};
    Published<std::vector<PCMSoftRowDescriptor>> catalog{this};
    Published<SoftRowCatalogState> catalogState{this, SoftRowCatalogState::idle()};
    Published<std::map<uint8_t, std::string>> customControlNames{this};
    Published<std::vector<std::optional<uint8_t>>> presetAssignments{this,
                                                                      std::vector<std::optional<uint8_t>>(slotCount)};
};

} // namespace ostrel
