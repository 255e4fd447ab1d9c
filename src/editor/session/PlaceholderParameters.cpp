/*
 * Judges from the device map whether a parameter slot is a mere placeholder.
 */
#include "editor/session/PlaceholderParameters.h"

#include "devicemap/DeviceMap.h"

namespace ostrel {

bool isPlaceholderParameter(const DeviceMap* map, uint8_t algorithmID, PCMParameterType type, int offset)
{
    // The range check must come before the cast below, where offset 256 would wrap to 0 and
    // another parameter would be judged.
    if (!map || !map->algorithm(algorithmID) || offset < 0 || offset > 255)
        return false;
    const auto parameter = map->parameter(algorithmID, type, uint8_t(offset));
    if (!parameter)
        return true;
    if (parameter->maximum == 0 || (parameter->flags & DeviceMapParameter::inactiveFlag) != 0)
        return true;
    return parameter->group == "?" && parameter->name == "?";
}

} // namespace ostrel
