#pragma once

#include "editor/session/transitions/ScalarFades.h"

#include <functional>
#include <vector>

namespace ostrel {

// Where a transition's frames go: the paced scalar send, which every transition holds directly.
class ScalarFrameSender {
public:
    virtual ~ScalarFrameSender() = default;

    // Sends frame `frame` of `plan` paced on the link.
    virtual void sendFrame(const ComparisonSnapshotMorphPlan& plan, const PCMEffect& previous, int frame,
                           ScalarFadeFrameHandlers handlers) = 0;
    // Sends `messages` paced `interval` apart; `finished` runs once the last one completed (its
    // `frameSent` handler is not used).
    virtual void sendMessages(std::vector<ComparisonSnapshotMorphMessage> messages, double interval,
                              ScalarFadeFrameHandlers handlers, std::function<void()> finished) = 0;
};

} // namespace ostrel
