#include "editor/session/EditorSession.h"

// A read that a Creative start or Random Parameters waited for, or the start-up read, failed: the
// read ends here; what the waiting action does then is the Creative concern's.

namespace ostrel {

bool EditorSession::failStartupDeferredActions(const UUID& readToken, const std::string& reason)
{
    const bool startup = startupRead_.token() == readToken;
    const auto generation = generations_.read();
    if (!creative_.waitsForStartupRead(readToken) && !startup)
        return false;
    reads_.setToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    quiescence_.setRetiredReadMayAnswer(true);
    extendUnsolicitedSingleEffectWindow();
    if (startup)
        startupRead_.end();
    return creative_.startupReadFailed(readToken, reason) ||
           randomParameters_.stateReadFailed(readToken, generation, reason);
}

} // namespace ostrel
