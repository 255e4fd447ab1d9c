#pragma once

#include "editor/catalog/TempoPlainScalarSessionObserver.h"

#include <memory>

namespace ostrel {

class MainQueue;

// What the main content view attaches to keep the window's tempo plain-value memory in step with
// the session: one observer for the life of the view, made with the view's session and memory,
// that also looks at the session each time the content comes on screen.
class TempoPlainScalarObserverAttachment {
public:
    TempoPlainScalarObserverAttachment(MainQueue& queue, std::shared_ptr<TempoPlainScalarSessionSource> session,
                                       std::shared_ptr<TempoPlainScalarMemory> memory);

    // The content is shown or hidden; coming on screen runs an update.
    void setContentShowing(bool showing);
    bool isContentShowing() const { return showing_; }

    const std::shared_ptr<TempoPlainScalarSessionObserver>& observer() const { return observer_; }

private:
    std::shared_ptr<TempoPlainScalarSessionObserver> observer_;
    bool showing_ = false;
};

} // namespace ostrel
