#pragma once

#include "editor/session/transitions/ScalarFades.h"

#include <functional>
#include <vector>

namespace ostrel {

// A frame a transition handed to the link: it waits until the test completes its messages through
// its handlers.
struct SentFrame {
    ComparisonSnapshotMorphPlan plan;
    int frame = 0;
    ScalarFadeFrameHandlers on;
};

// Messages a transition sent back after a refusal: they wait until the test completes them.
struct SentBack {
    std::vector<ComparisonSnapshotMorphMessage> messages;
    ScalarFadeFrameHandlers on;
    std::function<void()> finished;
};

} // namespace ostrel
