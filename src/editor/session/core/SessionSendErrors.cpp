/*
 * Gives the send errors their texts: fixed literals chosen by kind, or a sentence formatted once
 * at construction, so `what()` only hands out a pointer and can be noexcept.
 */
#include "editor/session/core/SessionSendErrors.h"

#include <fmt/format.h>

namespace ostrel {

const char* VerboseSuppressionError::what() const noexcept
{
    switch (kind_) {
    case Kind::destinationChanged: return "The MIDI route changed while verbose-mode preparation was pending.";
    case Kind::sendTimedOut: return "The MIDI transport did not confirm the verbose-mode command in time.";
    }
    // Reached only by a value outside the enum, since both kinds return above.
    return "";
}

// Only the text rounds: a wait of 0.125 keeps that value in `wait()`.
ParameterDisplaySendConfirmationError::ParameterDisplaySendConfirmationError(double wait)
    : wait_(wait),
      text_(fmt::format("The MIDI transport did not confirm the Parameter Display request within {:.2f} s.", wait))
{
}

ProgramSelectionSendConfirmationError::ProgramSelectionSendConfirmationError(double wait)
    : wait_(wait),
      text_(fmt::format("The MIDI transport did not confirm Bank Select + Program Change within {:.2f} s.", wait))
{
}

} // namespace ostrel
