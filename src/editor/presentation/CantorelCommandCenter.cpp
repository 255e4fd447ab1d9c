/*
 * Holds the process-wide center, constructed on the first call to shared.
 */
#include "editor/presentation/CantorelCommandCenter.h"

namespace ostrel {

CantorelCommandCenter& CantorelCommandCenter::shared()
{
    static CantorelCommandCenter center;
    return center;
}

} // namespace ostrel
