#pragma once

#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// A single value lands in the slot of the algorithm the device plays, so a sound goes as single
// values only onto a program known to hold its algorithm, and only when every value known to
// differ may travel alone. These say why a sound must go whole instead; none when the single
// values bring the device to it. The snapshot recalls and Undo/Redo ask the same questions.

// `held` is what the device plays once `location` is selected (none: the editor does not know);
// `selected` is false when the sound goes onto the program the device plays already. `sound`
// names what is sent ("the Snapshot").
std::optional<std::string> wholeSoundForAlgorithm(const std::optional<PCMEffect>& held, const PCMEffect& target,
                                                  const std::string& location, bool selected, const std::string& sound);

// Whether a single message may carry this value of `target` (`tempo`: linked to the tempo).
using GoesSingly = std::function<bool(PCMParameterType type, int offset, bool tempo)>;

// The values in which `target` differs from `held`, of one algorithm, that no single message may
// carry, named as the device names them ("Type 1 #12 cannot go singly").
std::optional<std::string> wholeSoundForValues(const PCMEffect& held, const PCMEffect& target, const GoesSingly& goes);

} // namespace ostrel
