#pragma once

#include "protocol/PCMEffect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// When two sounds are the same to the device, and what the log says where they are not. Plain
// functions of the sounds and the device map, for the session and its concerns alike; any thread.

namespace ostrel {

class DeviceMap;

// The first ten Soft Row slots with the empty-slot code 255 read as 127.
std::vector<uint8_t> comparableSoftRowAssignments(const std::vector<uint8_t>& assignments);

// The control with its value held inside the range the two Type 2 values at `rangeOffset` give
// (either order); a range the effect does not hold leaves it as it is.
PCMCustomControl controlClampedToRange(const PCMCustomControl& control, int rangeOffset, const PCMEffect& effect);

// The sound with the codes that name the same thing made equal: empty Soft Row slots, control
// sources named by several codes, values `map` says the algorithm does not use, empty patches in
// either of the device's forms and controls outside their range. Without `map` the control
// sources are looked up in the process's map.
PCMEffect comparableEffect(const PCMEffect& effect, const std::shared_ptr<const DeviceMap>& map);
// The two sounds differ only where the device would not keep the difference.
bool isSameSound(const PCMEffect& a, const PCMEffect& b, const std::shared_ptr<const DeviceMap>& map);
// The edited sound is still the sound it was loaded as (or there is neither): the same sound as
// isSameSound finds it, so the modified mark agrees with every other comparison of two sounds.
bool matchesLoadedBaseline(const std::optional<PCMEffect>& current, const std::optional<PCMEffect>& baseline,
                           const std::shared_ptr<const DeviceMap>& map);
// Two sounds are the same preset: algorithm, the name as the device stores it and Soft Row.
bool effectsShareIdentity(const std::optional<PCMEffect>& a, const std::optional<PCMEffect>& b);
// None without a first sound, else whether both share algorithm, name and keywords as stored.
std::optional<bool> effectIdentityMatchesIfPresent(const std::optional<PCMEffect>& a, const PCMEffect& b);

// What differs between two sounds, as the log lists it ("algorithm, Patch 2, ADJUST (value 0→64)"),
// or "no field".
std::string presetDifferenceDescriptions(const PCMEffect& a, const PCMEffect& b);
// What differs in one control, as " (value 3→9, name, labels)"; empty when nothing does.
std::string controlChangeSummary(const PCMCustomControl& a, const PCMCustomControl& b);

} // namespace ostrel
