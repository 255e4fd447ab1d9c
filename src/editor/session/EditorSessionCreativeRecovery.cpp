#include "editor/session/EditorSession.h"

// A Creative action or Random Parameters that waited for the start-up read, whose read failed.

namespace ostrel {

bool EditorSession::failStartupDeferredActions(const UUID& readToken, const std::string& reason)
{
    auto& r = reading;
    const auto& creativeAction = creative_.startupAction();
    const auto& randomAction = creative_.startupRandomParameters();
    const bool creativeWaits = creativeAction && creativeAction->expectedReadToken == readToken;
    const bool randomWaits = randomAction && randomAction->expectedReadToken == readToken;
    const bool startup = r.startupReadActiveToken == readToken;
    const auto generation = r.activePresetReadGeneration;
    if (!creativeWaits && !randomWaits && !startup)
        return false;
    reads_.setToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    r.retiredStartupReadRequiresQuiescence = true;
    extendUnsolicitedSingleEffectWindow();
    if (startup) {
        r.startupReadActiveToken.reset();
        r.startupReadOperationID.reset();
    }
    if (creativeWaits) {
        const std::string title = creativeAction->decision.actionTitle;
        creative_.withdrawStartupQuestion();
        creative_.takeStartupAction();
        setReadStatus(title + " was not started because its requested startup-state read failed.");
        setErrorText(title + " could not capture the state required for Undo: " + reason);
        updateUndoRedoState();
        return true;
    }
    if (randomWaits) {
        creative_.takeRandomParameters();
        cancelPresetReadLane(generation, true);
        setReadStatus("Random Parameters was not started because no current PCM state could be read.");
        setErrorText("Random Parameters could not capture a starting Current Edit Buffer: " + reason);
        updateUndoRedoState();
        return true;
    }
    return false;
}

} // namespace ostrel
