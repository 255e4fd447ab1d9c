/*
 * Feeds session changes into the memory. A change announcement schedules one update on the main
 * queue, and that update takes a fresh observation and passes it on only if it differs from the
 * last. The callbacks hold the observer weakly, so neither the signal nor a queued update keeps it
 * alive.
 */
#include "editor/catalog/TempoPlainScalarSessionObserver.h"

#include "platform/MainQueue.h"

namespace ostrel {

TempoPlainScalarSessionObserver::TempoPlainScalarSessionObserver(ConstructionKey, MainQueue& queue,
                                                                 std::shared_ptr<TempoPlainScalarSessionSource> session,
                                                                 std::shared_ptr<TempoPlainScalarMemory> memory)
    : queue_(queue), session_(std::move(session)), memory_(std::move(memory))
{
}

std::shared_ptr<TempoPlainScalarSessionObserver>
TempoPlainScalarSessionObserver::create(MainQueue& queue, std::shared_ptr<TempoPlainScalarSessionSource> session,
                                        std::shared_ptr<TempoPlainScalarMemory> memory)
{
    // std::make_shared needs a public constructor; the private ConstructionKey type keeps creation
    // in this function, so the object is shared-owned before weak_from_this is used.
    auto observer = std::make_shared<TempoPlainScalarSessionObserver>(ConstructionKey{}, queue, std::move(session),
                                                                      std::move(memory));
    // Takes the session's present state at once, since the subscription reports only later
    // changes.
    observer->update();
    std::weak_ptr<TempoPlainScalarSessionObserver> weak = observer;
    observer->subscription_ = observer->session_->objectWillChange().connect([weak] {
        if (auto self = weak.lock())
            self->sessionWillChange();
    });
    return observer;
}

void TempoPlainScalarSessionObserver::sessionWillChange()
{
    // The announcement comes before the change: look one main-queue turn later, once for all the
    // changes of this turn.
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    queue_.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            // Cleared before update, so a change announced while it runs can schedule another
            // turn.
            self->updateScheduled_ = false;
            self->update();
        }
    });
}

void TempoPlainScalarSessionObserver::update()
{
    TempoPlainScalarObservation next{session_->tempoPlainScalarContext(), session_->effect(),
                                     session_->isReadingCurrentBuffer() || session_->isCreativeRandomBusy()};
    if (observation_ == next)
        return;
    observation_ = next;
    memory_->apply(next);
}

} // namespace ostrel
