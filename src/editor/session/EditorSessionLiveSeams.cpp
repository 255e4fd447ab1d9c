#include "editor/session/EditorSession.h"

// What live edits need of the edit history, the display-refresh lane and the Library, in the least
// form they rely on; the lanes that own them replace these.

namespace ostrel {

void EditorSession::recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                               const std::string& coalescingKey, HistoryScope scope)
{
    if (before == after)
        return;
    EditorHistoryState beforeState = currentHistoryState();
    EditorHistoryState afterState = beforeState;
    beforeState.effect = before;
    afterState.effect = after;
    pushHistoryEntry(beforeState, afterState, scope, label, coalescingKey);
}

void EditorSession::finishDependentDisplaySettle(const UUID& token)
{
    if (live.dependentParameterDisplaySettleToken != token)
        return;
    live.dependentParameterDisplaySettleToken.reset();
    live.dependentParameterDisplayChangedKeys.clear();
    scheduleOnce(0.075, metadata.parameterDisplayPublishScheduled,
                 [](EditorSession& session) { session.publishParameterDisplayRevision(); });
}

std::optional<std::string> EditorSession::offlineDisplayText(const PCMParameterKey&, const PCMParameterValue&) const
{
    return std::nullopt; // no offline value texts: the device's own labels are shown
}

bool EditorSession::refreshParameterDisplay(const PCMParameterKey& key, const PCMParameterValue& value)
{
    metadata.displayRefreshPendingValues[key] = value;
    return false;
}

void EditorSession::scheduleBlockedParameterDisplayRetry()
{
    ++live.blockedParameterDisplayRetryCount;
}

bool EditorSession::probeRegisterName(const PCMLibraryPreset&, std::function<void()>)
{
    return false; // no register is asked for its name: the slot is loaded as listed
}

} // namespace ostrel
