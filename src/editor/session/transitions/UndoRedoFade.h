#pragma once

#include "protocol/PCMEffect.h"

#include <functional>
#include <string>

namespace ostrel {

// How Undo and Redo restore the device's parameters when only their values differ: a paced fade
// from the sound the device holds to the restored one, marked as Undo/Redo work for the edit
// gates. The parameter fade implements it; the history restore holds it.
class UndoRedoFade {
public:
    virtual ~UndoRedoFade() = default;

    // False when the fade could not start (no destination, nothing the product takes). `refused`
    // runs when the device refused a value and holds `from` again: the step did not happen.
    virtual bool startUndoRedoFade(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                                   int changedCount, std::function<void()> refused) = 0;
};

} // namespace ostrel
