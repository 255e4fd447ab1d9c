#pragma once

#include <optional>
#include <string>

namespace ostrel {

// Random FX and Wild FX start from a random factory preset: online the VOR 91 switches to it, so
// they need a MIDI output to it; offline they open it from the device map, so they need a map
// that holds the factory presets. Why they cannot run now, for the disabled buttons and menu
// items to say; none when they can.
inline std::optional<std::string> creativeRandomUnavailableReason(bool offline, bool hasMIDIDestination,
                                                                  bool opensFactoryPresetsOffline)
{
    if (offline && !opensFactoryPresetsOffline)
        return "Offline, Random FX and Wild FX open a factory preset from the device map, and none is installed: "
               "Go Online with the VOR 91 connected, or use Random Params on an opened sound.";
    if (!offline && !hasMIDIDestination)
        return "Random FX and Wild FX load a factory preset in the VOR 91: choose its MIDI output under Device.";
    return std::nullopt;
}

// Random Parameters moves each parameter within its range, and offline only a device map that
// describes the sound gives the ranges: without one it could change nothing. Why it cannot run
// now; none when it can, or when it is online, where the device is asked for the ranges first.
inline std::optional<std::string> randomParametersUnavailableReason(bool offline, bool effectLoaded,
                                                                    bool hasParameterRanges)
{
    if (offline && effectLoaded && !hasParameterRanges)
        return "Offline, Random Params needs each parameter's range from a device map, and no map describes this "
               "sound: Go Online with the VOR 91 connected, and it tells the editor the ranges.";
    return std::nullopt;
}

} // namespace ostrel
