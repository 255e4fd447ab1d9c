/*
 * Returns a copy of an effect in which only the patches are rewritten; the rest passes through
 * unchanged.
 */
#include "editor/session/core/RegisterStorageForm.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

// A register keeps a patch point in 64 steps of 1024/63 between 0 and 1024.
uint16_t snappedPointValue(uint16_t value)
{
    const double clamped = std::min<double>(value, 1024);
    // 500 lies at step 30.76, so it takes step 31 and becomes 504; snapping 504 gives 504 again.
    const double step = std::round(clamped * 63.0 / 1024.0);
    return uint16_t(std::round(step * 1024.0 / 63.0));
}

} // namespace

PCMEffect normalizedForRegisterStorage(const PCMEffect& effect)
{
    PCMEffect result = effect;
    for (auto& patch : result.patches) {
        // A connected tempo patch keeps even its points past pointCount.
        if (patch.isConnected && patch.tempoMode)
            continue;
        if (patch.isConnected) {
            for (size_t i = 0; i < patch.points.size(); ++i) {
                auto& point = patch.points[i];
                if (i < patch.pointCount)
                    point.value = snappedPointValue(point.value);
                else
                    point = {};
            }
            continue;
        }
        patch.tempoMode = false;
        // With the same fillers everywhere, leftovers in these fields no longer make two
        // unconnected patches differ.
        patch.sourceIndex = 255;
        patch.destinationListID = 127;
        patch.destinationListIndex = 127;
        patch.pointCount = 0;
        for (auto& point : patch.points)
            point = {};
    }
    return result;
}

} // namespace ostrel
