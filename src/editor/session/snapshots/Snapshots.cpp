/*
 * Builds three cooperating parts in one heap allocation and hands out references to them, so that
 * a user of the header needs only their forward declarations. Callers work with a part directly
 * through its reference, which stays valid as long as the Snapshots object lives.
 */
#include "editor/session/snapshots/Snapshots.h"

#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/PacedScalarSend.h"
#include "editor/session/transitions/ScalarFades.h"
#include "editor/session/transitions/Transitions.h"

namespace ostrel {

struct Snapshots::Members {
    Members(SessionContext& context, DeviceLink& link, SnapshotsHost& host, ObservableObject& owner,
            Transitions& transitions)
        : comparisonSnapshots(context, host, owner),
          snapshotRecall(context, link, host, comparisonSnapshots, transitions.scalarFades(),
                         transitions.pacedScalarSend(), transitions.knownScalarTransitions()),
          nativePresetRecall(context, link, host, transitions.knownScalarTransitions())
    {
    }

    // Declared before snapshotRecall, whose constructor takes a reference to it: members are built
    // in declaration order and destroyed in reverse, whatever the initializer list says.
    ComparisonSnapshots comparisonSnapshots;
    SnapshotRecall snapshotRecall;
    NativePresetRecall nativePresetRecall;
};

Snapshots::Snapshots(SessionContext& context, DeviceLink& link, SnapshotsHost& host, ObservableObject& owner,
                     Transitions& transitions)
    : members_(std::make_unique<Members>(context, link, host, owner, transitions))
{
}

// Defined here because unique_ptr can delete Members only where the type is complete.
Snapshots::~Snapshots() = default;

ComparisonSnapshots& Snapshots::comparisonSnapshots()
{
    return members_->comparisonSnapshots;
}

// A const unique_ptr still gives access to a mutable Members; the const comes from the return type
// alone.
const ComparisonSnapshots& Snapshots::comparisonSnapshots() const
{
    return members_->comparisonSnapshots;
}

SnapshotRecall& Snapshots::snapshotRecall()
{
    return members_->snapshotRecall;
}

const SnapshotRecall& Snapshots::snapshotRecall() const
{
    return members_->snapshotRecall;
}

NativePresetRecall& Snapshots::nativePresetRecall()
{
    return members_->nativePresetRecall;
}

const NativePresetRecall& Snapshots::nativePresetRecall() const
{
    return members_->nativePresetRecall;
}

} // namespace ostrel
