#pragma once

#include "editor/session/transitions/ScalarFades.h"

namespace ostrel {

// A frame a transition handed to the link: it waits until the test completes its messages through
// its handlers.
struct SentFrame {
    ComparisonSnapshotMorphPlan plan;
    int frame = 0;
    ScalarFadeFrameHandlers on;
};

} // namespace ostrel
