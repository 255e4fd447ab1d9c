#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/ScalarFadeTiming.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

class DeviceMap;

using ParameterSpecifications = std::unordered_map<PCMParameterKey, PCMParameterSpecification, PCMParameterKeyHash>;

// The scalar values in which two sounds differ, as a transition between them writes them. Ranges
// are half-open, [begin, end); only keys in `allowed` count, and beyond the end of the first
// sound's array every value counts as different.
std::vector<int> changedType1Offsets(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                     const ParameterKeySet& allowed);
std::vector<int> changedType2Offsets(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                     const ParameterKeySet& allowed);
std::vector<PCMParameterKey> changedType1Keys(int begin, int end, const ParameterKeySet& allowed, const PCMEffect& from,
                                              const PCMEffect& to);
std::vector<PCMParameterKey> changedType2Keys(int begin, int end, const ParameterKeySet& allowed, const PCMEffect& from,
                                              const PCMEffect& to);
std::vector<int> allowedType1Offsets(int begin, int end, const ParameterKeySet& allowed);
std::vector<int> allowedType2Offsets(int begin, int end, const ParameterKeySet& allowed);
std::vector<int> changedCustomControlIndexes(int begin, int end, const PCMEffect& from, const PCMEffect& to);
// The Type 1 and then the Type 2 keys of `allowed` whose values differ.
std::vector<PCMParameterKey> changedScalarKeys(const PCMEffect& from, const PCMEffect& to,
                                               const ParameterKeySet& allowed);
// Values and controls that differ; with `forceAll` every allowed value counts, and with
// `everyControl` every control and ADJUST.
int scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed);
int transitionScalarCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed, bool forceAll,
                          bool everyControl = false);
// The changed patches no single scalar write reaches: tempo patches, and those whose destination
// `metadata` resolves to nothing writable.
std::vector<int> changedPatches(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                const std::vector<EditorParameterMetadata>& metadata);
// The value `fraction` of the way from `from` to `to`; halves round away from zero.
uint16_t interpolatedScalarValue(uint16_t from, uint16_t to, double fraction);

// ---- What a scalar transition on the device may write, and the messages that write it

// Whether the device takes a single-value write of the parameter, and its flags: the edited
// sound's metadata when it describes `algorithmID` and came from the device or its map, else the
// device map's entry; none when neither knows it.
std::optional<ScalarWriteMetadata> scalarWriteMetadata(uint8_t algorithmID, uint8_t type, int offset,
                                                       const std::optional<PCMEffect>& edited,
                                                       const std::vector<EditorParameterMetadata>& metadata,
                                                       const DeviceMap* map);
// The parameters a transition between the two sounds may write. `metadata` and `specifications`
// (what the device said of each parameter) describe the algorithm `described`, the edited
// sound's: towards a sound of that algorithm they decide, beside both sounds' catalogs. Towards
// another algorithm they say nothing of it: the device map's record of the target's algorithm
// decides, or without one the target's own catalog.
ParameterKeySet scalarTransitionAllowedKeys(const PCMEffect& from, const PCMEffect& to,
                                            const std::vector<EditorParameterMetadata>& metadata,
                                            const ParameterSpecifications& specifications,
                                            std::optional<uint8_t> described, const DeviceMap* map);
using ScalarWriteLookup =
    std::function<std::optional<ScalarWriteMetadata>(uint8_t algorithmID, uint8_t type, int offset)>;
// The single-value messages that take the device from `from` to `to`, for each product in order:
// changed (with `forceAll` every) allowed Type 1/2 values that `writes` calls active, changed
// (with `everyControl` every) controls and ADJUST. Throws the message builder's error.
std::vector<ComparisonSnapshotMorphMessage> scalarFrameMessages(const PCMEffect& from, const PCMEffect& to,
                                                                const std::vector<PCMProductID>& products, int deviceID,
                                                                const ParameterKeySet& allowed, bool forceAll,
                                                                const ScalarWriteLookup& writes,
                                                                bool everyControl = false);
// The products a transition to `sound` sends for, given the product the route was proven to be:
// a VOR 91-only algorithm goes only to a VOR 91, an unproven route gets both forms. Empty when
// the route was proven a PCM 90 and the algorithm needs a VOR 91.
std::vector<PCMProductID> transitionProducts(const PCMEffect& sound, std::optional<PCMProductID> provenProduct);
// Why `transitionProducts` sent nothing, for the error alert.
std::string pcm90RouteRefusal(const std::string& label);
// The same products; when there are none the error alert says why `label` stayed in the editor.
std::vector<PCMProductID> transitionProducts(const PCMEffect& sound, std::optional<PCMProductID> provenProduct,
                                             const std::string& label, SessionContext& context);

} // namespace ostrel
