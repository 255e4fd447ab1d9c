#pragma once

#include "editor/session/core/ScalarFadeTiming.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// A single value lands in the slot of the algorithm the device plays, so a sound goes as single
// values only onto a program known to hold its algorithm, and only when every value known to
// differ may travel alone. These say why a sound must go whole instead; none when the single
// values bring the device to it. The snapshot recalls, the Native Preset recall and Undo/Redo ask
// the same questions.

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

// Both questions in turn: the values are asked about only once `held` is known to be of
// `target`'s algorithm.
std::optional<std::string> wholeSoundReason(const std::optional<PCMEffect>& held, const PCMEffect& target,
                                            const std::string& location, bool selected, const std::string& sound,
                                            const GoesSingly& goes);

// Whether the device's description of a parameter (`write`, none when nothing describes it) lets
// a single message carry its value: an active parameter, and one linked to the tempo only where
// the parameter may follow the tempo.
bool singleMessageCarries(const std::optional<ScalarWriteMetadata>& write, bool tempo);

// A value of a transition goes singly when the transition writes it (`written`) and, while the
// editor's descriptions are of the target's algorithm (`describesThisAlgorithm`), `described`
// says a single message carries it. While they are another algorithm's, it goes once the device
// has described it.
GoesSingly transitionGoesSingly(std::function<bool(PCMParameterType type, int offset)> written,
                                bool describesThisAlgorithm, GoesSingly described);

// The status when the output did not take the whole sound: `inEditor` says where the sound is
// ("Snapshot Hall is in the editor"), `why` why it went whole.
std::string wholeSoundNotTaken(const std::string& inEditor, const std::string& why);

} // namespace ostrel
