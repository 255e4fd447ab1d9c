#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Which factory preset a sound is: by its content as the device map holds the factory presets, or
// by its name in the catalogue the program carries. Plain functions, for the session and its
// concerns alike; any thread.

namespace ostrel {

class DeviceMap;
struct DeviceMapPreset;

// The one factory preset whose content the sound is, unchanged; none without `map`, or when
// several hold it.
std::optional<PCMLibraryPreset> exactFactoryPreset(const PCMEffect& effect,
                                                   const std::shared_ptr<const DeviceMap>& map);
// The factory preset the sound is a modification of, with that preset's effect: the one of its
// algorithm, name (in any case) and Soft Row. None for an unchanged factory preset, a nameless
// sound, or a name several presets have.
std::optional<std::pair<PCMLibraryPreset, PCMEffect>> findFactoryOrigin(const PCMEffect& effect,
                                                                        const std::shared_ptr<const DeviceMap>& map);
// The one built-in factory preset of that name as the device stores it (in any case and without
// diacritics), if exactly one has it.
std::optional<PCMLibraryPreset> uniqueFactoryPreset(const std::string& name);

// The preset's Soft Row as the device encodes it: ten slots, row and column in one byte, a custom
// control as 0xE0 and its number, an empty slot 0xFF. None when the map names a slot, row, column
// or control the device does not have.
std::optional<std::vector<uint8_t>> encodedSoftRowAssignments(const DeviceMapPreset& preset);

} // namespace ostrel
