#pragma once

#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"
#include "devicemap/DeviceMapValueText.h"
#include "editor/catalog/PCMMatrixLayout.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class DeviceMapMetadata;

// What the device map knows of the edited effect's value texts, without asking the device:
// whether its texts may stand for the device's, each parameter's table (measured, worked out from
// a display formula, or from the tempo tables), one value's text, which parameters change a
// display, and why a unit cannot be typed. Also where the preset's patches lead and the edit
// matrix the Pro pages draw.
//
// No phases: everything is worked out from the current effect on each call.
//
// Called by the card texts and the display refresh (a value's text) and by the views through the
// session's view adapter; main thread only.
class OfflineValueTexts {
public:
    OfflineValueTexts(SessionContext& context, const DeviceMapMetadata& deviceMap);
    OfflineValueTexts(const OfflineValueTexts&) = delete;
    OfflineValueTexts& operator=(const OfflineValueTexts&) = delete;

    // The device map's texts may stand for the device's: a factory preset of this algorithm is
    // the sound's base, or the sound is a VOR 91's and the map knows its algorithm.
    bool available() const;
    // A connected patch with points leads to the parameter.
    bool isPatched(const PCMParameterKey& key) const;
    // The measured table, else one worked out from a display formula, else from the tempo tables.
    std::optional<DeviceMapValueTextTable> table(const PCMParameterKey& key) const;
    // One value's text, trimmed.
    std::optional<std::string> displayText(uint8_t type, int offset, const PCMParameterValue& value) const;
    // The parameters whose values change this parameter's display, with their names.
    std::vector<std::pair<PCMParameterKey, std::string>> displayInfluencers(PCMParameterType type, int offset) const;
    // Why a unit cannot be typed for the parameter.
    std::string unitEntryExplanation(PCMParameterType type, int offset) const;
    // "<section> <name>" of each patch's destination in the editor metadata, in patch order; a
    // patch whose destination the metadata does not list names nothing.
    std::vector<std::string> patchDestinationLabels(const std::vector<PCMPatch>& patches) const;
    // The text beside the ADJUST control: where the preset's patches from ADJUST lead.
    std::string adjustPatchSummary() const;
    // The parameters the edited sound's patches connect to ADJUST, as "Reverb Mix".
    std::vector<std::string> adjustPatchDestinations() const;
    // The edit matrix the Pro pages draw, without inactive, empty and unnamed positions. The views
    // ask on every redraw: it is built again only when the algorithm or the editor metadata changed.
    std::optional<PCMMatrixLayout> matrixLayout() const;

private:
    std::optional<DeviceMapValueTextTable> formulaTable(PCMParameterType type, int offset,
                                                        const PCMEffect& current) const;
    std::optional<int64_t> formulaInput(const DeviceMapFactoryPresetParameterAddress& address,
                                        const PCMEffect& current) const;
    std::optional<DeviceMapValueTextTable> tempoTable(PCMParameterType type, int offset,
                                                      const PCMEffect& current) const;

    SessionContext& context_;
    const DeviceMapMetadata& deviceMap_;
    // The last layout built, with what it was built from; a build that gave none is kept too.
    struct MatrixLayoutCache {
        uint8_t algorithmID = 0;
        std::vector<EditorParameterMetadata> metadata;
        std::optional<PCMMatrixLayout> layout;
    };
    mutable std::optional<MatrixLayoutCache> pcmMatrixLayoutCache_;
};

} // namespace ostrel
