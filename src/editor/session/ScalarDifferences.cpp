/*
 * Works out which parts of a target effect differ from a start effect: parameter values, custom
 * controls, the ADJUST value and patches. Parameter comparisons are limited to the keys in the
 * allowed set, while controls, ADJUST and patches are compared without it. Ranges are half open,
 * and results come in ascending order. The type 1 and type 2 functions share the same templates
 * and helpers, and the counting functions build on them, so a change to one comparison also
 * changes the counts.
 */
#include "editor/session/ScalarDifferences.h"

#include "protocol/PCMParameterType.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

// The offsets of [begin, end) that the target holds and the caller allows; beyond the end of the
// start effect's array every value counts as different.
template <class Values>
std::vector<int> changedOffsets(int begin, int end, PCMParameterType type, const Values& from, const Values& to,
                                const ParameterKeySet& allowed)
{
    std::vector<int> result;
    // The range is cut to what the target holds, and a negative begin is raised to 0, which keeps
    // the unsigned casts below valid. Values that only the start effect has are never reported.
    end = std::min(end, int(to.size()));
    for (int offset = std::max(begin, 0); offset < end; ++offset) {
        if (!allowed.count({rawValue(type), offset}))
            continue;
        // The size test must come first, as it guards the index. With 3 start values and 5 target
        // values, allowed offsets 3 and 4 are reported whatever they hold.
        if (size_t(offset) >= from.size() || from[size_t(offset)] != to[size_t(offset)])
            result.push_back(offset);
    }
    return result;
}

// No effect is consulted here, so end is not cut to an array size; the caller has to pass a
// suitable end.
std::vector<int> allowedOffsets(int begin, int end, PCMParameterType type, const ParameterKeySet& allowed)
{
    std::vector<int> result;
    for (int offset = std::max(begin, 0); offset < end; ++offset)
        if (allowed.count({rawValue(type), offset}))
            result.push_back(offset);
    return result;
}

std::vector<PCMParameterKey> keysOf(PCMParameterType type, const std::vector<int>& offsets)
{
    std::vector<PCMParameterKey> keys;
    for (int offset : offsets)
        keys.push_back({rawValue(type), offset});
    return keys;
}

} // namespace

std::vector<int> changedType1Offsets(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                     const ParameterKeySet& allowed)
{
    return changedOffsets(begin, end, PCMParameterType::patchable, from.type1Parameters, to.type1Parameters, allowed);
}

std::vector<int> changedType2Offsets(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                     const ParameterKeySet& allowed)
{
    return changedOffsets(begin, end, PCMParameterType::nonPatchable, from.type2Parameters, to.type2Parameters,
                          allowed);
}

std::vector<PCMParameterKey> changedType1Keys(int begin, int end, const ParameterKeySet& allowed, const PCMEffect& from,
                                              const PCMEffect& to)
{
    return keysOf(PCMParameterType::patchable, changedType1Offsets(begin, end, from, to, allowed));
}

std::vector<PCMParameterKey> changedType2Keys(int begin, int end, const ParameterKeySet& allowed, const PCMEffect& from,
                                              const PCMEffect& to)
{
    return keysOf(PCMParameterType::nonPatchable, changedType2Offsets(begin, end, from, to, allowed));
}

std::vector<int> allowedType1Offsets(int begin, int end, const ParameterKeySet& allowed)
{
    return allowedOffsets(begin, end, PCMParameterType::patchable, allowed);
}

std::vector<int> allowedType2Offsets(int begin, int end, const ParameterKeySet& allowed)
{
    return allowedOffsets(begin, end, PCMParameterType::nonPatchable, allowed);
}

std::vector<int> changedCustomControlIndexes(int begin, int end, const PCMEffect& from, const PCMEffect& to)
{
    std::vector<int> result;
    end = std::min(end, int(to.customControls.size()));
    // Only lastValue is compared, so controls that differ in another field count as equal. A
    // control the start effect lacks counts as changed.
    for (int i = std::max(begin, 0); i < end; ++i)
        if (size_t(i) >= from.customControls.size() ||
            from.customControls[size_t(i)].lastValue != to.customControls[size_t(i)].lastValue)
            result.push_back(i);
    return result;
}

int scalarDifferenceCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed)
{
    return transitionScalarCount(from, to, allowed, false);
}

// forceAll counts each allowed parameter of the target, changed or not, but controls and ADJUST
// still count only when they differ. With 10 and 4 allowed offsets, one changed control and a
// changed ADJUST value, the forced count is 16.
int transitionScalarCount(const PCMEffect& from, const PCMEffect& to, const ParameterKeySet& allowed, bool forceAll)
{
    const int type1 = int(to.type1Parameters.size());
    const int type2 = int(to.type2Parameters.size());
    const size_t values =
        forceAll ? allowedType1Offsets(0, type1, allowed).size() + allowedType2Offsets(0, type2, allowed).size()
                 : changedType1Offsets(0, type1, from, to, allowed).size() +
                       changedType2Offsets(0, type2, from, to, allowed).size();
    const size_t controls = changedCustomControlIndexes(0, int(to.customControls.size()), from, to).size();
    return int(values + controls) + (from.adjust.lastValue != to.adjust.lastValue ? 1 : 0);
}

// Lists the changed patches that single scalar writes cannot cover, not every changed patch.
// Patches beyond the target's array are ignored.
std::vector<int> changedPatches(int begin, int end, const PCMEffect& from, const PCMEffect& to,
                                const std::vector<EditorParameterMetadata>& metadata)
{
    std::vector<int> result;
    end = std::min(end, int(to.patches.size()));
    for (int i = std::max(begin, 0); i < end; ++i) {
        const PCMPatch& target = to.patches[size_t(i)];
        if (size_t(i) < from.patches.size() && from.patches[size_t(i)] == target)
            continue;
        // A tempo patch, or one whose destination no scalar reaches, needs the whole buffer.
        if (target.tempoMode) {
            // Tested before the connection, so a changed tempo patch is listed even when it is
            // unconnected or has no points.
            result.push_back(i);
            continue;
        }
        // A changed patch that ends up unconnected or without points drives nothing in the target,
        // so it is not listed.
        if (!target.isConnected || target.pointCount == 0)
            continue;
        const auto entry =
            EditorParameterMetadata::entry(target.destinationListID, target.destinationListIndex, metadata);
        // Listed when the metadata knows no such destination or its offset is above 126: offset
        // 126 is left out, 127 is listed.
        if (!entry || entry->key.offset > 126)
            result.push_back(i);
    }
    return result;
}

uint16_t interpolatedScalarValue(uint16_t from, uint16_t to, double fraction)
{
    // Computed in double, so a falling value does not wrap as unsigned arithmetic would. Halves
    // round away from zero: from 10 to 15 at 0.5 gives 12.5, and so 13.
    const double value = std::round(double(from) + (double(to) - double(from)) * fraction);
    // Must come before the clamp, which lets NaN through to a cast that is undefined for it. An
    // infinite result also gives the start value, not a limit.
    if (!std::isfinite(value))
        return from;
    // A fraction outside 0 to 1 is accepted and extrapolates: from 100 to 200 at 2 gives 300, and
    // at -2 the result of -100 is held at 0.
    return uint16_t(std::clamp(value, 0.0, 65535.0));
}

} // namespace ostrel
