#pragma once

#include "SnapshotStage.h"

#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

namespace ostrel::e2e {

// A comparison Snapshot recall is in flight. Nothing the window observes tells: its capture stays
// off after a recall that failed or was cancelled, its slot is marked as the recall goes, and the
// status texts are the tests' own subject. So this one check reads the session's recall.
inline bool snapshotRecallPending(const EditorSession& s)
{
    return partsOf(s).snapshots.snapshotRecall().pending().has_value();
}

inline bool recalling(const SnapshotStage& stage)
{
    return snapshotRecallPending(stage.s);
}

} // namespace ostrel::e2e
