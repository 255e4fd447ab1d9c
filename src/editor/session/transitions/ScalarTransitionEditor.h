#pragma once

#include "editor/session/core/ScalarDifferences.h"
#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

// What every scalar transition on the device (a snapshot recall's morph, a known-scalar
// transition, the parameter fade) asks alike of the editor and the link. Each
// transition's own editor adds what only it needs; the root implements this part once.
class ScalarTransitionEditor {
public:
    virtual ~ScalarTransitionEditor() = default;

    // The parameters a transition between the two sounds may write.
    virtual ParameterKeySet allowedKeys(const PCMEffect& from, const PCMEffect& to) const = 0;
};

// Where a transition's frames go: the paced scalar send, which every transition holds directly.
class ScalarFrameSender {
public:
    virtual ~ScalarFrameSender() = default;

    // Sends frame `frame` of `plan` paced on the link.
    virtual void sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame,
                           ScalarFadeFrameHandlers handlers) = 0;
};

} // namespace ostrel
