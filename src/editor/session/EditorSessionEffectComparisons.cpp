#include "editor/session/EditorSession.h"

#include "editor/session/EffectComparisons.h"

namespace ostrel {

void EditorSession::refreshDirtyState()
{
    const bool clean = matchesLoadedBaseline(effect(), identity_.loadedEffectBaseline(), deviceMap());
    setIsDirty(!clean);
    // A modified sound is no longer the comparison snapshot it came from.
    if (!clean && activeComparisonSnapshotSlot())
        setActiveComparisonSnapshotSlot(std::nullopt);
}

} // namespace ostrel
