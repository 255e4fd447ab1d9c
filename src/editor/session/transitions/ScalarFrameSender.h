#pragma once

#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

// Where a transition's frames go: the paced scalar send, which every transition holds directly.
class ScalarFrameSender {
public:
    virtual ~ScalarFrameSender() = default;

    // Sends frame `frame` of `plan` paced on the link.
    virtual void sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame,
                           ScalarFadeFrameHandlers handlers) = 0;
};

} // namespace ostrel
