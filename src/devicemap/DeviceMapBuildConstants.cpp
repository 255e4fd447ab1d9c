/*
 * Creates the shared constants on first use, with every optional empty.
 */
#include "devicemap/DeviceMapBuildConstants.h"

namespace ostrel {

const DeviceMapBuildConstants& DeviceMapBuildConstants::builtIn()
{
    static const DeviceMapBuildConstants constants{};
    return constants;
}

} // namespace ostrel
