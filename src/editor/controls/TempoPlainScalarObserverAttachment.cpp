/*
 * Owns one session observer and turns repeated reports of being shown into a single update per
 * appearance.
 */
#include "editor/controls/TempoPlainScalarObserverAttachment.h"

namespace ostrel {

TempoPlainScalarObserverAttachment::TempoPlainScalarObserverAttachment(
    MainQueue& queue, std::shared_ptr<TempoPlainScalarSessionSource> session,
    std::shared_ptr<TempoPlainScalarMemory> memory)
    : observer_(TempoPlainScalarSessionObserver::create(queue, std::move(session), std::move(memory)))
{
}

void TempoPlainScalarObserverAttachment::setContentShowing(bool showing)
{
    // Worked out before showing_ is overwritten: a second true in a row is no appearance.
    const bool appears = showing && !showing_;
    showing_ = showing;
    if (appears)
        observer_->update();
}

} // namespace ostrel
