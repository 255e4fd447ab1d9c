#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMParameterKey.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace ostrel {

using ParameterKeySet = std::unordered_set<PCMParameterKey, PCMParameterKeyHash>;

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
// Values and controls that differ; with `forceAll` every allowed value counts.
int scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed);
int transitionScalarCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed, bool forceAll);
// The changed patches no single scalar write reaches: tempo patches, and those whose destination
// `metadata` resolves to nothing writable.
std::vector<int> changedPatches(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                const std::vector<EditorParameterMetadata>& metadata);
// The value `fraction` of the way from `from` to `to`, rounded.
uint16_t interpolatedScalarValue(uint16_t from, uint16_t to, double fraction);

} // namespace ostrel
