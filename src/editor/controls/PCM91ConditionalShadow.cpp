/*
 * Computes the room a shadow needs on each side: radius 4 with y 2 needs 2 above and 6 below.
 */
#include "editor/controls/PCM91ConditionalShadow.h"

#include <algorithm>

namespace ostrel {

PCM91ConditionalShadow::Reach PCM91ConditionalShadow::reach() const
{
    const double r = std::max(radius, 0.0);
    return {std::max(r - x, 0.0), std::max(r - y, 0.0), std::max(r + x, 0.0), std::max(r + y, 0.0)};
}

} // namespace ostrel
