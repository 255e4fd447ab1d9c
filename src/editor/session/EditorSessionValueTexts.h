#pragma once

#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"
#include "devicemap/DeviceMapValueText.h"
#include "editor/catalog/PCMMatrixLayout.h"
#include "editor/catalog/PCMParameterKey.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the device map knows of the edited effect's value texts, answered from the session's
// current state: for the session's own display refresh and for the views through the adapter.

namespace ostrel {

class EditorSession;

// The device map's texts may stand for the device's: a factory preset of this algorithm is the
// sound's base, or the sound is a VOR 91's and the map knows its algorithm.
bool offlineValueTextsAvailable(const EditorSession& session);
// A connected patch with points leads to the parameter.
bool isPatchedParameter(const EditorSession& session, const PCMParameterKey& key);
// The measured table, else one worked out from a display formula, else from the tempo tables.
std::optional<DeviceMapValueTextTable> offlineValueTextTable(const EditorSession& session, const PCMParameterKey& key);
std::optional<DeviceMapValueTextTable> formulaValueTextTable(const EditorSession& session, PCMParameterType type,
                                                             int offset, const PCMEffect& current);
std::optional<int64_t> formulaInputValue(const EditorSession& session,
                                         const DeviceMapFactoryPresetParameterAddress& address,
                                         const PCMEffect& current);
std::optional<DeviceMapValueTextTable> tempoValueTextTable(const EditorSession& session, PCMParameterType type,
                                                           int offset, const PCMEffect& current);
std::optional<std::string> offlineDisplayText(const EditorSession& session, uint8_t type, int offset,
                                              const PCMParameterValue& value);
// The parameters whose values change this parameter's display, with their names.
std::vector<std::pair<PCMParameterKey, std::string>> displayInfluencerKeys(const EditorSession& session,
                                                                          PCMParameterType type, int offset);
// Why a unit cannot be typed for the parameter.
std::string unitEntryExplanation(const EditorSession& session, PCMParameterType type, int offset);
// "<section> <name>" of each patch's destination in the editor metadata, in patch order; a patch
// whose destination the metadata does not list names nothing.
std::vector<std::string> patchDestinationLabels(const EditorSession& session, const std::vector<PCMPatch>& patches);
// The text beside the ADJUST control: where the preset's patches from ADJUST lead.
std::string adjustPatchSummary(const EditorSession& session);
// The edit matrix the Pro pages draw, without inactive, empty and unnamed positions.
std::optional<PCMMatrixLayout> pcmMatrixLayout(const EditorSession& session);

} // namespace ostrel
